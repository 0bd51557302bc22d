#include "ui/default_button.h"

#include <QDialog>
#include <QPushButton>

void MakeDefaultButton(QPushButton* button)
{
    if (button == nullptr) return;
    QWidget* dialog = button->window();
    for (QPushButton* other : dialog->findChildren<QPushButton*>()) {
        if (other != button && other->window() == dialog) {
            other->setAutoDefault(false);
            other->setDefault(false);
        }
    }
    button->setAutoDefault(true);
    button->setDefault(true);
}
