// A shortcut list window's editing commands offscreen: cut, copy and paste
// between the default window and a second list window, which address form
// each copy writes, the delete sheets' texts, buttons and answers (also
// with the list reloaded while a sheet is up), duplicate, and new and edit
// through the editor, each saving the default list at once.
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/shortcut_fixtures.h"
#include "shortcuts/storage_names.h"
#include "support/recording_shortcut_action_engine.h"
#include "system/alias.h"
#include "ui/shortcuts/bookmark_window.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_editing_commands.h"
#include "ui/shortcuts/shortcut_editor_window_controller.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_wrapper.h"
#include "../ui_test_support.h"
#include "list_window_user.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace shortcut_fixtures;
using test_support::RecordingShortcutActionEngine;
namespace fs = std::filesystem;
namespace E = ShortcutEditingCommands;

namespace {

// Builds one record as a Python literal, so name and url must not contain an apostrophe. The ID
// comes from the name: Entry("Mirror", ...) gets ID-Mirror, and two entries of one name would
// share an ID. Retries is the number the paste test reads back through GetRetryCount.
std::string Entry(const std::string& name, const std::string& url, int retries = 0)
{
    return "{'Name': '" + name + "', 'ID': 'ID-" + name + "', 'Remote Item': {'Options': {'Retries': " +
           std::to_string(retries) + "}, 'Location': {'URL': '" + url + "'}, 'Info': {}}}";
}

// Rows by name: 0 Archive, 1 Backups, 2 Mirror, 3 Server.
const std::string kEntries = Entry("Mirror", "ftp://anonymous@mirror.example.org/pub/", 2) + ", " +
                             Entry("Archive", "sftp://kim@zeta.example.net/srv/archive/", 3) + ", " +
                             Entry("Server", "ftp://webmaster@alpha.example.com") + ", " +
                             Entry("Backups", "ftps://backup@beta.example.com/nightly/");

fs::path DomainFile() { return platform::UserDefaultsFolder() / (std::string(kShortcutsDomain) + ".plist"); }

// Replaces the whole stored list; entries is a comma-separated run of Entry texts without
// brackets. Only the file and the defaults change here. A window goes on showing its old records
// until ReloadDefaultShortcuts is called, and the tests use that gap to change the list under an
// open sheet or editor.
void StoreUserList(const std::string& entries)
{
    PlistlibWrite(DomainFile(),
                  "{'Shortcuts v2': {'Preferences': {'Default': False}, 'Shortcuts': {'Name': '', 'Shortcuts': [" +
                      entries + "]}}}",
                  false);
    // The file is written around UserDefaults, so the reset has to follow the write for the next
    // reload to start from the new contents.
    platform::UserDefaults::ResetAllForTesting();
}

// The names plistlib finds in the stored default list, in stored order.
std::string StoredNames()
{
    // Reads the file with Python's own plist reader and not with the program's, so a save counts
    // only if it reached the disk in a form others can read. A name held by two records is printed
    // twice.
    const auto result = test_support::RunCommand(
        "/usr/bin/python3 -c 'import plistlib, sys; d = plistlib.load(open(sys.argv[1], \"rb\")); "
        "print(\",\".join(s[\"Name\"] for s in d[\"Shortcuts v2\"][\"Shortcuts\"][\"Shortcuts\"]))' '" +
        DomainFile().string() + "'");
    EXPECT_EQ(result.status, 0);
    // print ends its line with a newline, which is stripped below. An empty list prints the
    // newline alone and so yields "", the value expected after Select All and Delete.
    std::string names = result.output;
    while (!names.empty() && names.back() == '\n') names.pop_back();
    return names;
}

// Names in the order the window shows them, which follows its sorting; StoredNames gives the order
// in the file. After SetUp this is Archive, Backups, Mirror, Server, against Mirror, Archive,
// Server, Backups in the file.
std::vector<std::string> RowNames(const ShortcutListWindowController& window)
{
    std::vector<std::string> names;
    for (uint32_t row = 0; row < window.count(); ++row) names.push_back(window.itemAtIndex(row)->GetName());
    return names;
}

// Answers the editor once it runs: `edit` changes its fields, then OK (or
// Cancel when `ok` is false).
void AnswerEditor(std::function<void(ShortcutEditorWindowController&)> edit, bool ok)
{
    // Call this before the command that opens the editor: the command does not return until the
    // editor closes, so the answer must already be waiting. The timer is on the heap because it
    // outlives this function, and it deletes itself once it has found an editor.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, edit, ok] {
        auto* editor = qobject_cast<ShortcutEditorWindowController*>(QApplication::activeModalWidget());
        // The editor is not up yet, or another modal widget is in front: try again at the next
        // tick.
        if (editor == nullptr) return;
        timer->deleteLater();
        // Stopped before the edit and the click, since either may run events and a second tick
        // would answer again.
        timer->stop();
        // A null edit is allowed and leaves the fields as the editor filled them.
        if (edit) edit(*editor);
        QTest::mouseClick(editor->findChild<QPushButton*>(ok ? "okButton" : "cancelButton"), Qt::LeftButton);
    });
    timer->start(10);
}

// Clicks the sheet's button of that title once the sheet has been shown.
void Answer(QMessageBox* sheet, const QString& title)
{
    // A fatal check in a helper leaves only the helper. The calling test goes on, with the failure
    // recorded.
    ASSERT_NE(sheet, nullptr);
    for (QAbstractButton* button : sheet->buttons())
        if (button->text() == title) {
            button->click();
            // Lets work queued by the click finish, so the caller can look at the list and the
            // file straight away. The sheet is not touched after this.
            ui_test::RunLaterTurns();
            return;
        }
    FAIL() << "no button " << title.toStdString();
}

// The buttons as the sheet shows them, left to right.
QStringList Titles(QMessageBox* sheet)
{
    // QMessageBox::buttons() does not promise the order on screen, so the buttons are sorted by
    // their global x position. The sheet must be shown and laid out for those positions to mean
    // anything.
    QList<QAbstractButton*> buttons = sheet->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList titles;
    for (QAbstractButton* button : buttons) titles << button->text();
    return titles;
}

// Each test gets a new fixture, so `other` and the engine's record start afresh. The default
// window is reached through GetDefaultShortcutsWindow() and not owned here, which is why SetUp
// puts its list and sorting back.
class ShortcutEditingCommandsTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        InstallShortcutWindows();
        DefaultShortcutsFile.Set(Utilities::Alias());
        // Set here because the test of the copied forms changes this preference and ends with it
        // true.
        CopyLudraAddresses.Set(false);
        StoreUserList(kEntries);
        // The list is stored first and read second. If the reading fails, the fatal check keeps
        // the test body from running against an unknown list.
        ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
        // The row numbers in the tests rest on this ascending order by name; one test reverses it.
        Default().shortcutsTableView()->sortByColumn(0, Qt::AscendingOrder);
        other.populateWithShortcuts(boost::make_shared<ShortcutCollection>(std::string()));
    }
    ShortcutListWindowController& Default() { return *GetDefaultShortcutsWindow()->controller; }
    void Select(ShortcutListWindowController& window, const ShortcutRows& rows)
    {
        // selectItem adds to the selection, so the old one is cleared first. Empty rows therefore
        // leave nothing selected.
        window.selectAll(false);
        for (uint32_t row : rows) window.selectItem(row, true);
    }

    ShortcutListWindowController other;
    // Notes the requests for remote items as text. An empty `calls` means that the server was not
    // asked for anything.
    RecordingShortcutActionEngine engine;
};

TEST_F(ShortcutEditingCommandsTest, CopyAndPasteCarryNamesAddressesAndRetriesWithNewIDsAndCutRemovesTheRows)
{
    Select(Default(), {0, 2});
    E::copy(Default(), nullptr);
    E::paste(other);
    ASSERT_EQ(RowNames(other), (std::vector<std::string>{"Archive", "Mirror"}));
    for (uint32_t row : {0u, 1u}) {
        const ShortcutPtr pasted = other.itemAtIndex(row);
        // The second window's rows 0 and 1 came from the default window's rows 0 and 2, Archive
        // and Mirror.
        const ShortcutPtr source = Default().itemAtIndex(row == 0 ? 0 : 2);
        EXPECT_NE(pasted->GetID(), source->GetID());
        EXPECT_TRUE(*pasted->GetConstItemAccessSpec() == *source->GetConstItemAccessSpec()) << pasted->GetName();
    }
    // The comparison above would also pass if both sides had lost the count, so the numbers given
    // to Entry are checked too.
    EXPECT_EQ(other.itemAtIndex(0)->GetConstItemAccessSpec()->GetSessionOptions().GetRetryCount(), 3u);
    EXPECT_EQ(other.itemAtIndex(1)->GetConstItemAccessSpec()->GetSessionOptions().GetRetryCount(), 2u);
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups") << "a copy changes nothing";

    // Cut in the second window, paste into the default one: saved at once.
    Select(other, {1});
    E::cut(other, nullptr);
    EXPECT_EQ(RowNames(other), std::vector<std::string>{"Archive"});
    E::paste(Default());
    // The pasted Mirror goes to the end and the first one stays, so the name is now stored twice.
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups,Mirror");
    // A cut in the default window removes exactly the copied rows, and saves.
    QAction menuItem;
    // Rows carried by the sending action are used in place of the window's selection. The rows are
    // now Archive, Backups, Mirror, Mirror, Server, so 0 and 1 leave Mirror, Server, Mirror in the
    // file.
    menuItem.setData(QVariant::fromValue(ShortcutRows{0, 1}));  // Archive, Backups
    E::cut(Default(), &menuItem);
    // The cast gives null unless the clipboard holds the very object the command put there, which
    // works because the copy was made in this process.
    const auto* clip = qobject_cast<const ShortcutArrayWrapper*>(QGuiApplication::clipboard()->mimeData());
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->shortcuts().size(), 2u);
    EXPECT_EQ(clip->shortcuts()[0].shortcut()->GetName(), "Archive");
    EXPECT_EQ(StoredNames(), "Mirror,Server,Mirror");

    // Nothing selected: the clipboard keeps what it holds.
    Select(Default(), {});
    E::copy(Default(), nullptr);
    // Compares addresses: the same object must still be there, not a new one with equal contents.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData(), clip);
}

TEST_F(ShortcutEditingCommandsTest, EachCopyWritesTheFormThePreferenceSays)
{
    using Command = void (*)(ShortcutListWindowController&, const QObject*);
    // `preference` is the value of CopyLudraAddresses before the command, `web` the form the
    // clipboard should then prefer.
    struct Case {
        const char* name;
        Command command;
        bool preference;
        bool web;
    };
    // A plain copy writes the web form only while the preference is off, the alternative copy does
    // the opposite, and the server form ignores the preference. Cut with the preference on still
    // prefers the web form, unlike copy. It comes last because it removes row 0, which the other
    // cases copy.
    const Case cases[] = {
        {"copy", E::copy, false, true},           {"copy", E::copy, true, false},
        {"alternative", E::copyAlternative, false, false}, {"alternative", E::copyAlternative, true, true},
        {"server form", E::copyLudraAddress, false, false}, {"server form", E::copyLudraAddress, true, false},
        {"cut", E::cut, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.preference ? " with CopyLudraAddresses" : ""));
        CopyLudraAddresses.Set(c.preference);
        Select(Default(), {0});
        c.command(Default(), nullptr);
        const auto* clip = qobject_cast<const ShortcutArrayWrapper*>(QGuiApplication::clipboard()->mimeData());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->preferWebURLs(), c.web);
    }
}

TEST_F(ShortcutEditingCommandsTest, TheDeleteSheetAsksAndRemovesOnlyOnDelete)
{
    Select(Default(), {0});
    // The command returns while the sheet is still open; nothing is removed until a button is
    // clicked.
    QMessageBox* sheet = E::deleteRows(Default(), nullptr);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text(), "Are you sure you want to delete the shortcut \"Archive\"?");
    EXPECT_EQ(sheet->informativeText(), "This action cannot be undone.");
    EXPECT_EQ(Titles(sheet), (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    Answer(sheet, "Cancel");
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups");
    EXPECT_FALSE(Default().isWindowModified());

    // Without a path, deleteSelected asks the same; two rows ask for both.
    Select(Default(), {3});  // Server: no path
    // Server's address ends after the host, so there is no remote item to offer and the sheet has
    // two buttons, not three.
    sheet = E::deleteSelected(Default(), nullptr);
    EXPECT_EQ(Titles(sheet), (QStringList{"Delete", "Cancel"}));
    Answer(sheet, "Cancel");
    Select(Default(), {0, 1});
    sheet = E::deleteRows(Default(), nullptr);
    EXPECT_EQ(sheet->text(), "Are you sure you want to delete the selected shortcuts?");
    // The list is read again while the sheet is up: the answer removes the
    // two it was shown for, not the rows they had.
    StoreUserList(kEntries + ", " + Entry("Aardvark", "ftp://a.example/"));
    // With Aardvark added, rows 0 and 1 are Aardvark and Archive, no longer Archive and Backups.
    // Deleting by row number would take the wrong records.
    ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
    Answer(sheet, "Delete");
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups,Aardvark") << "the shown records are gone: none removed";
    EXPECT_TRUE(engine.calls.empty());

    // Aardvark now sorts first, so Archive and Backups have moved down to rows 1 and 2.
    Select(Default(), {1, 2});  // Archive, Backups
    sheet = E::deleteRows(Default(), nullptr);
    Answer(sheet, "Delete");
    EXPECT_EQ(StoredNames(), "Mirror,Server,Aardvark");
}

TEST_F(ShortcutEditingCommandsTest, TheRemoteItemsSheetOffersThreeAnswersAndDeletesOnlyWhatItWasShownFor)
{
    struct Case {
        ShortcutRows rows;
        QString message;
        QStringList buttons;
    };
    // The second case pairs Archive, which has a path, with Server, which has none: one shortcut
    // with a path is enough for the three answers. Both cases are cancelled, so the row numbers
    // hold throughout.
    const Case cases[] = {
        {{0},
         "Do you want to delete only the shortcut \"Archive\", or also delete the remote item or items it refers to?",
         {"Delete only shortcut", "Cancel", "Delete shortcut and remote items"}},
        {{0, 3},
         "Do you want to delete only the selected shortcuts, or also delete the remote items they refer to?",
         {"Delete only shortcuts", "Cancel", "Delete shortcuts and remote items"}},
    };
    for (const Case& c : cases) {
        Select(Default(), c.rows);
        QMessageBox* sheet = E::deleteSelected(Default(), nullptr);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->text(), c.message);
        EXPECT_EQ(sheet->informativeText(), "This action cannot be undone. If you choose to delete the remote items, "
                                            "files and folders will be permanently deleted from the server.");
        EXPECT_EQ(Titles(sheet), c.buttons);
        Answer(sheet, "Cancel");
    }
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups");
    EXPECT_TRUE(engine.calls.empty());

    // Only the shortcuts: the server is not asked.
    Select(Default(), {1});
    // Row 1 is Backups. Once it is gone Mirror moves up to row 1, which the next selection relies
    // on.
    Answer(E::deleteSelected(Default(), nullptr), "Delete only shortcut");
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server");
    EXPECT_TRUE(engine.calls.empty());

    // With the remote items, the list reloaded and re-sorted meanwhile: the
    // engine gets the two shown, and the list loses those two only.
    Select(Default(), {0, 1});  // Archive, Mirror
    QMessageBox* sheet = E::deleteSelected(Default(), nullptr);
    StoreUserList(Entry("Aardvark", "ftp://a.example/zoo/") + ", " + kEntries);
    ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
    // Selects Aardvark and Server while the sheet for Archive and Mirror is open, so an answer
    // that read the current selection would give the engine the wrong names.
    Select(Default(), {0, 4});
    Answer(sheet, "Delete shortcuts and remote items");
    // One request carries both shortcuts, not one request each.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"shortcuts 10 0x0 Archive,Mirror"});
    EXPECT_EQ(StoredNames(), "Aardvark,Mirror,Archive,Server,Backups") << "the reloaded records are other objects";
}

TEST_F(ShortcutEditingCommandsTest, DuplicateNewAndEditChangeTheListAndSaveIt)
{
    Select(Default(), {0, 2});
    E::duplicate(Default(), nullptr);
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups,Archive,Mirror");
    // Duplicate adds the same object to the list again, whereas paste makes records with new IDs.
    // Two rows can therefore stand for one record.
    EXPECT_EQ(Default().itemAtIndex(0), Default().itemAtIndex(1)) << "the same record, shared";

    // New: cancelled changes nothing; OK appends.
    AnswerEditor(nullptr, false);
    // Returns only when the editor has closed, so its answer is set up on the line before.
    E::newShortcut(Default());
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups,Archive,Mirror");
    AnswerEditor(
        [](ShortcutEditorWindowController& editor) {
            editor.findChild<QLineEdit*>("nameTextField")->setText("Zebra");
            editor.findChild<QLineEdit*>("hostnameTextField")->setText("zebra.example");
        },
        true);
    E::newShortcut(Default());
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups,Archive,Mirror,Zebra");

    // Edit the first of the rows; under a reversed order it is still the
    // shortcut shown in that row that is replaced.
    Default().shortcutsTableView()->sortByColumn(0, Qt::DescendingOrder);
    // Descending, the rows are Zebra, Server, Mirror, Mirror, Backups, Archive, Archive. Row 1 is
    // Server, a name stored only once, so the last check can demand that it is gone from the file.
    const std::vector<std::string> before = RowNames(Default());
    Select(Default(), {1, 4});
    // Taken before the edit, since the new name may move the record to another row.
    const std::string id = Default().itemAtIndex(1)->GetID();
    AnswerEditor([](ShortcutEditorWindowController& editor) {
        editor.findChild<QLineEdit*>("nameTextField")->setText("Renamed");
    }, true);
    E::editShortcut(Default(), nullptr);
    // The edited record keeps its ID, and the count below shows that it replaced the old one and
    // was not added beside it.
    EXPECT_EQ(Default().find("Renamed", true)->GetID(), id);
    EXPECT_EQ(Default().count(), before.size());
    EXPECT_EQ(StoredNames().find(before[1]), std::string::npos) << before[1];
}

// The two rows made by duplicate hold one record, so a removal that stopped at the first match
// would leave a copy behind. The commands are given by mouse and keyboard to cover the way from
// the window to the command as well.
TEST_F(ShortcutEditingCommandsTest, DeletingRowsThatDuplicateMadeRemovesEveryOneOfThem)
{
    namespace U = list_window_user;
    ShortcutListWindowController& window = Default();
    U::BringToFront(window);
    auto* edit = window.findChild<QMenu*>("editMenu");
    auto* remote = window.findChild<QMenu*>("remoteMenu");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(remote, nullptr);
    // Actions are found by object name: "duplicate" looks up "duplicateAction".
    auto item = [&window](const char* name) { return window.findChild<QAction*>(QString(name) + "Action"); };
    struct Case {
        const char* name;
        bool selectAll;              // Ctrl+A, else a click on each copy
        const char* command;         // the key Delete, or the Remote menu's item
        const char* answer;
        const char* remaining;       // stored order
        // Expected requests to the engine. Two rows of one record must name it once: "Archive",
        // not "Archive,Archive".
        std::vector<std::string> remoteItems;  // what the server is told to delete
    };
    const Case cases[] = {
        {"Delete on the two copies", false, "delete", "Delete", "Mirror,Server,Backups", {}},
        {"Select All, then Delete", true, "delete", "Delete", "", {}},
        {"Delete Items, shortcuts only", false, "deleteSelected", "Delete only shortcuts", "Mirror,Server,Backups",
         {}},
        {"Delete Items, with the remote item", false, "deleteSelected", "Delete shortcuts and remote items",
         "Mirror,Server,Backups", {"shortcuts 10 0x0 Archive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreUserList(kEntries);
        ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
        // All the cases share one fixture, so calls left from an earlier case would be counted in
        // this one.
        engine.calls.clear();
        // Archive (row 0) duplicated from the Edit menu: rows 0 and 1 by name.
        U::ClickRow(window, 0);
        U::ChooseFromMenu(*edit, *item("duplicate"), window.mapToGlobal(QPoint(10, 10)));
        // Fatal, because without the second Archive at the end the remaining steps would test
        // nothing about duplicates.
        ASSERT_EQ(StoredNames(), "Mirror,Archive,Server,Backups,Archive");
        if (c.selectAll) {
            QTest::keyClick(window.shortcutsTableView(), Qt::Key_A, Qt::ControlModifier);
        } else {
            U::ClickRow(window, 0);
            // The plain click selects row 0 alone; the click with Ctrl adds row 1 to it.
            U::ClickRow(window, 1, Qt::LeftButton, Qt::ControlModifier);
        }
        if (std::string(c.command) == "delete") {
            QTest::keyClick(window.shortcutsTableView(), Qt::Key_Delete);
        } else {
            U::ChooseFromMenu(*remote, *item(c.command), window.mapToGlobal(QPoint(10, 10)));
        }
        QMessageBox* sheet = U::OpenSheet(window);
        ASSERT_NE(sheet, nullptr);
        U::ClickSheetButton(*sheet, c.answer);
        EXPECT_EQ(StoredNames(), c.remaining);
        // The rows shown, by name.
        std::vector<std::string> shown;
        // Splits the expected names at the commas. For "" the first getline fails and sets eof, so
        // the loop ends with no names, matching an empty window.
        for (std::stringstream names(c.remaining); !names.eof();) {
            std::string name;
            if (std::getline(names, name, ',') && !name.empty()) shown.push_back(name);
        }
        // The window is sorted by name and the file is not: "Mirror,Server,Backups" is expected as
        // Backups, Mirror, Server.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(RowNames(window), shown);
        EXPECT_EQ(engine.calls, c.remoteItems);
    }
    // The window outlives the test, so it is not left showing.
    window.hide();
}

TEST_F(ShortcutEditingCommandsTest, AnEditedShortcutWhoseRecordWentWithAReloadIsAppended)
{
    Select(Default(), {0});
    AnswerEditor([](ShortcutEditorWindowController& editor) {
        editor.findChild<QLineEdit*>("nameTextField")->setText("Archive 2");
        // The list is read again while the editor is up.
        StoreUserList(kEntries);
        // Runs before AnswerEditor clicks OK, so the record being edited has already left the list
        // when the editor's result comes back.
        ReloadDefaultShortcuts(GetDefaultShortcutsWindow());
    }, true);
    E::editShortcut(Default(), nullptr);
    // The reloaded Archive has the same name and ID but is another object, so it stays as it was
    // and the edited record goes to the end.
    EXPECT_EQ(StoredNames(), "Mirror,Archive,Server,Backups,Archive 2") << "no other row is overwritten";
}

}  // namespace
