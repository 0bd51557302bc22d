// The controller that fills a menu with the default shortcuts below its
// fixed items and reports the one the user picks. The shortcut windows fill
// it with the user's shortcuts; until they do, the menu keeps only its fixed
// items and no shortcut has an item.
#pragma once

#include "shortcuts/shortcut.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;

class ShortcutsMenuController {
public:
    using Handler = std::function<void(const ShortcutPtr& shortcut, bool editFlag)>;

    // The menu keeps its first prefixItemCount items; the pop-up button,
    // when given, shows the picked item.
    static std::unique_ptr<ShortcutsMenuController> controllerWithMenu(QMenu& menu, QPushButton* popUpButton,
                                                                        int prefixItemCount,
                                                                        bool includeEditAlternative, Handler handler);

    // The item of the shortcut with the same id, or null.
    QAction* itemForShortcut(const ShortcutPtr& shortcut) const;

private:
    ShortcutsMenuController(QMenu& menu, QPushButton* popUpButton, int prefixItemCount, Handler handler);

    QPointer<QMenu> mMenu;
    QPointer<QPushButton> mPopUpButton;
    int mPrefixItemCount = 0;
    Handler mHandler;
};
