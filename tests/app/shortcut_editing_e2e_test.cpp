// Shortcut editing on vsftpd: deleting shortcuts with the remote items they
// name removes exactly those files from the server (also when the default
// list is rewritten and read again while the sheet is up), deleting only
// the shortcuts leaves the server alone; and New Shortcut on a connected
// transfer window proposes its selected item or its folder.
#include "engine/window/transfer_window.h"
#include "peers/vsftpd_server.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/storage_names.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "system/alias.h"
#include "ui/connect_keychain.h"
#include "transfer_window_harness.h"
#include "ui/shortcuts/bookmark_window.h"
#include "ui/shortcuts/change_bookmark.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_editing_commands.h"
#include "ui/shortcuts/shortcut_editor_window_controller.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_actions.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;
using shortcut_fixtures::PlistlibWrite;

namespace {

// StoreList writes this file directly instead of setting preferences through the program, which is
// why it also has to reset the defaults afterwards.
fs::path DomainFile() { return platform::UserDefaultsFolder() / (std::string(kShortcutsDomain) + ".plist"); }

// Clicks the button of that title once the sheet is shown.
void Answer(QMessageBox* sheet, const QString& title)
{
    // A failed assertion in this helper returns only from the helper. The calling test runs on, so
    // its later checks can fail as a consequence.
    ASSERT_NE(sheet, nullptr);
    for (QAbstractButton* button : sheet->buttons())
        if (button->text() == title) {
            button->click();
            return;
        }
    FAIL() << "no button " << title.toStdString();
}

// Runs `check` on the editor once it is up, then presses OK (or Cancel).
void AnswerEditor(std::function<void(ShortcutEditorWindowController&)> check, bool ok = true)
{
    // The callers arm this timer before the call that opens the editor, because that call returns
    // only after the editor has been answered. Polling every 10 ms finds the editor from inside
    // its modal event loop.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, check, ok] {
        auto* editor = qobject_cast<ShortcutEditorWindowController*>(QApplication::activeModalWidget());
        if (editor == nullptr) return;
        // Stopping first keeps a second tick from entering here while the check or the click
        // handles events. Deletion is deferred because this lambda belongs to the timer and is
        // still running.
        timer->stop();
        timer->deleteLater();
        // Runs before the click because the click closes the editor. A check may therefore also
        // type into the fields, and OK then takes the changed text, as the renaming steps do.
        check(*editor);
        QTest::mouseClick(editor->findChild<QPushButton*>(ok ? "okButton" : "cancelButton"), Qt::LeftButton);
    });
    timer->start(10);
}

// The test home has no keyring: passwords the editor stores go nowhere.
class NoKeychain : public ConnectKeychain {
public:
    boost::optional<std::string> FindPassword(const std::string&, const std::string&, uint16_t, uint32_t) override
    {
        // With no password ever found here, text in the editor's password field could not have
        // come from a stored one.
        return boost::none;
    }
    void StorePassword(const std::string&, const std::string&, uint16_t, uint32_t, const std::string&) override {}
    bool DeleteOwnPassword(const std::string&, const std::string&, uint16_t, uint32_t) override { return false; }
};

QString NameIn(ShortcutEditorWindowController& editor)
{
    return editor.findChild<QLineEdit*>("nameTextField")->text();
}

// Each test starts with the server running and a default list of three shortcuts, One, Two and
// Keep, each pointing at its own file in /del/. StoreList replaces the stored list, and
// ReloadDefaultShortcuts brings it into the window; SelectNames then picks rows by name.
class ShortcutEditingE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(server.userRoot() / "del");
        for (const char* name : {"one.txt", "two.txt", "keep.txt"})
            std::ofstream(server.userRoot() / "del" / name) << name << "\n";
        std::ofstream(server.userRoot() / "a.txt") << "alpha\n";
        // The server has to be running before StoreList, since every stored address contains its
        // port and account.
        ASSERT_TRUE(server.start());
        InstallShortcutWindows();
        InstallConnectKeychain(std::make_unique<NoKeychain>());
        DefaultShortcutsFile.Set(Utilities::Alias());
        StoreList({"One", "Two", "Keep"});
        ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
        // Shown rows follow this sort and not the stored order, so a row number is no stored
        // position. The tests go by name, or ask IndexOfBookmark for the position.
        Window().shortcutsTableView()->sortByColumn(0, Qt::AscendingOrder);
    }
    void TearDown() override
    {
        // Windows are closed while the server and the replacement keychain still exist; the
        // fixture's members are destroyed only after TearDown.
        e2e::CloseAllTransferWindows();
        InstallConnectKeychain(nullptr);
    }

    std::string Address(const std::string& path) const
    {
        // Name and password are escaped so that a reserved character such as @ or : in them cannot
        // split the address in the wrong place.
        return "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
               test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
               std::to_string(server.port()) + path;
    }
    // Shortcuts named after their files in /del/, in this stored order.
    void StoreList(const std::vector<std::string>& names)
    {
        // Builds the list as Python literal text. "One" becomes the name One, the ID ID-One and an
        // address ending in /del/one.txt. Names go in unescaped, so they must not contain quotes
        // or backslashes; the comma after the last entry is valid in Python.
        std::string entries;
        for (const std::string& name : names) {
            std::string file = name;
            // The cast matters because tolower is undefined for a negative char other than EOF.
            for (char& c : file) c = char(std::tolower(static_cast<unsigned char>(c)));
            entries += "{'Name': '" + name + "', 'ID': 'ID-" + name + "', 'Remote Item': {'Options': {'Retries': 0}, "
                       "'Location': {'URL': '" + Address("/del/" + file + ".txt") + "'}, 'Info': {}}}, ";
        }
        PlistlibWrite(DomainFile(),
                      "{'Shortcuts v2': {'Preferences': {'Default': False}, 'Shortcuts': {'Name': '', "
                      "'Shortcuts': [" + entries + "]}}}",
                      false);
        // Drops the values already held in memory, so that the next reload takes the list from the
        // file just written.
        platform::UserDefaults::ResetAllForTesting();
    }
    ShortcutListWindowController& Window() { return *GetDefaultShortcutsWindow()->controller; }
    void SelectNames(const std::vector<std::string>& names)
    {
        // Clears the old selection first, since selectItem adds to it. A name that is not shown is
        // skipped silently, and every row with a matching name is selected.
        Window().selectAll(false);
        for (uint32_t row = 0; row < Window().count(); ++row)
            if (std::find(names.begin(), names.end(), Window().itemAtIndex(row)->GetName()) != names.end())
                Window().selectItem(row, true);
    }
    // Looks at the server's own disk, so a stale listing in a window cannot affect the answer.
    bool OnServer(const char* name) const { return fs::exists(server.userRoot() / "del" / name); }

    // Declared before the harness and therefore destroyed after it.
    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
};

TEST_F(ShortcutEditingE2ETest, DeletingWithTheRemoteItemsRemovesExactlyThoseFiles)
{
    Window().show();
    // Only the shortcuts: the server is not touched.
    SelectNames({"Keep"});
    Answer(ShortcutEditingCommands::deleteSelected(Window(), nullptr), "Delete only shortcut");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return Window().count() == 2; }));
    EXPECT_TRUE(OnServer("keep.txt"));

    // Cancel changes nothing.
    SelectNames({"One", "Two"});
    Answer(ShortcutEditingCommands::deleteSelected(Window(), nullptr), "Cancel");
    // Lets work queued by the click run, so that a wrong deletion would show in the count.
    QApplication::processEvents();
    EXPECT_EQ(Window().count(), 2u);

    // The list is rewritten by another program and read again while the
    // sheet is up, in another order and with a shortcut to keep.txt.
    SelectNames({"One", "Two"});
    QMessageBox* sheet = ShortcutEditingCommands::deleteSelected(Window(), nullptr);
    TransferWindowHarness::SaveScreenshot(sheet, "shortcut-delete-remote-items-sheet");
    // Keep is now stored first. Deleting by remembered positions, the first two entries, would hit
    // Keep and Two instead of One and Two.
    StoreList({"Keep", "Two", "One"});
    ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
    // Moves the selection to Keep while the sheet is still open. If the answer used the current
    // selection instead of the shortcuts the sheet was opened for, keep.txt would be removed.
    SelectNames({"Keep"});
    Answer(sheet, "Delete shortcuts and remote items");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !OnServer("one.txt") && !OnServer("two.txt"); }))
        << (TransferWindowHarness::WaitForWindow() ? TransferWindowHarness::Describe(TransferWindowHarness::WaitForWindow())
                                                   : std::string("no window"));
    // Waits for the remaining work to end; checked earlier, keep.txt might still exist only
    // because its deletion had not run yet.
    TransferWindowHarness::WaitForIdle(TransferWindowHarness::WaitForWindow()->Record());
    EXPECT_TRUE(OnServer("keep.txt"));
    EXPECT_EQ(Window().count(), 3u) << "the shown records went with the reload; the reloaded ones stay";

    // The plain sheet, for its picture.
    SelectNames({"Keep"});
    sheet = ShortcutEditingCommands::deleteRows(Window(), nullptr);
    TransferWindowHarness::SaveScreenshot(sheet, "shortcut-delete-sheet");
    Answer(sheet, "Cancel");
    Window().hide();
}

TEST_F(ShortcutEditingE2ETest, NewShortcutOnAConnectedWindowProposesItsItemOrItsFolder)
{
    // A window on /del/, opened from a folder shortcut.
    auto folder = boost::make_shared<ShortcutCollection>(std::string());
    folder->Append(boost::make_shared<Shortcut>(
        "Folder", boost::make_shared<ItemAccessSpec>(RemoteItemSpec::FromURL(Address("/del/"),
                                                                             Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                                             nullptr, {}),
                                                     SessionOptions()),
        "ID-Folder"));
    // A separate list window opens the folder, so its shortcut does not count in the default list
    // checked below.
    ShortcutListWindowController opener;
    opener.populateWithShortcuts(folder);
    opener.selectItem(0, true);
    ShortcutListActions::doubleClick(opener);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    TransferWindow* tw = window->Record();
    ASSERT_TRUE(TransferWindowHarness::WaitFor(
        [&] { return std::string(tw->work_dir).ends_with("/del") && tw->file_list_valid; }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));

    struct Case {
        QStringList selected;
        QString proposed;
    };
    // Exactly one selected item is proposed itself; with none or with two selected, the folder del
    // is proposed.
    for (const Case& c : {Case{{"one.txt"}, "one.txt on 127.0.0.1"}, Case{{}, "del on 127.0.0.1"},
                          Case{{"one.txt", "two.txt"}, "del on 127.0.0.1"}}) {
        SCOPED_TRACE(c.proposed.toStdString());
        TransferWindowHarness::SelectNames(window, c.selected);
        // Taken anew in each round because OK adds a shortcut: 3 becomes 4, then 5, then 6. The
        // last two rounds propose the same name, so finding it in the third proves nothing without
        // the count.
        const uint32_t before = Window().count();
        QString seen;
        QString password;
        AnswerEditor([&](ShortcutEditorWindowController& editor) {
            seen = NameIn(editor);
            password = editor.findChild<QLineEdit*>("passwordTextField")->text();
        });
        PerformWindowAction(*window, "newShortcut", nullptr);
        EXPECT_EQ(seen, c.proposed);
        EXPECT_TRUE(password.isEmpty()) << "the window's password is not shown";
        ASSERT_EQ(Window().count(), before + 1);
        EXPECT_TRUE(Window().find(c.proposed, true));
    }

    // No connected window: an empty editor; cancelled, nothing changes.
    const uint32_t before = Window().count();
    // A value the editor would not show, so that the empty name expected below also proves the
    // check ran.
    QString seen = "not run";
    AnswerEditor([&](ShortcutEditorWindowController& editor) { seen = NameIn(editor); }, false);
    // Position 0 together with true asks for a new shortcut; the renaming calls below pass a
    // position from 1 and false.
    Deprecated::change_bookmark(nullptr, {}, GetDefaultShortcutsWindow(), 0, true);
    EXPECT_EQ(seen, "");
    EXPECT_EQ(Window().count(), before);

    // Renaming the default shortcut moves the preference; another does not.
    DefaultShortcut.Set("One");
    // IndexOfBookmark counts from 0, change_bookmark from 1.
    const uint32_t one = IndexOfBookmark(GetDefaultShortcutsWindow(), Window().find("One", true)) + 1;
    AnswerEditor([](ShortcutEditorWindowController& editor) {
        editor.findChild<QLineEdit*>("nameTextField")->setText("Uno");
    });
    Deprecated::change_bookmark(nullptr, {}, GetDefaultShortcutsWindow(), int32_t(one), false);
    EXPECT_EQ(DefaultShortcut.Get(), "Uno");
    const uint32_t two = IndexOfBookmark(GetDefaultShortcutsWindow(), Window().find("Two", true)) + 1;
    // The preference already says Uno, so renaming Two must leave it alone. Finding Dos afterwards
    // shows that the rename did happen and the preference did not stay merely because nothing
    // changed.
    AnswerEditor([](ShortcutEditorWindowController& editor) {
        editor.findChild<QLineEdit*>("nameTextField")->setText("Dos");
    });
    Deprecated::change_bookmark(nullptr, {}, GetDefaultShortcutsWindow(), int32_t(two), false);
    EXPECT_EQ(DefaultShortcut.Get(), "Uno");
    EXPECT_TRUE(Window().find("Dos", true));
    // Both renames edit existing entries, so the count is still the one taken before the cancelled
    // editor.
    EXPECT_EQ(Window().count(), before);
}

}  // namespace
