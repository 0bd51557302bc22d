// A person at a shortcut list window: the window brought to the front,
// clicks on its rows, keys, the items of its menus chosen with the mouse,
// and the buttons of its sheets.
#pragma once

#include "ui/shortcuts/shortcut_list_window_controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace list_window_user {

// Shown and active, so that its keys reach it.
inline void BringToFront(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

inline QPoint RowPoint(const ShortcutListWindowController& window, int row)
{
    QTableView& table = *window.shortcutsTableView();
    return table.visualRect(table.model()->index(row, 0)).center();
}

// A click of that button on the row, as the mouse gives it (through the
// window system's queue, so a right button also asks for the row's menu).
inline void ClickRow(ShortcutListWindowController& window, int row, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = {})
{
    QWidget* viewport = window.shortcutsTableView()->viewport();
    QWindow* handle = viewport->window()->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint at = handle->mapFromGlobal(viewport->mapToGlobal(RowPoint(window, row)));
    QTest::mouseClick(handle, button, modifiers, at);
    QApplication::processEvents();
}

// The popup menu open now, or null.
inline QMenu* OpenMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Opens the menu as its title's click would, and clicks the item.
inline void ChooseFromMenu(QMenu& menu, QAction& item, QPoint at)
{
    menu.popup(at);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_TRUE(item.isVisible() && item.isEnabled()) << item.text().toStdString();
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&item).center());
    QApplication::processEvents();
}

// The open sheet of the window, or null.
inline QMessageBox* OpenSheet(QWidget& window)
{
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

// Clicks the sheet's button of that title.
inline void ClickSheetButton(QMessageBox& sheet, const QString& title)
{
    for (QAbstractButton* button : sheet.buttons()) {
        if (button->text() != title) continue;
        QTest::mouseClick(button, Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return;
    }
    ADD_FAILURE() << "no button " << title.toStdString();
}

}  // namespace list_window_user
