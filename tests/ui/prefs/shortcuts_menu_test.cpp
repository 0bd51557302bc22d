// The Shortcuts menu: its fixed items stay, the shortcuts follow a
// separator in the source's order each time it opens, named literally;
// choosing one reports it.
#include "ui/prefs/shortcuts_menu_controller.h"
#include "shortcuts/shortcut_fixtures.h"
#include "../ui_test_support.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace shortcut_fixtures;

namespace {

QStringList Titles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* item : menu.actions()) titles << (item->isSeparator() ? QStringLiteral("--") : item->text());
    return titles;
}

TEST(ShortcutsMenu, FixedItemsThenASeparatorAndTheShortcutsInTheShownOrderAtEveryOpening)
{
    ui_test::EnsureApplication();
    std::vector<ShortcutPtr> shown{Make("Web & mail", "ftp://a.example.org/"), Make("", "ftp://b.example.org/"),
                                   Make("Mirror", "ftp://c.example.org/")};
    InstallShownShortcutsSource([&] { return shown; });
    QMenu menu;
    for (const char* fixed : {"Show Shortcuts", "New Shortcut", "Open", "Save", "Edit"}) menu.addAction(fixed);
    ShortcutPtr chosen;
    bool editFlag = true;
    auto controller = ShortcutsMenuController::controllerWithMenu(
        menu, nullptr, 5, true, [&](const ShortcutPtr& shortcut, bool edit) { chosen = shortcut; editFlag = edit; });
    const QStringList expected{"Show Shortcuts", "New Shortcut", "Open", "Save", "Edit", "--",
                               "Web && mail", "<untitled>", "Mirror"};
    emit menu.aboutToShow();
    EXPECT_EQ(Titles(menu), expected);
    emit menu.aboutToShow();
    EXPECT_EQ(Titles(menu), expected) << "the same after a second opening";

    // A new order (the window sorted otherwise) shows at the next opening.
    std::swap(shown[0], shown[2]);
    emit menu.aboutToShow();
    EXPECT_EQ(Titles(menu)[6], "Mirror");
    QAction* item = controller->itemForShortcut(shown[1]);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(chosen, shown[1]);
    EXPECT_FALSE(editFlag);

    shown.clear();
    emit menu.aboutToShow();
    EXPECT_EQ(menu.actions().size(), 5) << "no shortcuts, no separator";
    InstallShownShortcutsSource(nullptr);
}

}  // namespace
