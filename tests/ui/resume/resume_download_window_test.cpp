// The Resume Download window over stored resume records: what its rows
// show, which rows can be selected, hiding records (judged from the stored
// preferences by Python's plistlib), and the answers to an opened partial
// file.
#include "transfer_windows_for_tests.h"

#include "core/domain_error.h"
#include "core/error_handler.h"
#include "core/finder_info.h"
#include "platform/user_defaults.h"
#include "support/test_home.h"
#include "system/number_text.h"
#include "transfer/downloader.h"
#include "transfer/resume_records.h"
#include "ui/resume/resume_download_rows.h"
#include "ui/resume/resume_download_table_model.h"
#include "ui/resume/resume_download_window.h"
#include "ui/resume/resume_download_window_controller.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct StoredRecord {
    std::string name;
    int64_t received = 0;
    int64_t total = 0;
    bool hidden = false;
};

class ResumeDownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resume_test::EnsureTransferWindows();
        InstallResumeDownloadWindow();
        mFolder = test_support::MakeScratchFolder("partials");
        Store({});
    }
    // The next case finds the window closed, whatever step this one ended
    // at, with no transfer window and no record.
    void TearDown() override
    {
        Window().hide();
        resume_test::CloseAllTransferWindows();
        Store({});
    }

    static platform::UserDefaults& Defaults() { return platform::UserDefaults::Domain(platform::kApplicationDomain); }
    static ResumeDownloadWindowController& Window()
    {
        return ResumeDownloadWindowController::sharedResumeDownloadWindowController();
    }

    fs::path PartialFile(const std::string& name) const { return mFolder / name; }

    // A partial download file for each record, the records stored as a
    // download stores them, then loaded as at start-up.
    void Store(const std::vector<StoredRecord>& records)
    {
        Defaults().removeValue(kResumeDownloadRecordsKey);
        Defaults().synchronize();
        for (const StoredRecord& stored : records) {
            const fs::path file = PartialFile(stored.name);
            test_support::WriteFile(file, std::string(size_t(stored.received), 'x'));
            FinderInfoBytes info{};
            for (int at = 0; at < 4; ++at) {
                info[at] = uint8_t(kPartialFileType >> (24 - 8 * at));
                info[4 + at] = uint8_t(kPartialFileCreator >> (24 - 8 * at));
            }
            ASSERT_EQ(SetFileFinderInfo(file, info), 0);
            RestartInfo record;
            record.url = "ftp://127.0.0.1/pub/" + stored.name + '\0';
            record.partial_file = Utilities::FileRef(file.string(), false);
            record.data_fork_length = stored.received;
            record.bytes_received = stored.received;
            record.total_size = stored.total;
            record.hidden = stored.hidden ? 1 : 0;
            std::string bytes;
            ASSERT_EQ(WriteRestartInfo(record, bytes), 0);
            int16_t key = 0;
            ASSERT_EQ(AddResumeDownloadRecord(bytes, 0, key), 0);
        }
        LoadResumeRecords();
        ReloadResumeDownloadWindow();
    }

    // Opens the window as the menu item does and waits until it is the
    // active window, so its keys work as they do for a user. The offscreen
    // platform keeps a hidden window as the system's focus window, so
    // showing it again brings no activation (where a window system would
    // send one): then the window is activated here.
    static void ShowActiveWindow()
    {
        ShowResumeDownloadWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
        if (QApplication::activeWindow() != &Window()) QApplication::setActiveWindow(&Window());
        ASSERT_EQ(QApplication::activeWindow(), &Window());
    }

    static QModelIndex Index(int row, int column) { return Window().model()->index(row, column); }
    static QString Cell(int row, int column) { return Index(row, column).data().toString(); }

    // The row that shows the name; -1 when none does.
    static int RowNamed(const std::string& name)
    {
        for (int row = 0; row < Window().model()->rowCount(); ++row)
            if (Cell(row, ResumeDownloadTableModel::NameColumn).toStdString() == name) return row;
        return -1;
    }

    static void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView* table = Window().tableView();
        const QRect cell = table->visualRect(Index(row, ResumeDownloadTableModel::NameColumn));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    fs::path mFolder;
};

TEST_F(ResumeDownloadWindowTest, RowsShowTheNameWhatRemainsAndTheTotal)
{
    Store({{"third.bin", 333, 1000}, {"unknown.bin", 500, 0}, {"over.bin", 1500, 1000}, {"hidden.bin", 10, 100, true}});
    struct Case {
        const char* name;
        std::string remaining;
        std::string total;
    };
    const Case cases[] = {
        {"third.bin", shortFriendlyByteCount(667) + " (66%)", shortFriendlyByteCount(1000)},
        {"unknown.bin", "Unknown", "Unknown"},
        // More arrived than the server announced: nothing remains.
        {"over.bin", shortFriendlyByteCount(0) + " (0%)", shortFriendlyByteCount(1000)},
    };
    EXPECT_EQ(Window().model()->rowCount(), 3) << "the hidden record has no row";
    EXPECT_EQ(RowNamed("hidden.bin"), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = RowNamed(c.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(row, ResumeDownloadTableModel::RemainingColumn).toStdString(), c.remaining);
        EXPECT_EQ(Cell(row, ResumeDownloadTableModel::TotalColumn).toStdString(), c.total);
    }
    EXPECT_EQ(RemainingPercentage(1, 3), 33);
    EXPECT_EQ(RemainingPercentage(999, 1000), 99) << "truncated, not rounded";
}

TEST_F(ResumeDownloadWindowTest, RowsInUseCannotBeSelectedAndResumeFollowsTheSelection)
{
    Store({{"busy.bin", 100, 1000}, {"free.bin", 100, 1000}});
    const int busy = RowNamed("busy.bin"), free = RowNamed("free.bin");
    ASSERT_GE(busy, 0);
    ASSERT_GE(free, 0);
    VisibleResumeRecord(busy)->in_use = 1;
    ReloadResumeDownloadWindow();
    EXPECT_FALSE(Window().model()->flags(Index(busy, 0)) & Qt::ItemIsSelectable);
    EXPECT_EQ(Index(busy, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QApplication::palette().color(QPalette::PlaceholderText));
    EXPECT_FALSE(Window().resumeButton()->isEnabled());

    Window().show();
    Click(busy);
    EXPECT_FALSE(Window().tableView()->selectionModel()->hasSelection());
    EXPECT_FALSE(Window().resumeButton()->isEnabled());
    Click(free);
    EXPECT_TRUE(Window().tableView()->selectionModel()->isRowSelected(free, {}));
    EXPECT_TRUE(Window().resumeButton()->isEnabled());
    // A reload keeps the selection, and a row taken by a download leaves it.
    ReloadResumeDownloadWindow();
    EXPECT_TRUE(Window().resumeButton()->isEnabled());
    VisibleResumeRecord(free)->in_use = 1;
    ReloadResumeDownloadWindow();
    EXPECT_FALSE(Window().resumeButton()->isEnabled());
}

// The window opens with its first free row selected, so one interrupted
// download is resumed by opening the window and pressing Return.
TEST_F(ResumeDownloadWindowTest, TheFirstFreeRowIsSelectedAndReturnResumesIt)
{
    Store({{"busy.bin", 100, 1000}, {"only.bin", 100, 1000}});
    const int busy = RowNamed("busy.bin"), only = RowNamed("only.bin");
    ASSERT_GE(busy, 0);
    ASSERT_GE(only, 0);
    VisibleResumeRecord(busy)->in_use = 1;
    ReloadResumeDownloadWindow();
    ASSERT_NO_FATAL_FAILURE(ShowActiveWindow());
    EXPECT_TRUE(Window().tableView()->selectionModel()->isRowSelected(only, {}));
    EXPECT_FALSE(Window().tableView()->selectionModel()->isRowSelected(busy, {}));
    EXPECT_TRUE(Window().resumeButton()->isEnabled());

    // Return goes to the list, which has the focus; the resume opens a
    // transfer window for the download's folder.
    ASSERT_EQ(resume_test::TransferWindowCount(), 0u);
    ASSERT_EQ(QApplication::focusWidget(), Window().tableView());
    QTest::keyClick(Window().tableView(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return resume_test::TransferWindowCount() == 1u; }))
        << "Return resumes the selected download";
}

// With two rows selected, Return resumes the one selected last: here the
// partial file of "gone.bin" is missing, so resuming it fails and opens no
// transfer window, while resuming "kept.bin" opens one. The failing resume
// comes first: it leaves nothing behind that stops the next one.
TEST_F(ResumeDownloadWindowTest, ResumeTakesTheRowSelectedLast)
{
    struct Case {
        const char* first;
        const char* last;
        bool fails;
    };
    for (const Case& c : {Case{"kept.bin", "gone.bin", true}, Case{"gone.bin", "kept.bin", false}}) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.last);
        Store({{"kept.bin", 100, 1000}, {"gone.bin", 100, 1000}});
        fs::remove(PartialFile("gone.bin"));
        int failures = 0;
        ScopedErrorHandler counting(ErrorHandler([&failures] { ++failures; }));
        ASSERT_NO_FATAL_FAILURE(ShowActiveWindow());
        Click(RowNamed(c.first));
        Click(RowNamed(c.last), Qt::ControlModifier);
        ASSERT_EQ(Window().tableView()->selectionModel()->selectedRows().size(), 2);
        QTest::keyClick(Window().tableView(), Qt::Key_Return);
        if (c.fails) {
            EXPECT_EQ(failures, 1);
            EXPECT_EQ(resume_test::TransferWindowCount(), 0u);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([] { return resume_test::TransferWindowCount() == 1u; }));
            EXPECT_EQ(failures, 0);
        }
        Window().hide();
        resume_test::CloseAllTransferWindows();
    }
}

TEST_F(ResumeDownloadWindowTest, HidingRowsThreeAndOneStoresExactlyThoseAsHidden)
{
    Store({{"a.bin", 11, 100}, {"b.bin", 22, 100}, {"c.bin", 33, 100}, {"d.bin", 44, 100}});
    ASSERT_EQ(Window().model()->rowCount(), 4);
    std::map<std::string, bool> hiddenByKey;  // key -> to be hidden
    std::vector<fs::path> files;
    for (int row = 0; row < 4; ++row) {
        const RestartInfoPtr record = VisibleResumeRecord(row);
        hiddenByKey[std::to_string(record->record_key)] = row == 1 || row == 3;
        files.push_back(record->partial_file->GetPath());
    }
    const std::string kept0 = Cell(0, 0).toStdString(), kept2 = Cell(2, 0).toStdString();
    QItemSelectionModel* selection = Window().tableView()->selectionModel();
    selection->select(Index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(Index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Window().deleteSelected();

    ASSERT_EQ(Window().model()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0).toStdString(), kept0);
    EXPECT_EQ(Cell(1, 0).toStdString(), kept2);
    EXPECT_FALSE(Window().resumeButton()->isEnabled());
    ASSERT_EQ(ResumeRecords().size(), 4u) << "the records stay in the list";
    for (const fs::path& file : files) EXPECT_TRUE(fs::exists(file)) << file;

    // Python reads the stored entries: each key's hidden byte (after the
    // tag and length, at 226 in the record).
    const test_support::CommandResult python = test_support::RunCommand(
        "python3 -c 'import plistlib, struct, sys\n"
        "records = plistlib.load(open(sys.argv[1], \"rb\"))[\"ResumeDownloadRecords\"]\n"
        "for key, data in sorted(records.items()):\n"
        "    tag, length = struct.unpack_from(\"<4sI\", data, 0)\n"
        "    assert tag == b\"6TSR\" and length == 232\n"
        "    print(key, data[8 + 226])\n' '" +
        Defaults().filePath().string() + "'");
    ASSERT_EQ(python.status, 0) << python.output;
    std::map<std::string, bool> stored;
    std::istringstream lines(python.output);
    std::string key;
    int hidden = 0;
    while (lines >> key >> hidden) stored[key] = hidden == 1;
    EXPECT_EQ(stored, hiddenByKey);
}

TEST_F(ResumeDownloadWindowTest, TheMenuItemWaitsForAFreeVisibleRecord)
{
    EXPECT_FALSE(HasResumableDownloads()) << "no records";
    Store({{"gone.bin", 5, 10, true}, {"also-gone.bin", 5, 10, true}});
    EXPECT_FALSE(HasResumableDownloads()) << "hidden records only";
    EXPECT_EQ(Window().model()->rowCount(), 0);
    Store({{"busy.bin", 5, 10}});
    VisibleResumeRecord(0)->in_use = 1;
    EXPECT_FALSE(HasResumableDownloads()) << "a record in use";
    VisibleResumeRecord(0)->in_use = 0;
    EXPECT_TRUE(HasResumableDownloads());
}

TEST_F(ResumeDownloadWindowTest, OpeningAPartialFileAnswersAsItsRecordAllows)
{
    EXPECT_EQ(ResumePartialDownload(mFolder / "missing.bin"), kDomainErrorPartialFileMissing.GetCode());
    test_support::WriteFile(mFolder / "stray.bin", "no record");
    EXPECT_EQ(ResumePartialDownload(mFolder / "stray.bin"), kDomainErrorNoResumeRecord.GetCode());

    // A record a window is downloading into brings that window forward.
    Store({{"running.bin", 100, 1000}});
    const uint32_t windowId = resume_test::OpenHiddenTransferWindow();
    ASSERT_NE(windowId, 0u);
    ASSERT_FALSE(resume_test::TransferWindowIsVisible(windowId));
    const RestartInfoPtr record = VisibleResumeRecord(0);
    record->in_use = 1;
    record->window_id = windowId;
    EXPECT_EQ(ResumePartialDownload(PartialFile("running.bin")), 0);
    EXPECT_TRUE(resume_test::TransferWindowIsVisible(windowId));
    EXPECT_EQ(resume_test::TransferWindowCount(), 1u) << "no second download was started";
}

}  // namespace
