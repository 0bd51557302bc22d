#include "ui/sliding_container_view.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

using Slot = LDLVerticallySlidingContainerView;

constexpr const char* kPinsFollowProperty = "ludraSlotPinsFollow";

// Moves the bottom-pinned slots of a parent with its bottom edge.
class PinFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Resize) return false;
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (!resize->oldSize().isValid()) return false;
        const int delta = resize->size().height() - resize->oldSize().height();
        if (delta == 0) return false;
        for (Slot* slot : watched->findChildren<Slot*>(Qt::FindDirectChildrenOnly)) {
            if (slot->pin() == Slot::Pin::Bottom) slot->move(slot->x(), slot->y() + delta);
        }
        return false;
    }
};

void EnsurePinsFollow(QWidget* parent)
{
    if (parent == nullptr || parent->property(kPinsFollowProperty).toBool()) return;
    parent->installEventFilter(new PinFollower(parent));
    parent->setProperty(kPinsFollowProperty, true);
}

// Changes the height of the slot's parent and of every ancestor up to the
// window by delta; the window keeps its top edge. A widget that a layout
// places is left to the layout, which follows its own parent.
void ResizeAncestors(QWidget* slot, int delta)
{
    for (QWidget* widget = slot->parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        QWidget* up = widget->parentWidget();
        const bool laidOut = up != nullptr && up->layout() != nullptr && up->layout()->indexOf(widget) >= 0;
        if (!laidOut) widget->resize(widget->width(), widget->height() + delta);
        if (widget->isWindow()) break;
    }
}

bool Contains(const std::vector<Slot*>& column, const Slot* slot)
{
    return std::find(column.begin(), column.end(), slot) != column.end();
}

}  // namespace

LDLVerticallySlidingContainerView::LDLVerticallySlidingContainerView(QWidget* parent) : QWidget(parent) {}

void LDLVerticallySlidingContainerView::setBackgroundColor(const QColor& colour)
{
    mBackgroundColor = colour;
    setAttribute(Qt::WA_OpaquePaintEvent, colour.isValid());
    update();
}

void LDLVerticallySlidingContainerView::LinkColumn(const std::vector<Slot*>& topToBottom)
{
    for (size_t i = 0; i < topToBottom.size(); ++i) {
        topToBottom[i]->setAboveView(i > 0 ? topToBottom[i - 1] : nullptr);
        topToBottom[i]->setBelowView(i + 1 < topToBottom.size() ? topToBottom[i + 1] : nullptr);
    }
}

QString LDLVerticallySlidingContainerView::description() const
{
    const QString who = mName.isEmpty()
                            ? QString::asprintf("<LDLVerticallySlidingContainerView 0x%llx>",
                                                static_cast<unsigned long long>(reinterpret_cast<quintptr>(this)))
                            : mName;
    const unsigned long mask = mPin == Pin::Top ? 8 : 32;
    return who + QString::asprintf(" frame: %.1f,%.1f %.1f,%.1f isHidden: %d autoresizingMask: %lu", double(x()),
                                   double(y()), double(width()), double(height()), isHidden() ? 1 : 0, mask);
}

void LDLVerticallySlidingContainerView::PinNeighbours()
{
    EnsurePinsFollow(parentWidget());
    for (Slot* above = mAboveView; above != nullptr; above = above->aboveView()) {
        if (!above->isHidden()) above->setPin(Pin::Top);
    }
    for (Slot* below = mBelowView; below != nullptr; below = below->belowView()) {
        if (!below->isHidden()) below->setPin(Pin::Bottom);
    }
}

void LDLVerticallySlidingContainerView::hideAndShrinkWindow()
{
    if (isHidden()) return;
    hide();
    PinNeighbours();
    const int h = height();
    if (h > 0) ResizeAncestors(this, -h);
}

void LDLVerticallySlidingContainerView::growWindowAndShow()
{
    if (!isHidden()) return;
    const int h = height();
    PinNeighbours();
    if (h > 0) ResizeAncestors(this, h);
    Slot* below = mBelowView;
    while (below != nullptr && below->isHidden()) below = below->belowView();
    if (below != nullptr) move(x(), below->y() - h);
    show();
}

void LDLVerticallySlidingContainerView::showTheseSlidingViews(const std::vector<Slot*>& show,
                                                              const std::vector<Slot*>& hide)
{
    if (show.empty() && hide.empty()) return;
    Slot* bottom = show.empty() ? hide.front() : show.front();
    while (bottom->belowView() != nullptr) bottom = bottom->belowView();
    QWidget* parent = bottom->parentWidget();
    EnsurePinsFollow(parent);

    for (Slot* slot : hide) slot->hide();
    const int parentHeight = parent != nullptr ? parent->height() : 0;
    int stacked = 0;
    for (Slot* slot = bottom; slot != nullptr; slot = slot->aboveView()) {
        if (slot->isHidden() && !Contains(show, slot)) continue;
        // Placed for the parent's height after the resize below, which
        // carries the bottom-pinned slots along.
        slot->move(slot->x(), parentHeight - stacked - slot->height());
        slot->setPin(Pin::Bottom);
        stacked += slot->height();
    }
    const int delta = stacked - parentHeight;
    if (delta != 0) ResizeAncestors(bottom, delta);
    for (Slot* slot : show) slot->show();
}

void LDLVerticallySlidingContainerView::paintEvent(QPaintEvent* /*event*/)
{
    if (!mBackgroundColor.isValid()) return;
    QPainter painter(this);
    painter.fillRect(rect(), mBackgroundColor);
}
