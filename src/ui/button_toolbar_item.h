// A toolbar item made of a button: enabled or disabled with the button,
// and validated the way menu items are, by the enabling test of its entry
// in the window's action table. Validation runs on a later turn, so a
// toolbar may validate while it is being built.
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>

class ButtonToolbarItem : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using EnablingTest = std::function<bool()>;

    explicit ButtonToolbarItem(QObject* parent = nullptr) : QObject(parent) {}

    // The button, held weakly (it belongs to its toolbar).
    QAbstractButton* button() const { return mButton; }
    void setButton(QAbstractButton* button);

    // The item's action, run when the button is clicked, and its enabling
    // test. No action: always enabled;
    // an action without an enabling test has no one to answer for it and is
    // disabled.
    void setAction(Handler handler, EnablingTest enablingTest);
    bool hasAction() const { return bool(mHandler); }

    bool isEnabled() const { return mButton != nullptr && mButton->isEnabled(); }
    void setEnabled(bool enabled);

    // Sets the enabled state from the action on a later turn; the item is
    // not touched once it is gone.
    void validate();

    // A new item with the same button (shared), action and test.
    ButtonToolbarItem* copy(QObject* parent = nullptr) const;

private:
    QPointer<QAbstractButton> mButton;
    Handler mHandler;
    EnablingTest mEnablingTest;
    QMetaObject::Connection mClicks;
};
