/*
 * Opens and closes a view by fixing its height, either to zero or to what its content needs,
 * following a boolean property of another object. A change goes from boundValueChanged through
 * Follow, which drops repeated values, to Apply, which sets the height at once or by animation;
 * Finish then hides a closed view and gives the focus back. The content keeps its full height
 * throughout and is merely clipped.
 */
#include "ui/collapsing_view.h"

#include "core/assertion.h"
#include "ui/guarded_connect.h"

#include <QLayout>
#include <QMetaProperty>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kAnimationMilliseconds = 250;

// The window lays out at once, so the change shows on this turn.
void LayOutNow(QWidget& view)
{
    if (QLayout* layout = view.window()->layout()) layout->activate();
}

// The content's preferred height for the width, within its own limits.
int FittingHeight(const QWidget& content, int width)
{
    // Height for width is asked only once there is a width; before the first layout the size hint
    // serves. The limits then apply: a preferred height of 120 with a minimum of 150 gives 150.
    const int preferred = content.hasHeightForWidth() && width > 0 ? content.heightForWidth(width)
                                                                   : content.sizeHint().height();
    return std::clamp(preferred, content.minimumHeight(), content.maximumHeight());
}

bool ShownWithAncestors(const QWidget& widget)
{
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        if (w->isHidden()) return false;
    }
    return true;
}

}  // namespace

CollapsingView::CollapsingView(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(0);
}

// The first direct child becomes the content, so the children must exist before this call.
void CollapsingView::awakeFromNib()
{
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    setContentView(children.isEmpty() ? nullptr : children.front());
    setFixedHeight(0);
}

void CollapsingView::setContentView(QWidget* content)
{
    mContentView = content;
    if (content != nullptr) {
        if (content->parentWidget() != this) content->setParent(this);
        content->setGeometry(0, 0, width(), FittingHeight(*content, width()));
    }
}

int CollapsingView::targetHeight() const
{
    if (!mExpanded || mContentView == nullptr) return 0;
    return FittingHeight(*mContentView, width());
}

void CollapsingView::updateConstraint()
{
    setFixedHeight(targetHeight());
}

void CollapsingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content keeps its full height at the top; the view clips it.
    if (mContentView != nullptr) mContentView->setGeometry(0, 0, width(), FittingHeight(*mContentView, width()));
}

void CollapsingView::bindTo(QObject* object, const char* property, bool animate)
{
    if (object == nullptr) AssertionFailed("object != nullptr", __func__, __FILE__, __LINE__);
    const QMetaObject* type = object->metaObject();
    const int index = type->indexOfProperty(property);
    // Without a notify signal the view would show the first value and never learn of a change.
    if (index < 0 || !type->property(index).hasNotifySignal()) {
        AssertionFailed("a property with a notify signal", __func__, __FILE__, __LINE__);
    }
    mBound = object;
    mProperty = property;
    mAnimate = animate;
    // Forgetting the last value makes the first value of the new binding show without animation.
    mLastValue.reset();
    const int slot = metaObject()->indexOfSlot("boundValueChanged()");
    QObject::connect(object, type->property(index).notifySignal(), this, metaObject()->method(slot));
    boundValueChanged();  // the initial value
}

void CollapsingView::boundValueChanged()
{
    // A slot that Qt calls: nothing may escape into its event loop.
    Guarded([this] { Follow(); })();
}

void CollapsingView::Follow()
{
    if (mBound == nullptr) return;
    const bool value = mBound->property(mProperty.constData()).toBool();
    bool animate = mAnimate;
    // Until a value is known, the old one is taken to be the opposite, so the first value always
    // gets applied. A first value of false gives old = true, and the view closes and hides at
    // once.
    bool old = !value;
    if (mLastValue) {
        old = *mLastValue;
    } else {
        animate = false;  // the first value shows at once
    }
    mLastValue = value;
    if (value == old) return;
    Apply(value, animate);
}

void CollapsingView::Apply(bool value, bool animate)
{
    // The view is shown even when it is about to close, because Finish may have hidden it and a
    // hidden view would show no animation. mExpanded has to be set before targetHeight() is asked
    // below.
    show();
    mExpanded = value;

    // The chain of widgets that held the focus, innermost first, up to the
    // window; then nothing has it while the view changes.
    QList<QPointer<QWidget>> responders;
    QWidget* focus = window()->focusWidget();
    for (QWidget* w = focus; w != nullptr && w != window(); w = w->parentWidget()) responders.append(w);
    if (focus != nullptr) focus->clearFocus();

    // An animation stopped before its end doesn't emit finished, so the earlier change never
    // reaches Finish.
    if (mAnimation != nullptr) mAnimation->stop();
    if (!animate) {
        updateConstraint();
        LayOutNow(*this);
        Finish(responders);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    mAnimation = animation;
    animation->setDuration(kAnimationMilliseconds);
    // Starting from the present height lets a change that interrupts another go on from where the
    // view stands, with no jump.
    animation->setStartValue(height());
    animation->setEndValue(targetHeight());
    GuardedConnect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& height) {
        setFixedHeight(height.toInt());
        LayOutNow(*this);
    });
    GuardedConnect(animation, &QVariantAnimation::finished, this, [this, responders] { Finish(responders); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CollapsingView::Finish(const QList<QPointer<QWidget>>& responders)
{
    // Hiding comes before the focus is restored, so that widgets inside a closed view are passed
    // over. An expanded view whose content has no height stays shown.
    if (height() == 0 && !mExpanded) hide();
    restoreFirstResponder(responders);
}

void CollapsingView::restoreFirstResponder(const QList<QPointer<QWidget>>& responders)
{
    // The innermost widget that still exists in this window, is shown and accepts focus gets it
    // back. If the focus was in a field inside a view that has now closed, the search moves
    // outwards to the widgets around the view; if none qualifies, nothing has the focus.
    for (const QPointer<QWidget>& responder : responders) {
        if (responder == nullptr || responder->window() != window() || !ShownWithAncestors(*responder)) continue;
        if (responder->focusPolicy() == Qt::NoFocus) continue;  // cannot take the focus
        responder->setFocus(Qt::OtherFocusReason);
        if (window()->focusWidget() != nullptr) return;
    }
}
