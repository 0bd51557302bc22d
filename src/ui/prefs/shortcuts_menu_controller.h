// The controller that fills a menu with the default shortcuts below its
// fixed items each time it opens, and reports the one the user picks (with
// Alt held: the edit flag). The shortcuts and their order come from the
// installed source, the default shortcuts window in the order it shows;
// until one is installed the engine's stored list is used. With edit
// alternates, holding Alt while the menu is open shows each shortcut as
// "Name...", and an item chosen so asks to edit before connecting.
#pragma once

#include "shortcuts/shortcut.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QPushButton;

using ShownShortcutsSource = std::function<std::vector<ShortcutPtr>()>;
// An empty source puts the engine's list back.
void InstallShownShortcutsSource(ShownShortcutsSource source);

class ShortcutsMenuController {
public:
    using Handler = std::function<void(const ShortcutPtr& shortcut, bool editFlag)>;

    // The menu keeps its first prefixItemCount items; the pop-up button,
    // when given, shows the picked item.
    ~ShortcutsMenuController();

    // How many controllers exist now: each goes with its menu or window.
    static int InstanceCount();

    static std::unique_ptr<ShortcutsMenuController> controllerWithMenu(QMenu& menu, QPushButton* popUpButton,
                                                                        int prefixItemCount,
                                                                        bool includeEditAlternative, Handler handler);

    // The item of the shortcut with the same id, or null.
    QAction* itemForShortcut(const ShortcutPtr& shortcut) const;

    // The items after the fixed ones made again: a separator and one item
    // per shortcut, named literally ("<untitled>" for an empty name).
    void rebuild();
    // The shortcut items titled as their edit alternates, or back.
    void showAlternates(bool alternates);
    bool showsAlternates() const { return mShowsAlternates; }

private:
    struct ShortcutItem {
        QAction* action;
        QString title;
    };

    ShortcutsMenuController(QMenu& menu, QPushButton* popUpButton, int prefixItemCount, bool includeEditAlternative,
                            Handler handler);
    void choose(const ShortcutPtr& shortcut);

    QPointer<QMenu> mMenu;
    QPointer<QPushButton> mPopUpButton;
    int mPrefixItemCount = 0;
    bool mIncludeEditAlternative = false;
    bool mShowsAlternates = false;
    Handler mHandler;
    std::vector<ShortcutItem> mItems;
    // Follows the Alt key while the menu is open (with edit alternates).
    std::unique_ptr<QObject> mAltKeyWatcher;
};
