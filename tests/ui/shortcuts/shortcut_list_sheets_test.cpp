// What the engine asks about a command started in a shortcut list window
// appears as a window-modal sheet on that window: get and get as with
// nothing selected ask for the address there.
#include "engine/services/shortcuts_window_services.h"
#include "shortcuts/shortcut_fixtures.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/transfer/sheets.h"
#include "../ui_test_support.h"

#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using namespace shortcut_fixtures;

namespace {

// Runs the get and get as actions on a list window in which nothing is selected, and checks the
// sheet that each one opens. The fixture installs the window services before a test and puts plain
// ones back afterwards, so that nothing installed here carries over. Each action gets a fresh list
// and window, and its sheet is dismissed before that window goes out of scope.
class ShortcutListSheetsTest : public ::testing::Test, protected ui_test::WithApplication {
protected:
    void SetUp() override { InstallShortcutWindows(); }
    void TearDown() override { InstallShortcutsWindowServices(std::make_unique<ShortcutsWindowServices>()); }
};

TEST_F(ShortcutListSheetsTest, AskingForTheAddressIsASheetOnTheListWindow)
{
    using Action = void (*)(ShortcutListWindowController&, const QObject*);
    const std::vector<std::pair<const char*, Action>> actions = {{"get", ShortcutListActions::get},
                                                                 {"get as", ShortcutListActions::getAs}};
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        auto list = boost::make_shared<ShortcutCollection>(std::string());
        list->Append(Make("Pub", "ftp://u@127.0.0.1/pub/"));
        ShortcutListWindowController window;
        window.populateWithShortcuts(list);
        window.show();

        // The list holds a shortcut but no row is selected, so the action has no address to work
        // from and must ask.
        action(window, nullptr);
        QDialog* sheet = OpenSheetOf(&window);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->objectName(), "enterLongNameSheet");
        EXPECT_EQ(sheet->parentWidget(), &window);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(sheet->isVisible());
        auto* prompt = sheet->findChild<QLabel*>("promptTextField");
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->text(), "Get items at URL:");
        sheet->reject();
        // Later turns are run first, so that whatever the rejection left for the event loop is
        // done before the window is searched for a sheet again.
        ui_test::RunLaterTurns();
        EXPECT_EQ(OpenSheetOf(&window), nullptr);
    }
}

}  // namespace
