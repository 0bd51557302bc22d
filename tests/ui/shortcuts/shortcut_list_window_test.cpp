// The shortcut list windows: the default window shows the user's stored
// list by name and sorts by each column without touching the stored order;
// the list operations work on table rows under every order; the 1-based
// functions and the iterator; saving at once; closing hides; a file changed
// by another program is read again, our own saves are not, and edits a
// failed save kept are not replaced without asking; a save into a full file
// system; and its picture.
#include "core/error_alerts.h"
#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/user_action.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/shortcut_fixtures.h"
#include "shortcuts/user_shortcut_list.h"
#include "support/test_home.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "ui/prefs/shortcuts_menu_controller.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_table_model.h"
#include "../ui_test_support.h"
#include "default_shortcuts_fixtures.h"

#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace shortcut_fixtures;
using namespace default_shortcuts_fixtures;
namespace fs = std::filesystem;
using Keys = ShortcutCollectionPreferences;

namespace {

// Drives the default shortcuts window and free-standing list windows through the program's own
// calls, then compares table rows, stored files and alerts with what each step should leave. Tests
// about a shortcuts file write it into a scratch folder, point DefaultShortcutsFile at it, rewrite
// it as another program would and call ReloadDefaultShortcutsIfChanged; their last step sets an
// empty alias again. Failures are caught by a scoped error handler that records them or puts up
// the real alert. kStored names no sort key, so reading a collection with it gives the names in
// the order the collection holds them.
constexpr ShortcutSortOrder kStored{Keys::sortKey_None, false};

TEST_F(DefaultShortcutsWindowTest, ShowsTheStoredListByNameAndSortsByEachColumnLeavingTheStoredOrder)
{
    ShortcutListWindowController& window = DefaultWindow();
    // The [*] is Qt's placeholder for the modified mark; windowTitle() answers it as it was set,
    // whether or not the mark is showing.
    EXPECT_EQ(window.windowTitle(), "Ludra Shortcuts[*]");
    EXPECT_EQ(RowNames(window), (std::vector<std::string>{"Archive", "Backups", "Mirror", "Web site"}));
    QTableView& table = *window.shortcutsTableView();
    EXPECT_EQ(table.model()->data(table.model()->index(1, ShortcutTableModel::kHostColumn)).toString(),
              "beta.example.com");
    EXPECT_EQ(table.model()->data(table.model()->index(0, ShortcutTableModel::kUserColumn)).toString(), "kim");
    EXPECT_EQ(table.model()->data(table.model()->index(3, ShortcutTableModel::kPathColumn)).toString(), "www/") << "paths are shown as stored";

    struct Case {
        int column;
        Keys::ESortKey key;
        std::vector<std::string> ascending;
    };
    // Each row gives the full order expected for one column. Backups has the host
    // beta.example.com, for instance, and comes second by host but first by path. The name column
    // stands last, so switching to it is a real change from another column and not just the order
    // the window opened with.
    const std::vector<Case> cases{
        {ShortcutTableModel::kHostColumn, Keys::sortKey_Host, {"Web site", "Backups", "Mirror", "Archive"}},
        {ShortcutTableModel::kUserColumn, Keys::sortKey_User, {"Mirror", "Backups", "Archive", "Web site"}},
        {ShortcutTableModel::kPathColumn, Keys::sortKey_Path, {"Backups", "Mirror", "Archive", "Web site"}},
        {ShortcutTableModel::kNameColumn, Keys::sortKey_Name, {"Archive", "Backups", "Mirror", "Web site"}},
    };
    QHeaderView& header = *table.horizontalHeader();
    for (const Case& c : cases) {
        // A click on a new column sorts ascending, a second one reverses.
        header.setSortIndicator(c.column, Qt::AscendingOrder);
        EXPECT_EQ(window.sortOrder(), (ShortcutSortOrder{c.key, false}));
        EXPECT_EQ(RowNames(window), c.ascending) << c.column;
        header.setSortIndicator(c.column, Qt::DescendingOrder);
        EXPECT_EQ(window.sortOrder(), (ShortcutSortOrder{c.key, true}));
        // Descending must be the exact mirror of ascending: by host that is Archive, Mirror,
        // Backups, Web site.
        EXPECT_EQ(RowNames(window), std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend())) << c.column;
    }
    // For security only the sort key is checked, not the order of the rows.
    header.setSortIndicator(ShortcutTableModel::kSecurityColumn, Qt::AscendingOrder);
    EXPECT_EQ(window.sortOrder().first, Keys::sortKey_Security);
    // The stored order is untouched by all of it.
    EXPECT_EQ(Names(*window.shortcutsPtr(), kStored),
              (std::vector<std::string>{"Mirror", "Archive", "Web site", "Backups"}));
    // The second argument asks for matching case: "archive" finds Archive without it and finds
    // nothing with it.
    EXPECT_TRUE(window.find("archive", false));
    EXPECT_FALSE(window.find("archive", true));
    EXPECT_FALSE(window.find("Arch", false)) << "whole names only";
}

TEST_F(DefaultShortcutsWindowTest, TheShortcutsMenuFollowsTheWindowsOrder)
{
    QMenu menu;
    menu.addAction("Show Shortcuts");
    auto controller = ShortcutsMenuController::controllerWithMenu(menu, nullptr, 1, true, {});
    const auto titles = [&] {
        // The signal is sent by hand in place of opening the menu, since the controller brings the
        // entries up to date when the menu is about to show.
        emit menu.aboutToShow();
        QStringList shown;
        // Shortcuts start at index 2: index 0 is the Show Shortcuts action added above, and one
        // more entry that is not a shortcut comes before them.
        for (int index = 2; index < menu.actions().size(); ++index) shown << menu.actions()[index]->text();
        return shown;
    };
    EXPECT_EQ(titles(), (QStringList{"Archive", "Backups", "Mirror", "Web site"}));
    // Sorting the table is all that happens between the two readings, so the new menu order can
    // only come from the window's order.
    DefaultWindow().shortcutsTableView()->sortByColumn(ShortcutTableModel::kHostColumn, Qt::AscendingOrder);
    EXPECT_EQ(titles(), (QStringList{"Web site", "Backups", "Mirror", "Archive"}));
}

TEST_F(DefaultShortcutsWindowTest, AddBookmarkSavesAtOnceAndAnswersTheRowThatGetBookmarkCountsFromOne)
{
    BookmarkWindow* handle = GetDefaultShortcutsWindow();
    const ShortcutPtr added = Make("Cache", "ftp://cache.example.org/");
    // Under the name order the new shortcut shows third, stored last.
    EXPECT_EQ(AddBookmark(added, handle), 2u);
    EXPECT_EQ(GetBookmark(3, handle), added);
    // With five shortcuts the valid numbers are 1 to 5; 0 and 6 are the nearest ones outside and
    // must answer an empty pointer.
    EXPECT_FALSE(GetBookmark(0, handle));
    EXPECT_FALSE(GetBookmark(6, handle));
    EXPECT_EQ(GetBookmark(1, handle)->GetName(), "Archive");
    EXPECT_FALSE(DefaultWindow().isWindowModified());
    // The stored preferences are read back from disk, because a cleared modified mark alone would
    // not prove that the shortcut was written.
    EXPECT_NE(PlistlibReading(DomainFile(), "Shortcuts v2").find("\"Name\": \"Cache\""), std::string::npos);
    // A second shortcut with the same name and address is still a different object, so it is not
    // found.
    EXPECT_EQ(BookmarkWindow::IndexOf(handle, Make("Cache", "ftp://cache.example.org/")), ShortcutCollection::kNoIndex)
        << "by identity";
    // Five shortcuts are already stored, at positions 0 to 4, so the new one gets 5.
    EXPECT_EQ(DefaultWindow().insert(Make("Zulu", "ftp://z.example.org/")), 5u) << "the stored position";
}

TEST_F(DefaultShortcutsWindowTest, ClosingHidesTheWindowAndShowBringsItBackUnchanged)
{
    ShortcutListWindowController& window = DefaultWindow();
    ShortcutWindows().ShowDefaultShortcutsWindow();
    EXPECT_TRUE(ShortcutWindows().DefaultShortcutsWindowOnScreen());
    // The pointer is kept to show that closing and showing again leaves the same collection in the
    // window, not an equal one that was read anew.
    const ShortcutCollectionPtr list = window.shortcutsPtr();
    EXPECT_TRUE(window.close()) << "the close is taken: a quit closes every window first";
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(ShortcutWindows().DefaultShortcutsWindowOnScreen());
    ShortcutWindows().ShowDefaultShortcutsWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.shortcutsPtr(), list);
    EXPECT_EQ(window.count(), 4u);
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Only push buttons and item views are held to the rule that a control has an object name
        // and an accessible name; other child widgets are passed over.
        if (qobject_cast<QPushButton*>(control) == nullptr && qobject_cast<QAbstractItemView*>(control) == nullptr)
            continue;
        EXPECT_FALSE(control->objectName().isEmpty());
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    window.hide();
}

TEST_F(DefaultShortcutsWindowTest, AFileChangedOutsideIsReadAgainButNotAfterOurOwnSave)
{
    const fs::path file = test_support::MakeScratchFolder("list") / "Team shortcuts";
    PlistlibWrite(file, List(Entry("First", "ftp://one.example.org/")), true);
    DefaultShortcutsFile.Set(Utilities::Alias(Utilities::FileRef(file.string(), false)));
    ASSERT_EQ(ShortcutWindows().ReloadDefaultShortcuts(), 0);
    ShortcutListWindowController& window = DefaultWindow();
    EXPECT_EQ(RowNames(window), std::vector<std::string>{"First"});

    // Our own save: the list in memory stays the one shown.
    AddBookmark(Make("Second", "ftp://two.example.org/"), GetDefaultShortcutsWindow());
    // Equal contents would not tell a list left alone from one that was read again, so the test
    // compares the pointer from before and after the check for changes.
    const ShortcutCollectionPtr afterSave = window.shortcutsPtr();
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    EXPECT_EQ(window.shortcutsPtr(), afterSave);
    EXPECT_NE(PlistlibReading(file, "").find("\"Second\""), std::string::npos);

    // Another program's rewrite, within the same second as our save.
    PlistlibWrite(file, List(Entry("Third", "ftp://three.example.org/")), true);
    // Because both writes can fall within one second, a check that compared only whole seconds of
    // the modification time would miss this change.
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    EXPECT_EQ(RowNames(window), std::vector<std::string>{"Third"});
    DefaultShortcutsFile.Set(Utilities::Alias());
}

TEST_F(DefaultShortcutsWindowTest, AnUnreadableFileIsReportedOncePerChangeLeftAsItIsAndTheStoredListShown)
{
    const fs::path file = test_support::MakeScratchFolder("garbage") / "Broken shortcuts";
    // The length is passed explicitly because the text has a zero byte in it, where a string made
    // from the bare literal would end.
    const std::string garbage("\x01\xffnot a list\x00\x7f", 15);
    test_support::WriteFile(file, garbage);
    DefaultShortcutsFile.Set(Utilities::Alias(Utilities::FileRef(file.string(), false)));
    // What the alert would show: the texts of each report about the file
    // (a save to the stored list may fail here for want of a keyring).
    std::vector<ErrorDescription> reports;
    // The exception is described inside the handler, while it is still the current one. Reports
    // that do not name this file are dropped, so the counts below are about the file alone.
    const ScopedErrorHandler recording(ErrorHandler([&] {
        const ErrorDescription report = DescribeCurrentException();
        if (report.message.find(file.string()) != std::string::npos) reports.push_back(report);
    }));
    // The call answers 0 although the file cannot be read: the failure reaches the error handler,
    // and the window falls back to the stored list.
    EXPECT_EQ(ShortcutWindows().ReloadDefaultShortcuts(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "The default shortcuts file \u201c" + file.string() +
                                      "\u201d could not be read because it is not a shortcut list file (its contents "
                                      "are not a property list).");
    EXPECT_EQ(reports[0].explanation.value_or("").find("error"), std::string::npos) << *reports[0].explanation;
    EXPECT_NE(reports[0].explanation.value_or("").find("Replace it with a shortcut list file, or remove it"), std::string::npos)
        << *reports[0].explanation;
    EXPECT_EQ(RowNames(DefaultWindow()), (std::vector<std::string>{"Archive", "Backups", "Mirror", "Web site"}));

    // Activations, also after a change saved to the stored list, never
    // bring it back: the file is as it was reported.
    for (int activation = 0; activation < 3; ++activation) ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    AddBookmark(Make("Cache", "ftp://cache.example.org/"), GetDefaultShortcutsWindow());
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(test_support::ReadFile(file), garbage) << "a change is saved to the stored list, never over the file";
    EXPECT_NE(PlistlibReading(DomainFile(), "Shortcuts v2").find("\"Name\": \"Cache\""), std::string::npos);

    // Each change of the file is reported once, with what is wrong now.
    PlistlibWrite(file, "[1, 2, 3]", true);
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].message.find("because it is a property list, but holds no list of shortcuts."),
              std::string::npos)
        << reports[1].message;
    // Mended: read, and nothing reported.
    PlistlibWrite(file, List(Entry("Mended", "ftp://mended.example.org/")), true);
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    EXPECT_EQ(reports.size(), 2u);
    // Once the file can be read, its list takes the place of the stored one that was shown
    // meanwhile.
    EXPECT_EQ(RowNames(DefaultWindow()), std::vector<std::string>{"Mended"});
    DefaultShortcutsFile.Set(Utilities::Alias());
}

TEST_F(DefaultShortcutsWindowTest, MinimisedCountsAsOnScreenForTheNextLaunch)
{
    ShortcutListWindowController& window = DefaultWindow();
    window.showMinimized();
    // A minimised window counts as miniaturized and not as visible, yet still as on screen. Only
    // hiding it, below, takes it off screen.
    EXPECT_TRUE(IsDefaultShortcutsWindowMiniaturized());
    EXPECT_FALSE(IsDefaultShortcutsWindowVisible());
    EXPECT_TRUE(ShortcutWindows().DefaultShortcutsWindowOnScreen());
    window.hide();
    EXPECT_FALSE(ShortcutWindows().DefaultShortcutsWindowOnScreen());
    // Hiding does not clear the minimised state, so it is reset here; otherwise the next show
    // would bring the window up minimised.
    window.setWindowState(Qt::WindowNoState);
}

TEST_F(DefaultShortcutsWindowTest, AnOutsideChangeOfAnEditedListAsksBeforeReplacingIt)
{
    const fs::path file = UseDefaultFileIn(test_support::MakeScratchFolder("edited"),
                                           Entry("First", "ftp://one.example.org/"));
    ShortcutListWindowController& window = DefaultWindow();
    // What a failed save leaves: an edit only on screen.
    window.appendShortcut(Make("Unsaved", "ftp://unsaved.example.org/"));
    // The mark is set by hand to stand for a save that failed. It is what separates this case from
    // an unedited list, which an outside change replaces without a question.
    window.setWindowModified(true);

    PlistlibWrite(file, List(Entry("Outside", "ftp://outside.example.org/")), true);
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    QMessageBox* question = OpenQuestion(window);
    ASSERT_NE(question, nullptr) << "never replaced silently";
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(window.isVisible()) << "the question is asked on the window it is about";
    // A second check while the question is open must neither add another message box nor touch the
    // rows.
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    EXPECT_EQ(window.findChildren<QMessageBox*>().size(), 1) << "asked once while it is open";
    EXPECT_EQ(RowNames(window), (std::vector<std::string>{"First", "Unsaved"}));

    Answer(*question, "Keep My Changes");
    EXPECT_EQ(RowNames(window), (std::vector<std::string>{"First", "Unsaved"}));
    // Keeping the changes does not save them, so the window stays marked as modified.
    EXPECT_TRUE(window.isWindowModified());
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    EXPECT_EQ(OpenQuestion(window), nullptr) << "the version kept over is not asked about again";

    // The answer covered only the version of the file it was given for. Another rewrite is a new
    // change and is asked about again.
    PlistlibWrite(file, List(Entry("Newer", "ftp://newer.example.org/")), true);
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    question = OpenQuestion(window);
    ASSERT_NE(question, nullptr);
    Answer(*question, "Read the File");
    EXPECT_EQ(RowNames(window), std::vector<std::string>{"Newer"});
    // The rows now match the file, so the modified mark goes together with the discarded edit.
    EXPECT_FALSE(window.isWindowModified());
    window.hide();
    DefaultShortcutsFile.Set(Utilities::Alias());
}

TEST_F(DefaultShortcutsWindowTest, ASaveIntoAFullFileSystemAlertsOnceKeepsTheEditsAndTriesAgainAtTheNextChange)
{
    const fs::path folder = test_support::MakeScratchFolder("full");
    const ScopedSmallFileSystem small(folder);
    // Mounting can be refused where the test runs. The test is then skipped, since without a small
    // file system the save would not run out of room.
    if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << small.error();
    const fs::path file = UseDefaultFileIn(folder, Entry("First", "ftp://one.example.org/"));
    const std::string before = test_support::ReadFile(file);
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        // A directory iterator gives no fixed order, so the names are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken before the filler is written, so that it can be compared with the listing made after
    // the filler is removed. A temporary file left by the failed or the later save would show up
    // as an extra name.
    const std::vector<std::string> listedBefore = listing();
    FillUp(folder / "filler");

    std::vector<std::string> reports;
    // The description is read inside the handler, where it still belongs to the action that
    // failed.
    const ScopedErrorHandler recording(ErrorHandler([&] { reports.push_back(CurrentUserActionDescription()); }));
    BookmarkWindow* handle = GetDefaultShortcutsWindow();
    ShortcutListWindowController& window = DefaultWindow();
    AddBookmark(Make("Second", "ftp://two.example.org/"), handle);
    ASSERT_EQ(reports.size(), 1u) << "one alert for the change";
    EXPECT_EQ(reports[0], "Ludra Shortcuts could not be saved");
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(RowNames(window), (std::vector<std::string>{"First", "Second"})) << "the edit stays on screen";
    EXPECT_EQ(test_support::ReadFile(file), before) << "the stored file is whole and unchanged";
    // The failed save left the file as it was, so a check for changes has nothing to read and must
    // not drop the unsaved edit.
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    EXPECT_EQ(RowNames(window), (std::vector<std::string>{"First", "Second"})) << "our failed save is no outside change";

    // With room again, the next change stores both edits.
    fs::remove(folder / "filler");
    // Only Third is added here, yet Second must reach the file too: a save writes the whole list,
    // including what the failed one could not store.
    AddBookmark(Make("Third", "ftp://three.example.org/"), handle);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_FALSE(window.isWindowModified());
    const std::string stored = PlistlibReading(file, "");
    EXPECT_NE(stored.find("\"Second\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"Third\""), std::string::npos) << stored;
    EXPECT_EQ(listing(), listedBefore) << "no temporary file is left";
    DefaultShortcutsFile.Set(Utilities::Alias());
}

class ShortcutListWindowTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    // The digits give each shortcut's place by user, host and path: Delta, with u4, h2 and p6, is
    // fourth by user, second by host and sixth by path. The stored order differs from all of
    // these, so a row mistaken for a stored position picks the wrong shortcut.
    static ShortcutCollectionPtr SixShortcuts()
    {
        auto list = boost::make_shared<ShortcutCollection>("six");
        list->Append(Make("Delta", "sftp://u4@h2.example.org/p6"));
        list->Append(Make("alpha", "ftp://u1@h5.example.org/p3"));
        list->Append(Make("Foxtrot", "ftps://u6@h1.example.org/p1"));
        list->Append(Make("Charlie", "ftp://u2@h6.example.org/p2"));
        list->Append(Make("echo", "sftp://u5@h3.example.org/p5"));
        list->Append(Make("Bravo", "ftp://u3@h4.example.org/p4"));
        return list;
    }
};

TEST_F(ShortcutListWindowTest, DeletingRowsOneThreeAndFourRemovesThoseShortcutsUnderEveryOrder)
{
    for (const Keys::ESortKey key : {Keys::sortKey_None, Keys::sortKey_Name, Keys::sortKey_Host, Keys::sortKey_Security,
                                     Keys::sortKey_User, Keys::sortKey_Path})
        for (const bool reversed : {false, true}) {
            ShortcutListWindowController window;
            window.populateWithShortcuts(SixShortcuts());
            window.setSortOrder({key, reversed});
            const std::vector<std::string> before = RowNames(window);
            // Rows are counted from zero, so deleting 1, 3 and 4 out of 0 to 5 leaves 0, 2 and 5.
            const std::vector<std::string> kept{before[0], before[2], before[5]};
            // An iterator made before the deletion keeps what it saw.
            BookmarkWindowIterator iterator(window.bw(), ShortcutRows{1});
            // The rows are given out of order, and all of them mean rows as shown before the call.
            // Removing them one by one from the top would go wrong: once row 1 is gone, the old
            // row 3 has become row 2.
            window.deleteItems({4, 1, 3});
            EXPECT_EQ(RowNames(window), kept) << key << reversed;
            const ShortcutPtr deleted = iterator.Next();
            ASSERT_TRUE(deleted);
            EXPECT_EQ(deleted->GetName(), before[1]);
            // The iterator was made for one row only, so it ends after that shortcut.
            EXPECT_FALSE(iterator.Next());
            // The pointer keeps the shortcut alive after its deletion, but the window no longer
            // has a row for it and answers -1.
            EXPECT_EQ(window.indexOf(deleted), -1);
        }
}

TEST_F(ShortcutListWindowTest, ShortcutsComeInTheShownOrderAndSelectionHelpersWorkOnRows)
{
    ShortcutListWindowController window;
    window.populateWithShortcuts(SixShortcuts());
    window.setSortOrder({Keys::sortKey_Host, true});
    // Reading the result with kStored adds no sorting of its own, so this checks the order that
    // shortcuts() itself gives: hosts from h6 down to h1.
    EXPECT_EQ(Names(window.shortcuts(false), kStored),
              (std::vector<std::string>{"Charlie", "alpha", "Bravo", "echo", "Delta", "Foxtrot"}));
    EXPECT_FALSE(window.isSelection());
    window.selectItem(4, true);
    window.selectItem(1, true);
    // Row 4 was selected before row 1, but the rows come back from the top down. The first
    // shortcut of the selection is therefore alpha, in row 1.
    EXPECT_EQ(window.selectedRows(), (ShortcutRows{1, 4}));
    EXPECT_EQ(Names(window.shortcuts(true), kStored), (std::vector<std::string>{"alpha", "Delta"}));
    EXPECT_EQ(window.firstShortcutFromSelection(window.selectedRows())->GetName(), "alpha");
    window.selectItem(1, false);
    EXPECT_FALSE(window.isItemSelected(1));
    EXPECT_TRUE(window.isItemSelected(4));
    window.selectAll(true);
    EXPECT_EQ(window.selectedRows().size(), 6u);
    window.selectAll(false);
    EXPECT_FALSE(window.isSelection());
    // Type-select looks at names only, wherever the current cell is.
    QTableView& table = *window.shortcutsTableView();
    table.setCurrentIndex(table.model()->index(0, ShortcutTableModel::kHostColumn));
    // Foxtrot in row 5 has the host h1.example.org, so a search that looked at the current column
    // would move there.
    table.keyboardSearch("h1");
    EXPECT_EQ(table.currentIndex().row(), 0) << "hosts are never matched";
    // Qt joins keys typed in quick succession into one search text. Without this reset the next
    // search would look for "h1Brav" and find nothing.
    table.keyboardSearch(QString());  // a new search
    table.keyboardSearch("Brav");
    EXPECT_EQ(table.currentIndex().row(), 2);
    EXPECT_EQ(table.currentIndex().column(), ShortcutTableModel::kNameColumn);
}

// Each alert the program puts up, answered with OK: its texts kept, and
// the first one photographed.
struct AnsweredAlerts {
    // One entry for each alert answered: its message, a line break, then its informative text.
    std::vector<QString> texts;
    fs::path picture;
};

// Polls for a visible modal message box and clicks its OK button. An alert that runs its own event
// loop holds up the test code, so the answer has to come from a timer firing inside that loop. The
// timer belongs to owner and stops when owner is destroyed; the record is shared between the
// caller and the timer's connection, so it lasts as long as either needs it.
std::shared_ptr<AnsweredAlerts> AnswerEveryAlert(QObject& owner, const fs::path& picture)
{
    auto answered = std::make_shared<AnsweredAlerts>();
    answered->picture = picture;
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, [answered] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        answered->texts.push_back(box->text() + "\n" + box->informativeText());
        // The text has just been added, so a size of 1 means this is the first alert; later ones
        // do not overwrite the picture.
        if (answered->texts.size() == 1) box->grab().save(QString::fromStdString(answered->picture.string()), "PNG");
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "OK") QTest::mouseClick(button, Qt::LeftButton);
    });
    timer->start(20);
    return answered;
}

TEST_F(DefaultShortcutsWindowTest, AnUnreadableFileAlertsOnceOnScreen)
{
    QObject owner;
    const fs::path picture = test_support::ScreenshotFolder() / "default-shortcuts-unreadable-alert.png";
    const std::shared_ptr<AnsweredAlerts> alerts = AnswerEveryAlert(owner, picture);
    // Reports go through ReportCurrentException here, so a real message box appears for the timer
    // to answer, where the other tests only record the failure.
    const ScopedErrorHandler alerting(ErrorHandler([] { ReportCurrentException(); }));
    ShortcutListWindowController& window = DefaultWindow();
    ShortcutWindows().ShowDefaultShortcutsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const fs::path file = test_support::MakeScratchFolder("alert") / "Team shortcuts";
    test_support::WriteFile(file, "not a list");
    DefaultShortcutsFile.Set(Utilities::Alias(Utilities::FileRef(file.string(), false)));
    // The program becomes active again after each OK.
    for (int activation = 0; activation < 4; ++activation) {
        ShortcutWindows().ReloadDefaultShortcutsIfChanged();
        // Events are processed after each check, so that an alert put off until later would also
        // appear and be counted.
        QApplication::processEvents();
    }
    // Four activations with the file unchanged must give one alert, not four.
    ASSERT_EQ(alerts->texts.size(), 1u);
    EXPECT_TRUE(alerts->texts[0].startsWith(QString::fromStdString("The default shortcuts file \u201c" +
                                                                   file.string() + "\u201d could not be read")))
        << alerts->texts[0].toStdString();
    EXPECT_FALSE(alerts->texts[0].contains("Mac OS error")) << alerts->texts[0].toStdString();
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_EQ(RowNames(window), (std::vector<std::string>{"Archive", "Backups", "Mirror", "Web site"}));
    window.hide();
    DefaultShortcutsFile.Set(Utilities::Alias());
}

TEST_F(DefaultShortcutsWindowTest, OnScreen)
{
    ShortcutListWindowController& window = DefaultWindow();
    ShortcutWindows().ShowDefaultShortcutsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A row is selected so that the picture shows the highlight as well.
    window.selectItem(1, true);
    const QPixmap picture = window.grab();
    // An empty picture ends the test here, before anything is saved under the screenshot's name.
    ASSERT_FALSE(picture.isNull());
    const fs::path file = test_support::ScreenshotFolder() / "shortcuts-window.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
    window.hide();
}

}  // namespace
