// The Shortcuts menu: its fixed items stay, the shortcuts follow a
// separator in the source's order each time it opens, named literally;
// choosing one reports it; Alt shows the edit alternates.
#include "ui/prefs/shortcuts_menu_controller.h"
#include "shortcuts/shortcut_fixtures.h"
#include "../ui_test_support.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace shortcut_fixtures;

namespace {

QStringList Titles(const QMenu& menu)
{
    QStringList titles;
    // A separator is written as "--" so that its position can be compared too. The text is the raw
    // label, in which Qt reads a single ampersand as a mnemonic mark, so "Web & mail" has to read
    // "Web && mail".
    for (const QAction* item : menu.actions()) titles << (item->isSeparator() ? QStringLiteral("--") : item->text());
    return titles;
}

TEST(ShortcutsMenu, FixedItemsThenASeparatorAndTheShortcutsInTheShownOrderAtEveryOpening)
{
    ui_test::EnsureApplication();
    std::vector<ShortcutPtr> shown{Make("Web & mail", "ftp://a.example.org/"), Make("", "ftp://b.example.org/"),
                                   Make("Mirror", "ftp://c.example.org/")};
    // The source captures the vector by reference, so the swap and the clear further down reach
    // the menu at its next opening without installing it again.
    InstallShownShortcutsSource([&] { return shown; });
    QMenu menu;
    for (const char* fixed : {"Show Shortcuts", "New Shortcut", "Open", "Save", "Edit"}) menu.addAction(fixed);
    ShortcutPtr chosen;
    // Starts as true, so the false expected later can only come from the callback.
    bool editFlag = true;
    // The 5 matches the actions added above, which are already in the menu when the controller
    // gets it.
    auto controller = ShortcutsMenuController::controllerWithMenu(
        menu, nullptr, 5, true, [&](const ShortcutPtr& shortcut, bool edit) { chosen = shortcut; editFlag = edit; });
    const QStringList expected{"Show Shortcuts", "New Shortcut", "Open", "Save", "Edit", "--",
                               "Web && mail", "<untitled>", "Mirror"};
    // Emitting the signal by hand stands in for an opening, so no window is needed.
    emit menu.aboutToShow();
    EXPECT_EQ(Titles(menu), expected);
    // Items left over from the first opening would show up here as duplicates.
    emit menu.aboutToShow();
    EXPECT_EQ(Titles(menu), expected) << "the same after a second opening";

    // A new order (the window sorted otherwise) shows at the next opening.
    std::swap(shown[0], shown[2]);
    emit menu.aboutToShow();
    // Indexes 0 to 4 are the fixed items and 5 is the separator, so 6 is the first shortcut.
    EXPECT_EQ(Titles(menu)[6], "Mirror");
    // The untitled shortcut sat in the middle and was not moved by the swap; it is looked up by
    // its pointer, not by its text.
    QAction* item = controller->itemForShortcut(shown[1]);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(chosen, shown[1]);
    EXPECT_FALSE(editFlag);

    shown.clear();
    emit menu.aboutToShow();
    EXPECT_EQ(menu.actions().size(), 5) << "no shortcuts, no separator";
    // The installed lambda refers to a local vector, so it is taken out before that vector goes
    // away.
    InstallShownShortcutsSource(nullptr);
}

TEST(ShortcutsMenu, AltHeldInTheOpenMenuShowsTheAlternatesAndAnItemChosenSoAsksToEdit)
{
    ui_test::EnsureApplication();
    const std::vector<ShortcutPtr> shown{Make("Mirror", "ftp://c.example.org/"), Make("", "ftp://b.example.org/")};
    InstallShownShortcutsSource([&] { return shown; });
    struct Case {
        bool includeEditAlternative;
        QStringList whileAltIsDown;
        bool editFlag;
    };
    for (const Case& c : {Case{true, {"Fixed", "--", "Mirror...", "<untitled>..."}, true},
                          Case{false, {"Fixed", "--", "Mirror", "<untitled>"}, false}}) {
        QMenu menu;
        menu.addAction("Fixed");
        ShortcutPtr chosen;
        // Starts as the opposite of the expected value, so a callback that never ran fails the
        // check.
        bool editFlag = !c.editFlag;
        auto controller = ShortcutsMenuController::controllerWithMenu(
            menu, nullptr, 1, c.includeEditAlternative,
            [&](const ShortcutPtr& shortcut, bool edit) { chosen = shortcut; editFlag = edit; });
        // This time the menu is really opened, because the key events need a shown menu to act on.
        menu.popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::keyPress(&menu, Qt::Key_Alt, Qt::AltModifier);
        EXPECT_EQ(Titles(menu), c.whileAltIsDown) << c.includeEditAlternative;
        // Index 2 is "Mirror", after the fixed item and the separator.
        menu.actions()[2]->trigger();
        EXPECT_EQ(chosen, shown[0]);
        EXPECT_EQ(editFlag, c.editFlag) << c.includeEditAlternative;
        QTest::keyRelease(&menu, Qt::Key_Alt, Qt::NoModifier);
        EXPECT_EQ(Titles(menu), (QStringList{"Fixed", "--", "Mirror", "<untitled>"}));
        // In the first case the flag is still true from the choice made with Alt, so this second
        // choice has to set it back.
        menu.actions()[2]->trigger();
        EXPECT_FALSE(editFlag) << "Alt up again: a plain choice";
        menu.hide();
    }
    InstallShownShortcutsSource(nullptr);
}

TEST(ShortcutsMenu, AltInAMenuOpenedFromTheMenuBarKeepsItOpenWithItsAlternates)
{
    ui_test::EnsureApplication();
    const std::vector<ShortcutPtr> shown{Make("Mirror", "ftp://c.example.org/")};
    InstallShownShortcutsSource([&] { return shown; });
    QWidget window;
    auto* bar = new QMenuBar(&window);
    QMenu* menu = bar->addMenu("Shortcuts");
    menu->addAction("Show Shortcuts");
    auto controller = ShortcutsMenuController::controllerWithMenu(*menu, nullptr, 1, true, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Activating the bar's action opens the menu from the bar, unlike the popup in the case above.
    bar->setActiveAction(menu->menuAction());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::keyPress(menu, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(menu, Qt::Key_Alt, Qt::NoModifier);
    // The second press shows that neither the first press nor its release closed the menu or
    // stopped it from following Alt.
    QTest::keyPress(menu, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(Titles(*menu).last(), "Mirror...");
    QTest::keyRelease(menu, Qt::Key_Alt, Qt::NoModifier);
    menu->hide();
    InstallShownShortcutsSource(nullptr);
}

}  // namespace
