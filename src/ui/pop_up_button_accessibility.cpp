#include "ui/pop_up_button_accessibility.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>

namespace {

QMenu* MenuOf(QObject* object)
{
    if (auto* button = qobject_cast<QPushButton*>(object)) return button->menu();
    if (auto* button = qobject_cast<QToolButton*>(object)) return button->menu();
    return nullptr;
}

// A tool button whose click does something of its own, its menu apart.
bool ClickIsItsOwn(QAbstractButton* button)
{
    auto* tool = qobject_cast<QToolButton*>(button);
    return tool != nullptr && tool->popupMode() != QToolButton::InstantPopup;
}

class PopUpButtonAccessible final : public QAccessibleWidget {
public:
    explicit PopUpButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QMenu* menu() const { return MenuOf(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            // The title without its mnemonic marks ("&&" is a literal '&').
            text = button()->text();
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
            if (text.isEmpty()) text = button()->toolTip();
        }
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.pressed = button()->isDown();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.expandable = true;
        const QMenu* shown = menu();
        state.expanded = shown != nullptr && shown->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (menu() != nullptr ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own) return QAccessibleWidget::child(index);
        if (index == own && menu() != nullptr) return QAccessible::queryAccessibleInterface(menu());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child != nullptr && menu() != nullptr && child->object() == menu()) return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled()) {
            if (ClickIsItsOwn(button())) names << pressAction();
            names << showMenuAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (!button()->isEnabled()) return;
        if (action == pressAction() && ClickIsItsOwn(button())) {
            button()->click();
        } else if (action == showMenuAction() || action == pressAction()) {
            // The menu runs its own loop until it closes: started from
            // inside the request, the request would get no answer until
            // then.
            QMetaObject::invokeMethod(button(), "showMenu", Qt::QueuedConnection);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

QAccessibleInterface* PopUpButtonFactory(const QString&, QObject* object)
{
    if (MenuOf(object) == nullptr) return nullptr;
    return new PopUpButtonAccessible(static_cast<QAbstractButton*>(object));
}

// A button's accessible object is made as soon as anything about it is
// announced (its title, set while it is built), usually before it gets its
// menu, and then kept. When the button is about to be shown with a menu,
// an object made without one is dropped, so that the next request makes
// the pop-up button's.
class PopUpButtonWatch final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && MenuOf(watched) != nullptr && QAccessible::isActive()) {
            QAccessibleInterface* made = QAccessible::queryAccessibleInterface(watched);
            if (made != nullptr && dynamic_cast<PopUpButtonAccessible*>(made) == nullptr)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
        return false;
    }
};

}  // namespace

void InstallPopUpButtonAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(PopUpButtonFactory);
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(new PopUpButtonWatch);
        return true;
    }();
    (void)installed;
}
