// What a transfer window's actions hand the engine, the contextual menu and
// the enabling of every item, the send-commands answers, the folder menus
// and opening web pages: offscreen, on a connected window whose engine
// records what it is given.
#include "transfer_window_test_support.h"

#include "engine/services/recent_folders.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"
#include "model/protocol.h"
#include "support/recording_action_engine.h"
#include "support/scoped_preference.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/action_validation.h"
#include "ui/transfer/contextual_menu.h"
#include "ui/transfer/folder_menus.h"
#include "ui/transfer/rename_in_place.h"
#include "ui/transfer/send_commands_sheet.h"
#include "ui/transfer/web_view.h"
#include "ui/transfer/window_actions.h"

#include <QAction>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QMessageBox>
#include <QTableView>

#include <boost/make_shared.hpp>

#include <cstring>

#include <gmock/gmock.h>

using namespace transfer_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int32_t kUnixServerType = 1;

using test_support::ScopedPreference;

// Every test starts from the same window: connected through the test helper, with four entries in
// its file list. Actions go through the real window code and end in the recording engine, which
// keeps each call as one line of text. Take returns the lines gathered so far and empties the
// record, so each check sees just what happened since the last one.
class WindowActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTransferWindows();
        ASSERT_EQ(NewTransferWindow("test", &tw), 0);
        window = ControllerOf(tw);
        test_support::ConnectTestWindow(tw)->SetServerType(kUnixServerType);
        // The expected "cd /home/tester" of the home action and the home-headed tree in the recent
        // folders test both rest on this value.
        std::strcpy(tw->home_dir, "/home/tester");
        CodedFFnameList arrived;
        // Listing order: a.txt, b.txt, folder, odd (unknown kind).
        for (const CodedFFname& entry : {Entry("a.txt"), Entry("b.txt"), Entry("folder", FOLDER_FF_CODE),
                                         Entry("odd", UNKNOWN_FF_CODE)})
            arrived.Append(entry);
        GetTransferWindowGlue().MergeListingEntries(tw, arrived);
        // Drops whatever connecting and filling the list recorded, so a test's first Take holds
        // nothing but its own calls.
        engine.Take();
    }
    void TearDown() override
    {
        // The state field is written directly, not through set_state, so that the window is closed
        // as an unconnected one. CloseAll then waits up to five seconds for the window list to
        // empty, which keeps one test's window out of the next test.
        tw->ludra_state = WindowState::NOT_CONNECTED;
        CloseAll();
    }
    // FindByName counts from one, while coded indexes count from zero. An entry found at position
    // 1 has coded index 0. The engine's recorded rows count from one again, which is why the
    // expected strings add 1 to this result.
    int Coded(const std::string& name) const { return tw->file_list->FindByName(name, true) - 1; }
    void Select(const std::vector<std::string>& names)
    {
        std::set<int> coded;
        for (const std::string& name : names) coded.insert(Coded(name));
        window->SelectCodedIndexes(coded, false);
    }
    // A table row and a coded index are different numberings, since the model may show fewer
    // entries than the list holds, as it does under a filter. Menu calls take rows, so names are
    // translated through the model.
    int RowOf(const std::string& name) const { return window->Model().RowForCodedIndex(Coded(name)); }
    // Changes the state alone; no listing is under way, so the window stays busy until a test sets
    // another state.
    void Busy() { set_state(tw, WindowState::GETTING_LIST); }
    // The contextual menu's actions, in order, with "-" for a separator.
    std::vector<std::string> MenuNames(QMenu* menu) const
    {
        // Items are compared by their action name and not by their title, because titles change
        // with the selection, such as "Delete Item…" and "Delete Items…".
        std::vector<std::string> names;
        for (QAction* item : menu->actions())
            names.push_back(item->isSeparator() ? "-" : item->property(kActionNameProperty).toString().toStdString());
        return names;
    }
    // Gives the first item with that action name, or null when the menu lacks it. Check the result
    // before using it wherever the item's presence is itself in question.
    QAction* MenuItem(QMenu* menu, const std::string& name) const
    {
        for (QAction* item : menu->actions())
            if (item->property(kActionNameProperty).toString().toStdString() == name) return item;
        return nullptr;
    }
    QAction* WindowAction(const std::string& name) const
    {
        // The window's own actions are found by object name, the action name followed by "Action":
        // "get" is looked up as "getAction".
        return window->findChild<QAction*>(QString::fromStdString(name + "Action"));
    }

    test_support::RecordingActionEngine engine;
    TransferWindow* tw = nullptr;
    TransferWindowController* window = nullptr;
};

TEST_F(WindowActionsTest, EachActionHandsTheEngineItsCommandFlagsAndSelection)
{
    Select({"a.txt", "b.txt"});
    // With a.txt at coded index 0 and b.txt at 1 this reads "rows {1,2}". The duplicate case cuts
    // off the first five characters, "rows ", and expects "duplicate {1,2}".
    const std::string rows = "rows {" + std::to_string(Coded("a.txt") + 1) + "," + std::to_string(Coded("b.txt") + 1) + "}";
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers option = Qt::AltModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers both = Qt::AltModifier | Qt::ShiftModifier;
    struct Case {
        const char* action;
        Qt::KeyboardModifiers modifiers;
        std::string call;
    };
    // Shift turns get, edit and delete into a "dlog" call and adds 0x40 to the flags: 0x40000
    // becomes 0x40040, 0x20 becomes 0x60. Option adds 0x100000 for get, adds "ask" for edit and
    // changes nothing for delete. With both held, get combines the two effects, while edit behaves
    // as with Option alone.
    const Case cases[] = {
        {"getFromToolbar", none, "selection 4 0x40000 " + rows},
        {"getFromToolbar", option, "selection 4 0x140000 " + rows},
        {"getFromToolbar", shift, "dlog 4 0x40040 ask"},
        {"getFromToolbar", both, "dlog 4 0x140040 ask"},
        {"editFromToolbar", none, "selection 15 0x20 " + rows},
        {"editFromToolbar", option, "selection 15 0x20 " + rows + " ask"},
        {"editFromToolbar", shift, "dlog 15 0x60 ask"},
        {"editFromToolbar", both, "selection 15 0x20 " + rows + " ask"},
        {"deleteFromToolbar", none, "selection 10 0x0 " + rows},
        {"deleteFromToolbar", option, "selection 10 0x0 " + rows},
        {"deleteFromToolbar", shift, "dlog 10 0x40 ask"},
        {"viewAsText", none, "selection 5 0x100000000 " + rows},
        {"quicklook", none, "selection 5 0x10 " + rows},
        {"duplicate", none, "duplicate " + rows.substr(5)},
        {"put", none, "put"},
        {"refresh", none, "cd /home/tester refresh"},
        {"home", none, "cd /home/tester"},
        {"stopRemoteOperation", none, "cancel"},
        {"viewVerboseFileList", none, "name 6"},
        {"toggleEncryption", none, "encryption"},
    };
    for (const Case& c : cases) {
        // The modifiers are set on the engine, since no key or mouse event accompanies the action.
        // They stay set until the next case overwrites them, so each case has to name its own.
        engine.modifiers = c.modifiers;
        PerformWindowAction(*window, c.action, nullptr);
        // ElementsAre with a single line also fails when an action makes a second call.
        EXPECT_THAT(engine.Take(), ElementsAre(c.call)) << c.action << " with modifiers " << int(c.modifiers);
    }
}

TEST_F(WindowActionsTest, EditWithNothingSelectedAsksForANewTextFile)
{
    // Nothing is selected after SetUp. The flags are then 0x21 where the toolbar's Shift case has
    // 0x60, and the title changes along with the command.
    PerformWindowAction(*window, "edit", nullptr);
    EXPECT_THAT(engine.Take(), ElementsAre("dlog 15 0x21 ask"));
    EXPECT_EQ(ActionTitle("edit", ActionContextFor(tw, {})), "Edit New Text File…");
}

TEST_F(WindowActionsTest, TheBusyGateAndDoubleClicksWhileBusy)
{
    Busy();
    {
        // The scope ends before the preference is set to true below, so the two overrides never
        // overlap and each puts back what it found.
        ScopedPreference<bool> off(PowerUserAsync, false);
        PerformWindowAction(*window, "goToParent", nullptr);
        EXPECT_THAT(engine.Take(), IsEmpty());
        Select({"folder"});
        window->DoubleClick(false);
        EXPECT_THAT(engine.Take(), IsEmpty());
        // The argument true is recorded as "double-click new". It passes the busy gate with the
        // folder selected alone, but not once a.txt is selected beside it, as the next step shows.
        window->DoubleClick(true);
        EXPECT_THAT(engine.Take(), ElementsAre("double-click new"));
        Select({"folder", "a.txt"});
        window->DoubleClick(true);
        EXPECT_THAT(engine.Take(), IsEmpty());
    }
    ScopedPreference<bool> on(PowerUserAsync, true);
    PerformWindowAction(*window, "goToParent", nullptr);
    EXPECT_THAT(engine.Take(), ElementsAre("parent"));
    // The folder and a.txt are both still selected here. With the preference on, even the plain
    // double click goes through for that mixed selection.
    window->DoubleClick(false);
    EXPECT_THAT(engine.Take(), ElementsAre("double-click"));
}

TEST_F(WindowActionsTest, AContextualItemActsOnTheRowsItWasBuiltFor)
{
    // This selection has to survive the menu built for the unselected folder row, because the
    // second menu, built on b.txt, is expected to act on both files.
    Select({"a.txt", "b.txt"});
    // On an unselected row: that row alone.
    QMenu* menu = window->PopulateContextualMenuForRow(RowOf("folder"));
    ASSERT_NE(MenuItem(menu, "get"), nullptr);
    MenuItem(menu, "get")->trigger();
    EXPECT_THAT(engine.Take(), ElementsAre("selection 4 0x40000 rows {" + std::to_string(Coded("folder") + 1) + "}"));
    // On a selected row: the whole selection.
    menu = window->PopulateContextualMenuForRow(RowOf("b.txt"));
    // The recorded call is the same one the toolbar's delete makes without modifiers, "selection
    // 10 0x0", so both ways of deleting meet in one engine command.
    MenuItem(menu, "deleteSelected")->trigger();
    EXPECT_THAT(engine.Take(), ElementsAre("selection 10 0x0 rows {" + std::to_string(Coded("a.txt") + 1) + "," +
                                           std::to_string(Coded("b.txt") + 1) + "}"));
    EXPECT_EQ(MenuItem(menu, "deleteSelected")->text().toStdString(), "Delete Items…");
}

TEST_F(WindowActionsTest, ContextualMenuForEachKindOfClick)
{
    // Below the rows: no entries.
    EXPECT_THAT(MenuNames(window->PopulateContextualMenuForRow(-1)),
                ElementsAre("help", "-", "copy", "paste", "cloneWindow", "refresh", "-",
                            "newShortcut", "-", "newFolder", "-", "webview"));
    // One file.
    EXPECT_THAT(MenuNames(window->PopulateContextualMenuForRow(RowOf("a.txt"))),
                ElementsAre("help", "-", "copy", "paste", "duplicate", "cloneWindow", "refresh",
                            "-", "newShortcut", "-", "get", "getAs", "-", "newFolder", "-", "quicklook",
                            "viewAsText", "edit", "editWith", "editWithSubmenu", "getInfo", "webview",
                            "deleteSelected"));
    // An entry of unknown kind offers Open Folder, which validation disables.
    QMenu* menu = window->PopulateContextualMenuForRow(RowOf("odd"));
    // A plain file's menu, listed in full above, has no openFolder item at all, whereas the
    // unknown kind has one that is disabled. Absent and disabled are separate outcomes, and the
    // null check keeps them apart.
    ASSERT_NE(MenuItem(menu, "openFolder"), nullptr);
    EXPECT_FALSE(MenuItem(menu, "openFolder")->isEnabled());
    menu = window->PopulateContextualMenuForRow(RowOf("folder"));
    ASSERT_NE(MenuItem(menu, "openFolder"), nullptr);
    EXPECT_TRUE(MenuItem(menu, "openFolder")->isEnabled());
    EXPECT_EQ(MenuItem(menu, "deleteSelected")->text().toStdString(), "Delete Item…");
    // Every item has a title to be read out.
    for (QAction* item : menu->actions())
        if (!item->isSeparator()) EXPECT_FALSE(item->text().isEmpty());
}

TEST_F(WindowActionsTest, ABusyWindowOffersNoGetRefreshOrDelete)
{
    Busy();
    {
        ScopedPreference<bool> off(PowerUserAsync, false);
        const std::vector<std::string> names = MenuNames(window->PopulateContextualMenuForRow(RowOf("a.txt")));
        // While the window is busy these items are left out of the contextual menu and not merely
        // disabled. The toolbar's Get, being always there, is disabled instead.
        for (const char* absent : {"get", "refresh", "deleteSelected"})
            EXPECT_EQ(std::count(names.begin(), names.end(), absent), 0) << absent;
        Select({"a.txt"});
        window->UpdateButtons();
        EXPECT_FALSE(WindowAction("getFromToolbar")->isEnabled());
    }
    ScopedPreference<bool> on(PowerUserAsync, true);
    const std::vector<std::string> names = MenuNames(window->PopulateContextualMenuForRow(RowOf("a.txt")));
    // Counting exactly one, and not just looking for the name, also catches an item that is added
    // twice.
    for (const char* present : {"get", "refresh", "deleteSelected"})
        EXPECT_EQ(std::count(names.begin(), names.end(), present), 1) << present;
    // The preference changed after the last update, so the buttons have to be brought up to date
    // before the toolbar action can be checked.
    window->UpdateButtons();
    EXPECT_TRUE(WindowAction("getFromToolbar")->isEnabled());
}

TEST_F(WindowActionsTest, InPlaceRenameSendsOnlyANewNameThatFits)
{
    // The rename takes the zero-based coded index. Handing it FindByName's own result would rename
    // the following entry.
    const int a = Coded("a.txt");
    RenameEntryInPlace(tw, a, "a.txt");
    EXPECT_THAT(engine.Take(), IsEmpty());
    // The carriage return and the line feed each become a space, hence the two spaces in the
    // expected name. A line break that got through could split the command sent to the server.
    RenameEntryInPlace(tw, a, "two\r\nlines");
    EXPECT_THAT(engine.Take(), ElementsAre("name 9 [a.txt] [two  lines]"));
    // 511 bytes fit; 512 are refused, never cut.
    RenameEntryInPlace(tw, a, std::string(511, 'n'));
    EXPECT_THAT(engine.Take(), ElementsAre("name 9 [a.txt] [" + std::string(511, 'n') + "]"));
    RenameEntryInPlace(tw, a, std::string(512, 'n'));
    EXPECT_THAT(engine.Take(), IsEmpty());
    // The refusal raises a message box as a child of the window; it is closed here so that it does
    // not stay up during the editor part.
    for (QMessageBox* alert : window->findChildren<QMessageBox*>()) alert->done(0);
    // Through the table's editor.
    window->Model().setData(window->Model().index(RowOf("b.txt"), 0), "c.txt", Qt::EditRole);
    EXPECT_THAT(engine.Take(), ElementsAre("name 9 [b.txt] [c.txt]"));
    // Editing the cell sends the command but leaves the shown name as it was, and the recording
    // engine changes no entry. The table therefore still says b.txt, and RowOf can still find it.
    EXPECT_EQ(window->Model().index(RowOf("b.txt"), 0).data().toString(), "b.txt");
}

// A name typed into the Get sheet that no entry can hold whole is refused
// with a sheet that says so; it never becomes a download of the folder.
TEST_F(WindowActionsTest, TheGetSheetRefusesANameTooLongToKeep)
{
    // The checks after the refusal compare with this state, so it has to be set before the sheet
    // opens.
    set_state(tw, WindowState::IDLE);
    // The first text is a bare name of 512 bytes, one over the limit. The second is 539 bytes
    // long, a 27-byte address prefix and a last part of 512, which shows that the limit is applied
    // to the item's name inside an address too.
    for (const std::string& typed : {std::string(512, 'n'), "ftp://tester@127.0.0.1/pub/" + std::string(512, 'm')}) {
        SCOPED_TRACE(typed.size());
        GetTransferWindowGlue().ShowGetByNameSheet(tw);
        QDialog* sheet = nullptr;
        // The sheet may appear only after the event loop has run, so the search is repeated while
        // events are processed, and the lambda stores the pointer as soon as there is one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = window->findChild<QDialog*>("enterLongNameSheet")) != nullptr; }));
        auto* field = sheet->findChild<QLineEdit*>("nameTextField");
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QString::fromStdString(typed));
        // Proves that the field itself took the whole text. Had it cut the input to a permitted
        // length, the refusal would never be put to the test.
        ASSERT_EQ(field->text().size(), qsizetype(typed.size()));
        QTest::mouseClick(sheet->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = window->findChild<QMessageBox*>()) != nullptr; }));
        EXPECT_NE(alert->informativeText().toStdString().find("longer than 511 bytes"), std::string::npos)
            << alert->informativeText().toStdString();
        // No command number and an unchanged state together show that no transfer was started
        // behind the alert.
        EXPECT_EQ(tw->cur_cmd, 0u);
        EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
        alert->done(0);
        // The next pass looks for any message box under the window, so the old one has to be
        // destroyed and not just closed, or it would be found again at once.
        delete alert;
        // The sheet is looked up by the same object name in the next pass, which could otherwise
        // pick up the one that is still closing.
        QTest::qWaitFor([&] { return window->findChild<QDialog*>("enterLongNameSheet") == nullptr; });
    }
}

// An address typed into the Get sheet as a person writes it, with letters
// beyond ASCII and a space, gets that item from its folder.
TEST_F(WindowActionsTest, TheGetSheetTakesAnAddressAsTyped)
{
    set_state(tw, WindowState::IDLE);
    GetTransferWindowGlue().ShowGetByNameSheet(tw);
    QDialog* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = window->findChild<QDialog*>("enterLongNameSheet")) != nullptr; }));
    auto* field = sheet->findChild<QLineEdit*>("nameTextField");
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Selecting everything lets the committed text replace whatever the sheet had already put into
    // the field.
    field->selectAll();
    // Letters beyond ASCII arrive through the input method.
    QInputMethodEvent typing;
    typing.setCommitString(QString::fromUtf8("ftp://tester@127.0.0.1/pub/Gr\u00fc\u00dfe \u00fc.txt"));
    QApplication::sendEvent(field, &typing);
    QTest::keyClick(field, Qt::Key_Return);
    // The sheet's answer is handled after the key press returns, so the test waits for the first
    // recorded call before it takes the record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.calls.empty(); }));
    // The address is split at its last slash into the folder and the item. The item's name keeps
    // its space and its non-ASCII letters and is not percent-encoded. The command number is the 4
    // that the Get actions use as well.
    EXPECT_THAT(engine.Take(), ElementsAre("name 4 [Gr\u00fc\u00dfe \u00fc.txt] at ftp://tester@127.0.0.1/pub/"));
}

TEST_F(WindowActionsTest, MenuBarHoldsEveryMenuActionAndTheTransferModes)
{
    auto* remote = window->findChild<QMenu*>("remoteMenu");
    ASSERT_NE(remote, nullptr);
    // Inside the fixture, WindowAction names the lookup method, so the global type needs the
    // leading colons. A menu's object name is derived from the table's menu name: "Remote" gives
    // "remoteMenu".
    for (const ::WindowAction& action : TransferWindowActions()) {
        if (action.menu == nullptr) continue;
        auto* menu = window->findChild<QMenu*>(QString(action.menu).toLower() + "Menu");
        ASSERT_NE(menu, nullptr) << action.menu;
        EXPECT_TRUE(menu->actions().contains(WindowAction(action.name))) << action.name;
    }
    // No two actions share a key.
    std::set<QString> keys;
    // Inserting into the set reports false when the key is already there, so the second user of a
    // shortcut is the one named in the failure. Actions without a shortcut are skipped, as they
    // would all collide on the empty string.
    for (const ::WindowAction& action : TransferWindowActions())
        if (!action.shortcut.isEmpty()) EXPECT_TRUE(keys.insert(action.shortcut.toString()).second) << action.name;
    QStringList submenus;
    for (QAction* item : remote->actions())
        if (item->menu() != nullptr) submenus << item->text();
    EXPECT_EQ(submenus, QStringList({"Download Mode", "Upload Format"}));
    // The menu bar's titles follow the selection.
    auto title = [&](const char* name) { return WindowAction(name)->text().toStdString(); };
    Select({"a.txt"});
    window->UpdateButtons();
    EXPECT_EQ(title("deleteSelected"), "Delete Item…");
    EXPECT_EQ(title("saveShortcut"), "Save Shortcut…");
    EXPECT_EQ(title("edit"), "Edit");
    // The titles do not follow the selection by themselves in this test: each change is followed
    // by UpdateButtons before they are read.
    window->Table().clearSelection();
    window->UpdateButtons();
    EXPECT_EQ(title("deleteSelected"), "Delete Items…");
    EXPECT_EQ(title("saveShortcut"), "Save Droplet Shortcut…");
    EXPECT_EQ(title("edit"), "Edit New Text File…");

    // The name and the code of the mode are set together so that the record agrees with itself
    // whichever of them the menu goes by.
    tw->download_mode = "Text";
    tw->download_mode_code = 2;
    window->UpdateButtons();
    // The comparison covers both directions: the item titled "Text" has to be checked and every
    // other item unchecked.
    for (QAction* item : window->findChild<QMenu*>("downloadModeMenu")->actions())
        EXPECT_EQ(item->isChecked(), item->text() == "Text") << item->text().toStdString();
}

TEST_F(WindowActionsTest, ContentScaleStepsStayBetweenTheirLimits)
{
    // Starting at 6, two increases end at 7, so the second one is held by the upper limit. After
    // the reset to 0, five decreases end at -3, held by the lower one. The scoped preference
    // restores the user's value afterwards.
    ScopedPreference<short> step(DefaultTransferWindowConentScale, 6);
    PerformWindowAction(*window, "increaseContentScale", nullptr);
    PerformWindowAction(*window, "increaseContentScale", nullptr);
    EXPECT_EQ(DefaultTransferWindowConentScale.Get(), 7);
    PerformWindowAction(*window, "resetContentScale", nullptr);
    EXPECT_EQ(DefaultTransferWindowConentScale.Get(), 0);
    for (int i = 0; i < 5; ++i) PerformWindowAction(*window, "decreaseContentScale", nullptr);
    EXPECT_EQ(DefaultTransferWindowConentScale.Get(), -3);
    PerformWindowAction(*window, "resetContentScale", nullptr);
}

TEST(ActionValidationTest, EnablingByStateConnectionAndEntries)
{
    // These checks need no window: ActionEnabled and ActionTitle work from a plain context. The
    // other filled contexts are copies of this one with just the tested condition changed, so a
    // differing result can be traced to that change.
    ActionContext idle;
    idle.hasWindow = true;
    idle.state = WindowState::IDLE;
    ActionContext sftp = idle;
    sftp.authentication = 3;
    ActionContext busy = idle;
    busy.state = WindowState::GETTING_LIST;
    ActionContext busyPower = busy;
    busyPower.powerUserAsync = true;
    ActionContext one = idle;
    // The count and the kind flags are separate fields and are filled in by hand here, so they
    // have to be kept consistent: a file is also "not_folder", and the folder below is also
    // "not_file".
    one.entryCount = 1;
    one.entries.file = true;
    one.entries.not_folder = true;
    ActionContext folder = idle;
    folder.entryCount = 1;
    folder.entries.folder = true;
    folder.entries.not_file = true;
    // A context left at its defaults, with no window. Even "anyOther", which is enabled for the
    // idle window, is off here.
    ActionContext none;
    struct Case {
        const char* action;
        const ActionContext& context;
        bool enabled;
    };
    // The power user preference does not open everything to a busy window: getOther and put are
    // enabled, sendFTPcommands is not. Edit is enabled without any entry because it then offers a
    // new text file, while get needs an entry.
    const Case cases[] = {
        {"sendFTPcommands", idle, true},   {"sendFTPcommands", sftp, false},
        {"sendFTPcommands", busyPower, false}, {"get", idle, false},
        {"get", one, true},                {"getOther", busy, false},
        {"getOther", busyPower, true},     {"put", busyPower, true},
        {"editWith", folder, false},       {"edit", idle, true},
        {"openFolder", folder, true},      {"openFolder", one, false},
        {"stopRemoteOperation", busy, true}, {"stopRemoteOperation", idle, false},
        {"toggleEncryption", idle, false}, {"webview", idle, false},
        {"anyOther", idle, true},          {"anyOther", none, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ActionEnabled(c.action, c.context), c.enabled) << c.action;

    EXPECT_EQ(ActionTitle("deleteSelected", idle), "Delete Items…");
    EXPECT_EQ(ActionTitle("deleteSelected", one), "Delete Item…");
    EXPECT_EQ(ActionTitle("saveShortcut", one), "Save Shortcut…");
    EXPECT_EQ(ActionTitle("saveShortcut", folder), "Save Droplet Shortcut…");
    EXPECT_EQ(ActionTitle("webview", idle), "WebView…");
    ActionContext tls = idle;
    tls.authentication = 4;
    // With both fields set the title offers to disable encryption; the idle context, which sets
    // neither, gets "Enable Encryption".
    tls.dataChannelProtected = true;
    EXPECT_EQ(ActionTitle("toggleEncryption", tls), "Disable Encryption");
    EXPECT_EQ(ActionTitle("toggleEncryption", idle), "Enable Encryption");
}

TEST_F(WindowActionsTest, SendCommandsIsNeverOfferedOnSFTP)
{
    tw->connection_type = 3;
    for (int state : {int(WindowState::IDLE), int(WindowState::IDLE_DISC), int(WindowState::GETTING_LIST)}) {
        // Writing the field directly leaves the buttons stale, so UpdateButtons has to follow
        // before the action is read.
        tw->ludra_state = int16_t(state);
        window->UpdateButtons();
        EXPECT_FALSE(WindowAction("sendFTPcommands")->isEnabled()) << state;
    }
    // The same window with another connection type gets the action back while idle. This shows
    // that the type was what disabled it above, and not some other condition of the test window.
    tw->connection_type = 0;
    tw->ludra_state = WindowState::IDLE;
    window->UpdateButtons();
    EXPECT_TRUE(WindowAction("sendFTPcommands")->isEnabled());
}

TEST_F(WindowActionsTest, SendCommandsAnswersBecomeCommands)
{
    struct Case {
        int kind;
        std::string text;
        std::vector<std::string> calls;
    };
    // Permissions become a umask by taking the octal digits from 777: 777 - 644 = 133 and 777 -
    // 755 = 022. 648 is refused for its digit 8, and 64 for having too few digits. A single line
    // whose first word is LIST, in either case, goes out as command 6; LISTING is another word and
    // goes out as 12. Empty lines between commands are dropped.
    const std::vector<Case> cases = {
        {kSendUploadPermissions, "644", {"name 12 [SITE UMASK 133]"}},
        {kSendUploadPermissions, "0755", {"name 12 [SITE UMASK 022]"}},
        {kSendUploadPermissions, "648", {}},
        {kSendUploadPermissions, "64", {}},
        {kSendSearch, "needle", {"name 13 [needle]"}},
        {kSendOther, "list -al", {"name 6 [list -al]"}},
        {kSendOther, "LIST", {"name 6 [LIST]"}},
        {kSendOther, "LISTING", {"name 12 [LISTING]"}},
        {kSendOther, "NOOP\r\n\nSTAT", {"name 12 [NOOP] [STAT]"}},
        {kSendOther, "NOOP\rSTAT\nSYST", {"name 12 [NOOP] [STAT] [SYST]"}},
        // A line break inside a listing line makes two lines, never one.
        {kSendOther, "LIST\nDELE x", {"name 12 [LIST] [DELE x]"}},
        {kSendOther, "USER a\nUSER b", {"name 12 [USER a] [USER b]"}},
        {kSendOther, std::string(600, 'x'), {}},
        {kSendOther, "", {}},
    };
    for (const Case& c : cases) {
        SendCommandsContinuation(tw, c.kind, c.text);
        // An empty list of calls means that the text was turned down without anything reaching the
        // engine.
        EXPECT_EQ(engine.Take(), c.calls) << c.kind << " " << c.text;
    }
    // A USER line waits for the password.
    SendCommandsContinuation(tw, kSendOther, "USER anonymous");
    EXPECT_THAT(engine.Take(), IsEmpty());
    // The original USER line is handed back with the password, and both go out in one call, so no
    // other command can come between them.
    ResendPassContinuation(tw, "secret", "USER anonymous");
    EXPECT_THAT(engine.Take(), ElementsAre("name 12 [USER anonymous] [PASS secret]"));
    // A refusal to start raises the status for the caller to report.
    engine.nameStatus = -50;
    EXPECT_THROW(SendCommandsContinuation(tw, kSendSearch, "x"), OSError);
}

TEST_F(WindowActionsTest, RecentFoldersMenuIsATreeOfTheStoredFolders)
{
    auto titles = [](QMenu& menu) {
        std::vector<std::string> texts;
        for (QAction* item : menu.actions()) texts.push_back(item->isSeparator() ? "-" : item->text().toStdString());
        return texts;
    };
    QMenu menu;
    menu.addAction("Clear Recent Folders");
    // Recent folders are stored by host and user, not in the window, so entries left from before
    // would show up in this tree.
    ClearRecentFolders(tw->hostname, tw->username);
    AddRecentFolder(tw->hostname, tw->username, "/pub/b");
    AddRecentFolder(tw->hostname, tw->username, "/pub/a");
    // The two numbers say how many items to keep at the start and at the end of the menu: here the
    // Clear item and none, in the Go menu below six and one.
    BuildRecentFoldersMenu(menu, tw, true, false, 1, 0, nullptr);
    // Folder b was added before a, yet a is listed first: the tree is ordered by name and not by
    // time of use. Each level is indented by three more spaces, and "/" and "pub" appear as
    // parents though neither was added.
    EXPECT_THAT(titles(menu), ElementsAre("Clear Recent Folders", "/", "   pub", "      a", "      b", "-"));
    // Item 3 is "a", after the Clear item, "/" and "pub". The title holds just the last part of
    // the path, so the full path, with a slash at its end, is kept in the item's data.
    EXPECT_EQ(menu.actions().at(3)->data().toString(), "/pub/a/");

    // All inside home: home heads the tree.
    ClearRecentFolders(tw->hostname, tw->username);
    AddRecentFolder(tw->hostname, tw->username, "/home/tester/y");
    AddRecentFolder(tw->hostname, tw->username, "/home/tester/x");
    AddRecentFolder(tw->hostname, tw->username, "/home/tester");
    BuildRecentFoldersMenu(menu, tw, true, false, 1, 0, nullptr);
    EXPECT_THAT(titles(menu), ElementsAre("Clear Recent Folders", "tester", "   x", "   y", "-"));

    // The Go menu keeps its first six items and its last.
    QMenu go;
    for (const char* title : {"1", "2", "3", "4", "5", "6", "last"}) go.addAction(title);
    BuildRecentFoldersMenu(go, tw, true, false, 6, 1, nullptr);
    // The second build has to replace the folders of the first one: the menu holds eleven items
    // after either build.
    BuildRecentFoldersMenu(go, tw, true, false, 6, 1, nullptr);
    EXPECT_THAT(titles(go), ElementsAre("1", "2", "3", "4", "5", "6", "tester", "   x", "   y", "-", "last"));

    // A busy window lists no folders.
    Busy();
    window->UpdateRecentFoldersMenu();
    EXPECT_THAT(titles(*window->RecentFoldersMenu()), ElementsAre("Clear Recent Folders"));
    // The store outlives this window, so it is emptied for the tests that follow.
    ClearRecentFolders(tw->hostname, tw->username);
}

TEST_F(WindowActionsTest, PathMenuListsTheFoldersUpToTheHost)
{
    std::strcpy(tw->list_dir, "/pub/mac/old");
    std::strcpy(tw->work_dir, "/pub/mac/old");
    window->UpdatePathMenu();
    QMenu& menu = *window->PathMenu();
    std::vector<std::string> texts;
    for (QAction* item : menu.actions()) texts.push_back(item->text().toStdString());
    ASSERT_THAT(texts, ElementsAre("Enclosing folders", "old", "mac", "pub", "/", "127.0.0.1"));
    // Item 2 is "mac", after the heading and the current folder "old". Its data is the whole path
    // down to that folder, and triggering it sends that path as the cd command.
    EXPECT_EQ(menu.actions().at(2)->data().toString(), "/pub/mac/");
    EXPECT_FALSE(menu.actions().back()->isEnabled());
    menu.actions().at(2)->trigger();
    EXPECT_THAT(engine.Take(), ElementsAre("cd /pub/mac/"));
}

// Maps every item except those named "unmapped..." to https://web.example/;
// records what it is asked.
class FakeWebViewServices : public WebViewServices {
public:
    // The object's lifetime switches the web mapping on and off: it installs itself here and puts
    // null in its place when destroyed. Tests use a block or the end of the test body to choose
    // how long items count as mapped.
    FakeWebViewServices() { InstallWebViewServices(this); }
    ~FakeWebViewServices() override { InstallWebViewServices(nullptr); }
    WebViewMappingPtr FindMapping(const RemoteItemSpecConstPtr&) override { return {}; }
    RemoteItemSpecPtr Translate(const RemoteItemSpecConstPtr& location) override
    {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. "page0.html" passes it and becomes the path "/page0.html" on the web host.
        if (location->GetName().rfind("unmapped", 0) == 0) return {};
        return boost::make_shared<RemoteItemSpec>(IProtocol::HTTPS, "web.example", 443, "", std::nullopt,
                                                  "/" + location->GetName(), nullptr);
    }
    void ShowMappingEditorSheet(QWidget*, const std::string& prompt, const std::string&,
                                const std::optional<std::string>&, const std::optional<std::string>&,
                                WebViewMappingPtr, std::vector<RemoteItemSpecPtr> items) override
    {
        // No sheet is shown; the prompt and the number of items are kept as one string for
        // comparison.
        sheets.push_back(prompt + " with " + std::to_string(items.size()));
    }
    void OpenURL(const std::string& address) override { opened.push_back(address); }
    void Confirm(QWidget*, const std::string& message, std::function<void()> confirmed) override
    {
        questions.push_back(message);
        // The callback runs at once, within the call, and only when the test has chosen to agree.
        // Otherwise the question is recorded and nothing follows.
        if (answerOK) confirmed();
    }
    std::vector<std::string> opened, sheets, questions;
    bool answerOK = false;
};

TEST_F(WindowActionsTest, WebViewOpensAsksOrShowsTheMappingSheet)
{
    FakeWebViewServices web;
    CodedFFnameList many;
    for (int i = 0; i < 10; ++i) many.Append(Entry("page" + std::to_string(i) + ".html"));
    many.Append(Entry("unmapped.html"));
    GetTransferWindowGlue().MergeListingEntries(tw, many);
    auto rows = [&](int count) {
        std::set<int> selected;
        // OpenInWebView is given FindByName's one-based numbers as they are, unlike the zero-based
        // coded indexes that Select and the rename take.
        for (int i = 0; i < count; ++i) selected.insert(tw->file_list->FindByName("page" + std::to_string(i) + ".html", true));
        return selected;
    };
    // Nine items open without a question and ten are asked about first, so the two calls sit on
    // either side of the threshold.
    OpenInWebView(tw, rows(9));
    EXPECT_EQ(web.opened.size(), 9u);
    EXPECT_THAT(web.questions, IsEmpty());
    // The fake only ever adds to its lists, so each count starts from a cleared one.
    web.opened.clear();

    OpenInWebView(tw, rows(10));
    EXPECT_THAT(web.questions, ElementsAre("Are you sure you want to view 10 items in your web browser?"));
    EXPECT_THAT(web.opened, IsEmpty());
    web.answerOK = true;
    OpenInWebView(tw, rows(10));
    EXPECT_EQ(web.opened.size(), 10u);
    web.opened.clear();

    std::set<int> mixed = rows(3);
    mixed.insert(tw->file_list->FindByName("unmapped.html", true));
    // A single item without a mapping is enough to keep the three mapped pages from opening. The
    // sheet gets all four items, not just the unmapped one.
    OpenInWebView(tw, mixed);
    EXPECT_THAT(web.opened, IsEmpty());
    ASSERT_EQ(web.sheets.size(), 1u);
    EXPECT_EQ(web.sheets.front(), "WebView setup for %1% with 4");

    // The scheme decides, whatever its letter case; addresses with other schemes, such as script
    // or local file ones, do not count as web addresses.
    EXPECT_TRUE(IsWebAddress("https://web.example/a"));
    EXPECT_TRUE(IsWebAddress("HTTP://web.example/a"));
    EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
}

// The Remote menu as a click on the menu bar opens it, and the contextual
// menu: an unmapped folder offers one "WebView…", a mapped one "WebView" and
// its alternate "WebView…"; Ctrl+Alt+B works after the menu has closed.
TEST_F(WindowActionsTest, OneWebViewItemPerTitleInTheOpenMenus)
{
    window->resize(900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* remote = window->findChild<QMenu*>("remoteMenu");
    ASSERT_NE(remote, nullptr);
    // A real click opens the menu, so whatever the window does on opening has taken effect before
    // the titles are read. Hidden items are skipped, and the menu is closed again so that the next
    // call starts from the same state.
    const auto shownTitles = [&] {
        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(remote->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return remote->isVisible(); }));
        std::vector<std::string> titles;
        for (QAction* item : remote->actions())
            if (item->isVisible() && item->text().startsWith("WebView")) titles.push_back(item->text().toStdString());
        QTest::keyClick(remote, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !remote->isVisible(); }));
        return titles;
    };
    EXPECT_THAT(shownTitles(), ElementsAre("WebView…"));
    // Qt ignores the shortcut of an invisible action. The item that was hidden to avoid a second
    // "WebView…" in the open menu therefore has to be visible again once the menu is closed.
    EXPECT_TRUE(WindowAction("webviewEdit")->isVisible()) << "its key works once the menu has gone";
    EXPECT_THAT(MenuNames(window->PopulateContextualMenuForRow(RowOf("a.txt"))), ::testing::Contains("webview"));
    {
        FakeWebViewServices web;
        // With the mapping installed the first item loses its ellipsis, so the two titles differ
        // and both can be shown.
        EXPECT_THAT(shownTitles(), ElementsAre("WebView", "WebView…"));
        const std::vector<std::string> names = MenuNames(window->PopulateContextualMenuForRow(RowOf("a.txt")));
        EXPECT_EQ(std::count(names.begin(), names.end(), "webviewEdit"), 1);
    }
}

// The copy items of the contextual menu: an unmapped folder offers one
// "Copy Ludra Address"; a mapped one both kinds, web addresses first.
TEST_F(WindowActionsTest, OneCopyItemPerTitleInTheContextualMenu)
{
    const auto copyTitles = [&] {
        std::vector<std::string> titles;
        for (QAction* item : window->PopulateContextualMenuForRow(RowOf("a.txt"))->actions())
            if (item->text().startsWith("Copy")) titles.push_back(item->text().toStdString());
        return titles;
    };
    EXPECT_THAT(copyTitles(), ElementsAre("Copy Ludra Address"));
    // The same row is asked about again; only the installed services differ, so the added "Copy
    // Web Address" comes from the mapping alone.
    FakeWebViewServices web;
    EXPECT_THAT(copyTitles(), ElementsAre("Copy Web Address", "Copy Ludra Address"));
}

// Keys pressed in the file list and in the filter field, in a shown window.
TEST_F(WindowActionsTest, KeysOfTheFileListAndTheFilterField)
{
    window->show();
    window->activateWindow();
    // Key focus belongs to the active window, so the focus checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* table = window->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    Select({"a.txt", "b.txt"});
    table->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->hasFocus(); }));
    const std::string rows =
        "rows {" + std::to_string(Coded("a.txt") + 1) + "," + std::to_string(Coded("b.txt") + 1) + "}";
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Delete, the keypad's Delete and Ctrl+Backspace have to produce the same call, the one the
    // toolbar's delete makes without modifiers.
    for (const Case& c : {Case{Qt::Key_Delete, Qt::NoModifier}, Case{Qt::Key_Delete, Qt::KeypadModifier},
                          Case{Qt::Key_Backspace, Qt::ControlModifier}}) {
        QTest::keyClick(table, c.key, c.modifiers);
        EXPECT_THAT(engine.Take(), ElementsAre("selection 10 0x0 " + rows)) << c.key << " " << int(c.modifiers);
    }
    {
        // A busy window takes no Delete.
        ScopedPreference<bool> off(PowerUserAsync, false);
        Busy();
        QTest::keyClick(table, Qt::Key_Delete);
        EXPECT_THAT(engine.Take(), IsEmpty());
        // The filter steps below are meant for an idle window, so the busy state must not carry
        // over.
        set_state(tw, WindowState::IDLE);
    }

    // Escape in the filter field: first it clears the text, then it hides the bar.
    QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
    auto* field = window->findChild<QLineEdit*>("searchField");
    auto* bar = window->findChild<QWidget*>("searchPanel");
    ASSERT_TRUE(field != nullptr && bar != nullptr);
    // Ctrl+F was pressed in the table, and the typed text would go there if the focus had not yet
    // moved to the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, "a.t");
    // Of the four entries only a.txt matches "a.t"; clearing the text brings all four rows back.
    EXPECT_EQ(window->Model().rowCount(), 1);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(window->Model().rowCount(), 4);
    // The field is empty by now, so this Escape hides the bar, and the focus has to return to the
    // file list for its keys to work again.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(table->hasFocus());
}

}  // namespace
