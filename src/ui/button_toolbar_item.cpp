/*
 * Connects a button's click to a replaceable handler and sets the button's enabled state from that
 * handler and its test.
 */
#include "ui/button_toolbar_item.h"

#include "ui/guarded_connect.h"

#include <QTimer>

void ButtonToolbarItem::setButton(QAbstractButton* button)
{
    // Without this the previous button would go on running the handler.
    QObject::disconnect(mClicks);
    mButton = button;
    if (button == nullptr) return;
    mClicks = GuardedConnect(button, &QAbstractButton::clicked, this, [this] {
        if (mHandler) mHandler();
    });
}

void ButtonToolbarItem::setAction(Handler handler, EnablingTest enablingTest)
{
    mHandler = std::move(handler);
    mEnablingTest = std::move(enablingTest);
}

void ButtonToolbarItem::setEnabled(bool enabled)
{
    if (mButton != nullptr) mButton->setEnabled(enabled);
}

void ButtonToolbarItem::validate()
{
    // The handler and the test are read when the timer fires, so an action set after this call but
    // in the same turn still counts.
    QTimer::singleShot(0, this, Guarded([this] {
                           if (!mHandler) {
                               setEnabled(true);
                               return;
                           }
                           setEnabled(mEnablingTest ? mEnablingTest() : false);
                       }));
}

ButtonToolbarItem* ButtonToolbarItem::copy(QObject* parent) const
{
    auto* item = new ButtonToolbarItem(parent);
    item->setButton(mButton);
    item->setAction(mHandler, mEnablingTest);
    return item;
}
