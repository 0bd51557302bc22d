// The recent-connections menus: the leading items kept, one item per
// recent connection newest first, a separator and "Clear Menu" last (also
// with no connections), the same items at every opening, the chosen
// connection handed to the handler, and Clear Menu emptying the stored list.
#include "platform/user_defaults.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/recent_connections.h"
#include "shortcuts/shortcut_fixtures.h"
#include "ui/shell/application_actions.h"
#include "ui/prefs/shortcuts_menu_controller.h"
#include "ui/shortcuts/recent_connections_menu_controller.h"
#include "../ui_test_support.h"

#include <QAction>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace shortcut_fixtures;
namespace fs = std::filesystem;

namespace {

fs::path DomainFile() { return platform::UserDefaultsFolder() / "com.ludralabs.Ludra.plist"; }

class RecentConnectionsMenuTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        ForgetRecentConnections();
        platform::UserDefaults::ResetAllForTesting();
        fs::remove_all(DomainFile());
        menu.addAction("Lead");
        controller = RecentConnectionsMenuController::controllerWithMenu(
            menu, 1, false, [this](const ShortcutPtr& shortcut, bool edit) {
                chosen = shortcut;
                editFlag = edit;
            });
    }
    void TearDown() override { ForgetRecentConnections(); }

    static void Reach(const std::string& url)
    {
        GetRecentConnections()->Insert(0, Make("", url));
        SaveRecentConnections();
    }
    // The titles after opening, "-" for a separator.
    std::vector<std::string> Opened()
    {
        emit menu.aboutToShow();
        std::vector<std::string> titles;
        for (QAction* item : menu.actions()) titles.push_back(item->isSeparator() ? "-" : item->text().toStdString());
        return titles;
    }

    QMenu menu;
    std::unique_ptr<RecentConnectionsMenuController> controller;
    ShortcutPtr chosen;
    bool editFlag = true;
};

TEST_F(RecentConnectionsMenuTest, ListsTheConnectionsNewestFirstThenClearMenu)
{
    EXPECT_EQ(Opened(), (std::vector<std::string>{"Lead", "-", "Clear Menu"}));
    Reach("ftp://a.example.com/");
    Reach("ftp://b.example.com/");
    const std::vector<std::string> expected{"Lead", "b.example.com", "a.example.com", "-", "Clear Menu"};
    EXPECT_EQ(Opened(), expected);
    EXPECT_EQ(Opened(), expected) << "a second opening rebuilds the same items";

    menu.actions().at(2)->trigger();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetItemAccessSpec()->GetRemoteItemSpec()->GetHost(), "a.example.com");
    EXPECT_FALSE(editFlag);
}

TEST_F(RecentConnectionsMenuTest, ClearMenuEmptiesTheStoredList)
{
    Reach("ftp://a.example.com/");
    ASSERT_EQ(Opened().size(), 4u);
    menu.actions().back()->trigger();
    EXPECT_EQ(GetRecentConnections()->Count(), 0u);
    EXPECT_EQ(PlistlibReading(DomainFile(), "Recent Connections v2"), "[[]]\n");
    EXPECT_EQ(Opened(), (std::vector<std::string>{"Lead", "-", "Clear Menu"}));
    EXPECT_FALSE(chosen);
}

TEST_F(RecentConnectionsMenuTest, TheMenuBarsSubmenuEndsWithClearMenu)
{
    InstallRecentConnectionsMenus();
    QMenuBar bar;
    BuildApplicationMenus(bar);
    InstallRecentConnectionsMenuHook({});
    auto* recent = bar.findChild<QMenu*>("recentConnectionsMenu");
    ASSERT_NE(recent, nullptr);
    Reach("ftp://a.example.com/");
    emit recent->aboutToShow();
    const QList<QAction*> items = recent->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "a.example.com");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "Clear Menu");
}

// Every window with the application's menus has its own Shortcuts and
// Recent Connections controllers; they go with the window, so opening and
// closing windows all day leaves nothing behind, and the open window's
// menus still serve it.
TEST_F(RecentConnectionsMenuTest, MenuControllersGoWithTheirWindows)
{
    InstallRecentConnectionsMenus();
    const int recentBefore = RecentConnectionsMenuController::InstanceCount();
    const int shortcutsBefore = ShortcutsMenuController::InstanceCount();
    const auto openWindow = [] {
        auto* window = new QMainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        BuildApplicationMenus(*window->menuBar());
        window->show();
        return window;
    };
    for (int round = 0; round < 100; ++round) {
        QPointer<QMainWindow> window = openWindow();
        ASSERT_TRUE(window->close());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    }
    EXPECT_EQ(RecentConnectionsMenuController::InstanceCount(), recentBefore);
    EXPECT_EQ(ShortcutsMenuController::InstanceCount(), shortcutsBefore);

    QPointer<QMainWindow> window = openWindow();
    EXPECT_EQ(RecentConnectionsMenuController::InstanceCount(), recentBefore + 1);
    EXPECT_EQ(ShortcutsMenuController::InstanceCount(), shortcutsBefore + 1);
    Reach("ftp://still.example.com/");
    auto* recent = window->findChild<QMenu*>("recentConnectionsMenu");
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions().front()->text(), "still.example.com");
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(RecentConnectionsMenuController::InstanceCount(), recentBefore);
    InstallRecentConnectionsMenuHook({});
}

}  // namespace
