/*
 * Routes Return to one chosen button, through Qt's default button mechanism in dialogs and through
 * window-wide shortcuts elsewhere.
 */
#include "ui/default_button.h"

#include "ui/guarded_connect.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

void MakeDefaultButton(QPushButton* button)
{
    if (button == nullptr) return;
    QWidget* dialog = button->window();
    for (QPushButton* other : dialog->findChildren<QPushButton*>()) {
        // findChildren also descends into nested dialogs; their buttons belong to another window
        // and keep their own defaults.
        if (other != button && other->window() == dialog) {
            other->setAutoDefault(false);
            other->setDefault(false);
        }
    }
    button->setAutoDefault(true);
    button->setDefault(true);
}

void PressOnReturn(QWidget* window, QPushButton* button)
{
    button->setDefault(true);
    // Qt reports the main key as Return and the keypad's as Enter, so each needs a shortcut.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        GuardedConnect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible()) button->click();
        });
    }
}
