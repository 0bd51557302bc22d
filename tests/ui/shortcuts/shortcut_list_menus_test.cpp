// A shortcut list window's menus: which items are enabled and how they are
// titled for the rows they would act on, the table's contextual menu for a
// click inside, outside and below the selection (which it leaves alone),
// and the menu bar's edit items reaching the list's commands.
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/recording_shortcut_action_engine.h"
#include "support/test_home.h"
#include "ui/shell/application_actions.h"
#include "ui/shortcuts/collect_shortcuts.h"
#include "ui/shortcuts/shortcut_list_context_menu.h"
#include "ui/shortcuts/shortcut_list_menu_validation.h"
#include "ui/shortcuts/shortcut_list_saving.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_wrapper.h"
#include "webmap/webview_mapping.h"
#include "webmap/webview_mappings_controller.h"
#include "../ui_test_support.h"
#include "list_window_user.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

using namespace shortcut_fixtures;
using test_support::RecordingShortcutActionEngine;

namespace {

// The objects of a menu's items, "-" for a separator; alternates end in "+".
std::string Layout(const QMenu& menu, bool shownOnly = false)
{
    std::string text;
    for (const QAction* item : menu.actions()) {
        if (shownOnly && !item->isVisible()) continue;
        if (!text.empty()) text += " ";
        if (item->isSeparator()) {
            text += "-";
            continue;
        }
        QString name = item->objectName();
        name.remove("ContextItem");
        if (name.endsWith("Alternate")) name = name.chopped(9) + "+";
        text += name.toStdString();
    }
    return text;
}

class ShortcutListMenusTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        // Rows by name: 0 a folder, 1 and 2 files, 3 a server of no known kind.
        auto list = boost::make_shared<ShortcutCollection>(std::string());
        list->Append(OfKind("A folder", "ftp://u@127.0.0.1/pub/", true, false));
        list->Append(OfKind("B file", "ftp://u@127.0.0.1/pub/a.txt", false, true));
        list->Append(OfKind("C file", "ftp://u@127.0.0.1/srv/b.txt", false, true));
        list->Append(OfKind("D server", "ftp://u@127.0.0.1/", boost::logic::indeterminate,
                            boost::logic::indeterminate));
        window.populateWithShortcuts(list);
        auto* bar = new QMenuBar(&window);
        bar->setObjectName("testMenuBar");
        BuildApplicationMenus(*bar);
        BuildShortcutListMenus(window, *bar);
        window.layout()->setMenuBar(bar);
        QGuiApplication::clipboard()->clear();
    }
    void Select(const ShortcutRows& rows)
    {
        window.selectAll(false);
        for (uint32_t row : rows) window.selectItem(row, true);
    }
    QAction& Item(const std::string& name)
    {
        auto* item = window.findChild<QAction*>(QString::fromStdString(name + "Action"));
        if (item == nullptr) throw std::runtime_error("no item " + name);
        return *item;
    }
    QPoint RowPoint(int row)
    {
        QTableView& table = *window.shortcutsTableView();
        return table.visualRect(table.model()->index(row, 0)).center();
    }

    ShortcutListWindowController window;
    RecordingShortcutActionEngine engine;
};

TEST_F(ShortcutListMenusTest, MenuBarItemsAreEnabledAndTitledForTheSelectedRows)
{
    // Per row set: nothing, one folder, two files, one server of no known kind.
    const std::vector<ShortcutRows> selections = {{}, {0}, {1, 2}, {3}};
    struct Case {
        const char* action;
        const char* enabled;  // one letter per selection
        std::vector<const char*> titles;
    };
    const Case cases[] = {
        {"cut", "-yyy", {}},
        {"copy", "-yyy", {"Copy", "Copy", "Copy", "Copy"}},
        {"copyAlternative", "-yyy", {}},
        {"delete", "-yyy", {}},
        {"duplicate", "-yyy", {}},
        {"editShortcut", "-yyy", {}},
        {"selectAll", "yyyy", {}},
        {"paste", "----", {}},
        {"put", "-y-y", {}},
        {"saveShortcut", "-y-y", {"Save Droplet Shortcut…", "Save Droplet Shortcut…", "Save Droplet Shortcut…", "Save Droplet Shortcut…"}},
        {"openFolder", "-y--", {}},
        {"quicklook", "---y", {"Quick Look", "Quick Look", "Quick Look", "Quick Look"}},
        {"viewAsText", "--yy", {}},
        {"edit", "--yy", {}},
        {"editWith", "--yy", {}},
        {"editWithSubmenu", "--yy", {}},
        {"webview", "-yyy", {"WebView", "WebView…", "WebView…", "WebView…"}},
        {"webviewEdit", "-yyy", {}},
        {"get", "yyyy", {"Get…", "Get", "Get", "Get"}},
        {"getAs", "yyyy", {"Get As…", "Get As…", "Get As…", "Get As…"}},
        {"getOther", "yyyy", {"Get…", "Get Other…", "Get Other…", "Get Other…"}},
        {"getOtherAs", "yyyy", {"Get As…", "Get Other As…", "Get Other As…", "Get Other As…"}},
        {"deleteSelected", "yyyy", {"Delete Items…", "Delete Item…", "Delete Items…", "Delete Item…"}},
        {"newShortcut", "yyyy", {}},
        {"help", "yyyy", {}},
    };
    for (size_t at = 0; at < selections.size(); ++at) {
        Select(selections[at]);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.action) + " with selection " + std::to_string(at));
            QAction& item = Item(c.action);
            item.setEnabled(!item.isEnabled());  // the validation must set it either way
            EXPECT_EQ(ValidateShortcutListItem(window, item), c.enabled[at] == 'y');
            EXPECT_EQ(item.isEnabled(), c.enabled[at] == 'y');
            if (!c.titles.empty()) EXPECT_EQ(item.text().toStdString(), c.titles[at]);
        }
    }

    // The preview open: closing it is offered whatever is selected.
    engine.quickLookShowing = true;
    for (const ShortcutRows& rows : selections) {
        Select(rows);
        EXPECT_TRUE(ValidateShortcutListItem(window, Item("quicklook")));
        EXPECT_EQ(Item("quicklook").text(), "Close Quick Look");
    }
    // Shortcuts on the clipboard can be pasted.
    engine.quickLookShowing = false;
    Select({1});
    Item("copy").trigger();
    EXPECT_TRUE(ValidateShortcutListItem(window, Item("paste")));
    // The list's own items stand in for the application's of the same name.
    for (const auto& [menuName, itemName] : {std::pair{"remoteMenu", "getAction"}, {"fileMenu", "newShortcutAction"}}) {
        SCOPED_TRACE(itemName);
        QList<QAction*> named;
        for (QAction* item : window.findChild<QMenu*>(menuName)->actions())
            if (item->objectName() == itemName) named.push_back(item);
        ASSERT_EQ(named.size(), 1);
        EXPECT_FALSE(named[0]->property("ludraApplicationAction").isValid());
    }
}

TEST_F(ShortcutListMenusTest, ContextualItemsFollowTheRowsTheyAreFor)
{
    struct Case {
        const char* name;
        ShortcutContextFacts facts;
        const char* layout;
    };
    const Case cases[] = {
        {"below the rows", {0, false, false, true, false}, "help - paste - newShortcut - get getAs+"},
        {"below the rows, preview open", {0, false, false, true, true},
         "help - paste - newShortcut - get getAs+ - quicklook"},
        {"one folder without a web address", {1, true, false, false, false},
         "help - cut copy copyLudraAddress+ paste delete duplicate - newShortcut editShortcut - get getAs+ "
         "openFolder put - webviewEdit"},
        {"one file with a web address", {1, false, true, true, false},
         "help - cut copy copyLudraAddress+ paste delete duplicate - newShortcut editShortcut - get getAs+ - "
         "quicklook viewAsText edit editWith+ editWithSubmenu webview webviewEdit+"},
        {"one of no known kind", {1, false, false, false, false},
         "help - cut copy copyLudraAddress+ paste delete duplicate - newShortcut editShortcut - get getAs+ put - "
         "quicklook viewAsText edit editWith+ editWithSubmenu webviewEdit"},
        {"three files, preview open", {3, false, true, true, true},
         "help - cut copy copyLudraAddress+ paste delete duplicate - newShortcut - get getAs+ - quicklook "
         "viewAsText edit editWith+ editWithSubmenu webview webviewEdit+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string layout;
        for (const ShortcutContextItem& item : ShortcutContextMenuItems(c.facts)) {
            if (!layout.empty()) layout += " ";
            layout += item.action.empty() ? "-" : item.action + (item.alternate ? "+" : "");
        }
        EXPECT_EQ(layout, c.layout);
    }
    EXPECT_EQ(ShortcutContextMenuRows(-1, {1, 2}), ShortcutRows{});
    EXPECT_EQ(ShortcutContextMenuRows(2, {1, 2, 3}), (ShortcutRows{1, 2, 3}));
    EXPECT_EQ(ShortcutContextMenuRows(0, {1, 2, 3}), ShortcutRows{0});
}

TEST_F(ShortcutListMenusTest, ARightClickBuildsTheMenuForTheClickedRowsAndLeavesTheSelection)
{
    GetWebViewMappingsController()->AddMapping(boost::make_shared<const WebViewMapping>(
        "ftp://u@127.0.0.1/srv/", "https://127.0.0.1/", Utilities::TextEncodingList(Utilities::encodingUTF8), false));
    window.resize(720, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        const char* name;
        ShortcutRows selected;
        int row;  // -1: below the rows
        ShortcutRows rows;
        const char* layout;
    };
    const Case cases[] = {
        {"outside the selection", {1, 2, 3}, 0, {0},
         "help - cut copy copyLudraAddress+ paste delete duplicate - newShortcut editShortcut - get getAs+ "
         "openFolder put - webviewEdit"},
        {"inside the selection", {1, 2, 3}, 2, {1, 2, 3},
         "help - cut copy copyLudraAddress+ paste delete duplicate - newShortcut - get getAs+ - viewAsText edit "
         "editWith+ editWithSubmenu webviewEdit"},
        {"one file with a web address", {2}, 2, {2},
         "help - cut copy copyLudraAddress+ paste delete duplicate - newShortcut editShortcut - get getAs+ - "
         "quicklook viewAsText edit editWith+ editWithSubmenu webview webviewEdit+"},
        {"below the rows", {1, 2, 3}, -1, {}, "help - paste - newShortcut - get getAs+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        const int bottom = window.shortcutsTableView()->viewport()->height() - 5;
        QMenu& menu = ShortcutContextMenuForClick(window, c.row < 0 ? QPoint(10, bottom) : RowPoint(c.row));
        EXPECT_EQ(Layout(menu), c.layout);
        EXPECT_EQ(window.selectedRows(), c.selected) << "the click leaves the selection";
        for (QAction* item : menu.actions()) {
            if (item->isSeparator()) continue;
            const std::string name = item->objectName().toStdString();
            EXPECT_FALSE(item->text().isEmpty()) << name;
            const bool actsOnRows =
                name != "helpContextItem" && name != "pasteContextItem" && name != "newShortcutContextItem";
            if (actsOnRows) EXPECT_EQ(item->data().value<ShortcutRows>(), c.rows) << name;
        }
    }

    // The clicked row's item acts on that row alone.
    Select({1, 2, 3});
    QMenu& menu = ShortcutContextMenuForClick(window, RowPoint(0));
    engine.calls.clear();
    menu.findChild<QAction*>("getContextItem")->trigger();
    EXPECT_EQ(engine.calls, std::vector<std::string>{"selection 4 0x40000 rows 0"});
    EXPECT_EQ(window.selectedRows(), (ShortcutRows{1, 2, 3}));

    // The picture: the window with the menu open over the clicked row.
    const QPoint at = window.shortcutsTableView()->viewport()->mapTo(&window, RowPoint(0));
    menu.popup(window.mapToGlobal(at));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QPixmap shot = menu.grab();
    QPixmap picture(std::max(window.width(), at.x() + shot.width()), std::max(window.height(), at.y() + shot.height()));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, window.grab());
    painter.drawPixmap(at, shot);
    painter.end();
    const auto file = test_support::ScreenshotFolder() / "shortcut-list-context-menu.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;

    // The open menu shows each alternate in its item's place while Alt is held.
    const std::string primaries =
        "help - cut copy paste delete duplicate - newShortcut editShortcut - get openFolder put - webviewEdit";
    EXPECT_EQ(Layout(menu, true), primaries);
    QTest::keyPress(&menu, Qt::Key_Alt);
    EXPECT_EQ(Layout(menu, true),
              "help - cut copyLudraAddress+ paste delete duplicate - newShortcut editShortcut - getAs+ openFolder put - "
              "webviewEdit");
    QTest::keyRelease(&menu, Qt::Key_Alt);
    EXPECT_EQ(Layout(menu, true), primaries);
    menu.hide();
    window.hide();
}

TEST_F(ShortcutListMenusTest, TheEditMenuCutsCopiesPastesAndDeletesThroughItsKeys)
{
    auto* edit = window.findChild<QMenu*>("editMenu");
    ASSERT_NE(edit, nullptr);
    struct Case {
        const char* action;
        QKeySequence key;
    };
    const Case cases[] = {{"cut", QKeySequence::Cut},
                          {"copy", QKeySequence::Copy},
                          {"paste", QKeySequence::Paste},
                          {"delete", QKeySequence::Delete},
                          {"selectAll", QKeySequence::SelectAll}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QAction& item = Item(c.action);
        EXPECT_TRUE(edit->actions().contains(&item));
        EXPECT_EQ(item.shortcut(), c.key);
        EXPECT_EQ(item.objectName().toStdString(), std::string(c.action) + "Action");
    }
    // Cut through the menu removes the row and puts it on the clipboard;
    // paste brings it back as a new record.
    Select({1});
    Item("cut").trigger();
    ASSERT_EQ(window.count(), 3u);
    emit edit->aboutToShow();
    ASSERT_TRUE(Item("paste").isEnabled());
    Item("paste").trigger();
    ASSERT_EQ(window.count(), 4u);
    EXPECT_NE(window.find("B file", true), nullptr);
    // Nothing selected: cut and delete are off and do nothing when fired.
    Select({});
    emit edit->aboutToShow();
    EXPECT_FALSE(Item("cut").isEnabled());
    EXPECT_FALSE(Item("delete").isEnabled());
    PerformShortcutListAction(window, "cut", &Item("cut"));
    EXPECT_EQ(window.count(), 4u);
}

TEST_F(ShortcutListMenusTest, TheKeysWorkWheneverTheirCommandsWouldWithoutAMenuOpenedFirst)
{
    namespace U = list_window_user;
    U::BringToFront(window);
    QTableView* table = window.shortcutsTableView();
    table->setFocus();

    // Copied in another list while this one waits: Ctrl+V pastes it.
    ShortcutListWindowController elsewhere;
    auto copied = boost::make_shared<ShortcutCollection>(std::string());
    copied->Append(Make("E copied", "ftp://u@127.0.0.1/e/"));
    elsewhere.populateWithShortcuts(copied);
    QGuiApplication::clipboard()->setMimeData(collectShortcutsFromSelection(elsewhere, {0}, false).release());
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window.count(), 5u);
    EXPECT_NE(window.find("E copied", true), nullptr);

    // Rows put into a list that was empty: Ctrl+A selects them, wherever
    // the focus is in the window.
    window.populateWithShortcuts(boost::make_shared<ShortcutCollection>(std::string()));
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(window.count(), 1u);
    window.appendShortcut(Make("F dropped", "ftp://u@127.0.0.1/f/"));
    auto* help = window.findChild<QPushButton*>("helpButton");
    ASSERT_NE(help, nullptr);
    help->setFocus();
    QTest::keyClick(help, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window.selectedRows(), (ShortcutRows{0, 1}));

    // The clipboard emptied elsewhere: Ctrl+V adds nothing.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window.count(), 2u);
    window.hide();
}

TEST_F(ShortcutListMenusTest, ARealRightClickOpensTheMenuForTheClickedRowAndKeepsTheSelection)
{
    namespace U = list_window_user;
    U::BringToFront(window);
    Select({1, 2});
    // Outside the selection: the menu concerns row 0 only.
    U::ClickRow(window, 0, Qt::RightButton);
    QMenu* menu = U::OpenMenu();
    ASSERT_NE(menu, nullptr) << "the right button opens the menu";
    EXPECT_EQ(window.selectedRows(), (ShortcutRows{1, 2})) << "the click leaves the selection";
    QAction* duplicate = menu->findChild<QAction*>("duplicateContextItem");
    ASSERT_NE(duplicate, nullptr);
    EXPECT_NE(menu->findChild<QAction*>("editShortcutContextItem"), nullptr) << "a menu for one row";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(duplicate).center());
    QApplication::processEvents();
    EXPECT_EQ(window.count(), 5u);
    EXPECT_EQ(window.itemAtIndex(0), window.itemAtIndex(1)) << "row 0 duplicated";
    EXPECT_EQ(window.itemAtIndex(0)->GetName(), "A folder");

    // Inside the selection: the menu concerns the selected rows.
    Select({2, 3});
    U::ClickRow(window, 3, Qt::RightButton);
    menu = U::OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->findChild<QAction*>("editShortcutContextItem"), nullptr) << "a menu for two rows";
    EXPECT_EQ(window.selectedRows(), (ShortcutRows{2, 3}));
    menu->close();
    window.hide();
}

TEST_F(ShortcutListMenusTest, SaveDropletShortcutMakesADropletForTheFirstSelectedRowWithoutItsPassword)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "test-attributes" / "list-droplet";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto list = boost::make_shared<ShortcutCollection>(std::string());
    list->Append(Make("Alpha", "ftp://kim:secret@h.example.com/in/"));
    list->Append(Make("Beta", "ftp://lee@h.example.com/other/"));
    window.populateWithShortcuts(list);
    DefaultBinaryUploadFormat.Set(9);
    window.show();
    // The menu item takes one row; the command itself takes the first of several.
    Select({1, 0});
    EXPECT_FALSE(ValidateShortcutListItem(window, Item("saveShortcut")));
    ShortcutListSaving::saveShortcut(window);
    auto* panel = window.findChild<QFileDialog*>("saveDropletPanel");
    ASSERT_NE(panel, nullptr);
    panel->selectFile(QString::fromStdString((folder / "Alpha").string()));
    static_cast<QDialog*>(panel)->accept();
    ui_test::RunLaterTurns();
    const auto attribute = test_support::RunCommand(
        "getfattr --only-values -n user.com.ludralabs.Ludra.DropletShortcut.DestinationInfo '" +
        (folder / "Alpha.desktop").string() + "'");
    // The colon marks a password kept out of the address.
    EXPECT_EQ(attribute.output, "ftp://kim:@h.example.com/in/\n9\n0\n");
    window.hide();
}

}  // namespace
