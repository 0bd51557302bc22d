#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect AvailableArea(const QWidget& window)
{
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The frame's top-left corner that puts a frame of the size centred on the
// point, inside the area where it fits.
QPoint CentredCorner(const QSize& frame, const QPoint& centre, const QRect& area)
{
    QPoint corner(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
    if (area.isValid()) {
        corner.setX(std::clamp(corner.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
        corner.setY(std::clamp(corner.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    }
    return corner;
}

// The frame's size: known once the window is on screen; before, the
// window's own size.
QSize FrameSize(const QWidget& window)
{
    const QSize frame = window.frameGeometry().size();
    return frame.isValid() && frame.width() >= window.width() ? frame : window.size();
}

class ParentWatch final : public QObject {
public:
    ParentWatch(QWidget* sheet, QWidget* parent) : QObject(sheet), mSheet(sheet), mParent(parent)
    {
        parent->installEventFilter(this);
        sheet->installEventFilter(this);
    }

    void centre() const
    {
        if (!mSheet || !mParent) return;
        const QRect frame = mParent->frameGeometry();
        mSheet->move(CentredCorner(FrameSize(*mSheet), frame.center(), AvailableArea(*mParent)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == mParent && (type == QEvent::Move || type == QEvent::Resize)) centre();
        // QDialog places itself as it shows, from what it believes of the
        // parent then: place it again once it is shown. An alert takes its
        // final size only as it shows: centred for the size before, it
        // would stand left of the centre.
        if (watched == mSheet && (type == QEvent::Show || (type == QEvent::Resize && mSheet->isVisible())))
            centre();
        return false;
    }

private:
    QPointer<QWidget> mSheet;
    QPointer<QWidget> mParent;
};

}  // namespace

void KeepCentredOnParent(QWidget* sheet)
{
    if (sheet == nullptr || sheet->parentWidget() == nullptr) return;
    KeepCentredOver(sheet, sheet->parentWidget()->window());
}

void KeepCentredOver(QWidget* sheet, QWidget* window)
{
    if (sheet == nullptr || window == nullptr || window == sheet) return;
    constexpr const char* kWatched = "ludraCentredOnParent";
    if (sheet->property(kWatched).toBool()) return;
    sheet->setProperty(kWatched, true);
    auto* watch = new ParentWatch(sheet, window->window());
    watch->centre();
}

void CentreOnScreen(QWidget* window)
{
    if (window == nullptr) return;
    const QRect area = AvailableArea(*window);
    if (!area.isValid()) return;
    window->move(CentredCorner(FrameSize(*window), area.center(), area));
}

void CascadeFrom(QWidget* window, const QWidget* previous)
{
    if (window == nullptr) return;
    if (previous == nullptr || !previous->isVisible()) {
        // The cascade begins at the screen's top left corner.
        const QRect area = AvailableArea(*window);
        if (area.isValid()) window->move(area.topLeft());
        return;
    }
    const QRect area = AvailableArea(*previous);
    constexpr int kStep = 30;
    const QRect before = previous->frameGeometry();
    // Before it is shown the window has no frame yet: it will get one like
    // the window before it.
    const QSize frame = window->size() + (before.size() - previous->size());
    QPoint corner = before.topLeft() + QPoint(kStep, kStep);
    if (area.isValid() &&
        (corner.x() + frame.width() > area.right() + 1 || corner.y() + frame.height() > area.bottom() + 1 ||
         corner.x() < area.left() || corner.y() < area.top()))
        corner = area.topLeft();
    window->move(corner);
}
