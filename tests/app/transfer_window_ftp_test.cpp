// A person's way through a transfer window on vsftpd: the address on the
// command line asks for the password and lists the folder; a double-click
// downloads a file, Get downloads two rows, the put panel sends a file and
// a folder, and a large download moves the progress bar.
#include "app/address_arguments.h"
#include "engine/window/transfer_window.h"
#include "peers/vsftpd_server.h"
#include "support/engine/window_login.h"
#include "transfer_window_harness.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_status_entry.h"
#include "ui/transfer/transfer_window_controller.h"
#include "transfer/transfer_status.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

double ProcessCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class TransferWindowFTPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = server.userRoot() / "sub";
        fs::create_directories(root / "inner");
        std::ofstream(root / "a.txt") << "alpha\n";
        std::ofstream(root / "inner" / "x.txt") << "inside\n";
        e2e::WriteRandomFile(root / "b.bin", 300 * 1024, 7);
        // Slow enough for the progress bar to be seen moving.
        // (unlimited when measuring by hand)
        server.set("local_max_rate", std::getenv("LUDRA_E2E_LARGE_MB") != nullptr ? "0" : "40000000");
        ASSERT_TRUE(server.start());
    }

    std::string Address() const
    {
        return "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
               std::to_string(server.port()) + "/sub/";
    }

    // Opens the window as `ludra <address>` does and logs in through the
    // password sheet.
    TransferWindowController* OpenAndLogIn()
    {
        if (OpenTransferAddress(Address()) != 0) return nullptr;
        TransferWindowController* window = TransferWindowHarness::WaitForWindow();
        if (window == nullptr) return nullptr;
        QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
        if (sheet == nullptr) return nullptr;
        TransferWindowHarness::SaveScreenshot(window, "transfer_window_password_sheet");
        TransferWindowHarness::AnswerPassword(sheet, server.account().password);
        if (!TransferWindowHarness::WaitFor([&] { return window->Record()->file_list_valid &&
                                                        TransferWindowHarness::RowNames(window).size() >= 3; }))
            return nullptr;
        TransferWindowHarness::WaitForIdle(window->Record());
        return window;
    }

    void DownloadInto(TransferWindowController* window, const fs::path& folder)
    {
        QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
        ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
        TransferWindowHarness::ChooseFolder(chooser, folder);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
    fs::path root;
};

TEST_F(TransferWindowFTPTest, AddressAsksThePasswordListsTheFolderAndDownloads)
{
    TransferWindowController* window = OpenAndLogIn();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TransferWindowHarness::RowNames(window), QStringList({"a.txt", "b.bin", "inner"}));
    EXPECT_TRUE(std::string(window->Record()->work_dir).ends_with("/sub")) << window->Record()->work_dir;
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_listing");

    // A double-click on a file downloads it.
    TransferWindowHarness::SelectNames(window, {"b.bin"});
    window->DoubleClick(false);
    DownloadInto(window, harness.downloads);
    EXPECT_EQ(e2e::Sha256(e2e::ReadFile(harness.downloads / "b.bin")), e2e::Sha256(e2e::ReadFile(root / "b.bin")));
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_after_download");

    // Get of two rows: a file and a folder with its contents.
    const fs::path two = harness.downloads / "two";
    fs::create_directories(two);
    TransferWindowHarness::SelectNames(window, {"a.txt", "inner"});
    window->Get();
    DownloadInto(window, two);
    EXPECT_EQ(e2e::ReadFile(two / "a.txt"), "alpha\n");
    EXPECT_EQ(e2e::ReadFile(two / "inner" / "x.txt"), "inside\n");
}

// With no download folder set, the chooser starts in the desktop's Downloads
// folder, or in the home folder while there is none; never in the folder
// the program was started in.
TEST_F(TransferWindowFTPTest, TheFolderChooserStartsInDownloadsOrHome)
{
    TransferWindowController* window = OpenAndLogIn();
    ASSERT_NE(window, nullptr);
    const fs::path home = std::getenv("HOME");
    // The case makes the Downloads folder: a new user has none yet.
    fs::remove_all(home / "Downloads");
    ASSERT_NE(fs::current_path(), home);
    for (const fs::path& expected : {home, home / "Downloads"}) {
        SCOPED_TRACE(expected.string());
        fs::create_directories(expected);
        TransferWindowHarness::SelectNames(window, {"b.bin"});
        window->DoubleClick(false);
        auto* chooser = qobject_cast<QFileDialog*>(TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet"));
        ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
        EXPECT_TRUE(fs::equivalent(chooser->directory().absolutePath().toStdString(), expected))
            << chooser->directory().absolutePath().toStdString();
        TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    }
}

TEST_F(TransferWindowFTPTest, PutPanelSendsAFileAndAFolder)
{
    TransferWindowController* window = OpenAndLogIn();
    ASSERT_NE(window, nullptr);
    const fs::path local = harness.downloads / "outgoing";
    fs::create_directories(local / "folder" / "deeper");
    std::ofstream(local / "single.txt") << "single file\n";
    std::ofstream(local / "folder" / "one.txt") << "one\n";
    e2e::WriteRandomFile(local / "folder" / "deeper" / "two.bin", 50000, 3);

    window->Put();
    QDialog* panel = TransferWindowHarness::WaitForSheet(window, "putPanel");
    ASSERT_NE(panel, nullptr);
    auto* browser = panel->findChild<QTreeView*>("putFileBrowser");
    auto* model = qobject_cast<QFileSystemModel*>(browser->model());
    for (const fs::path& item : {local / "single.txt", local / "folder"}) {
        const QModelIndex index = model->index(QString::fromStdString(item.string()));
        ASSERT_TRUE(index.isValid()) << item;
        browser->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_put_panel");
    TransferWindowHarness::PressButton(panel, "putButton");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(root / "folder" / "deeper" / "two.bin"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    EXPECT_EQ(e2e::ReadFile(root / "single.txt"), "single file\n");
    const std::string diff = "diff -r '" + (local / "folder").string() + "' '" + (root / "folder").string() + "'";
    EXPECT_EQ(std::system(diff.c_str()), 0);
    // The listing shows what was sent.
    EXPECT_TRUE(TransferWindowHarness::WaitFor([&] {
        const QStringList names = TransferWindowHarness::RowNames(window);
        return names.contains("single.txt") && names.contains("folder");
    })) << TransferWindowHarness::RowNames(window).join(",").toStdString();
}

// The bar moves while the two lines are rewritten at most once per 45 ticks
// of the display's clock, beyond the complete new lines that show at once.
// LUDRA_E2E_LARGE_MB sets the file's size (50 MB by default) for measuring
// by hand; the figures go to the test's output.
TEST_F(TransferWindowFTPTest, LargeDownloadMovesTheProgressBar)
{
    const char* megabytes = std::getenv("LUDRA_E2E_LARGE_MB");
    const uint64_t size = uint64_t(megabytes != nullptr ? std::atoi(megabytes) : 50) << 20;
    e2e::WriteRandomFile(root / "large.bin", size, 11);
    TransferWindowController* window = OpenAndLogIn();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TransferWindowHarness::RowNames(window).contains("large.bin"));
    TransferWindowHarness::SelectNames(window, {"large.bin"});
    window->DoubleClick(false);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr);
    const TransferStatusEntry& display = *window->Record()->status;
    const uint64_t rewritesBefore = display.Rewrites(), barBefore = display.BarUpdates();
    const auto updateBefore = display.UpdateTime();
    const int64_t ticksBefore = TransferTickCount();
    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = ProcessCPUSeconds();
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    auto* bar = window->findChild<QProgressBar*>("progressIndicator");
    auto* line1 = window->findChild<QLabel*>("statusTextField");
    bool screenshot = false;
    int seenBetween = 0;
    std::set<QString> firstLines;
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        firstLines.insert(line1->text());
        if (bar->isVisible() && bar->value() > 0 && bar->value() < 1000) {
            ++seenBetween;
            // Once the line names the file and its format.
            if (!screenshot && line1->text().startsWith("Getting large.bin as")) {
                TransferWindowHarness::SaveScreenshot(window, "transfer_window_progress");
                screenshot = true;
            }
        }
        return seenBetween >= 2 && screenshot;
    })) << [&] {
        std::string seen;
        for (const QString& line : firstLines) seen += "\n  " + line.toStdString();
        return seen;
    }();
    // A size measured by hand may take longer than the usual wait.
    const fs::path arrived = harness.downloads / "large.bin";
    TransferWindowHarness::WaitFor(
        [&] {
            firstLines.insert(line1->text());
            return fs::exists(arrived) && fs::file_size(arrived) >= size;
        },
        std::chrono::minutes(10));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = ProcessCPUSeconds() - cpuBefore;
    const int64_t ticks = TransferTickCount() - ticksBefore;
    const uint64_t rewrites = display.Rewrites() - rewritesBefore, barUpdates = display.BarUpdates() - barBefore;
    const double drawing = std::chrono::duration<double>(display.UpdateTime() - updateBefore).count();
    EXPECT_EQ(fs::file_size(harness.downloads / "large.bin"), size);
    // The line names the format the download is decoded in.
    EXPECT_TRUE(firstLines.count("Getting large.bin as binary data")) << "no line with the format";
    EXPECT_GT(barUpdates, 1u);
    // Rewrites of the same or incomplete lines are 45 ticks apart; each
    // complete new line may add one.
    EXPECT_LE(rewrites, uint64_t(ticks / 45) + firstLines.size() + 8) << ticks << " ticks";
    std::printf("status display: %.1f MB in %.2f s; %.2f rewrites/s, %.2f bar updates/s; drawing %.4f s of "
                "%.3f s CPU (%.3f%%)\n",
                double(size) / (1 << 20), seconds, rewrites / seconds, barUpdates / seconds, drawing, cpu,
                cpu > 0 ? 100.0 * drawing / cpu : 0.0);
    for (const QString& line : firstLines) std::printf("status line seen: %s\n", line.toUtf8().constData());
}

}  // namespace
