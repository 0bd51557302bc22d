// Collecting diagnostics on its own thread: what the folder and the archive
// hold (checked by unzip), Stop during the export of the log, a second
// collect, and the window that shows it all (with its picture). The program
// runs with its quit signals blocked, and so does this one, so that the
// export is seen to end by Stop's SIGTERM as it must in the program.
#include "platform/run_loop.h"
#include "support/test_home.h"
#include "ui/shell/diagnostics.h"
#include "ui/shell/diagnostics_window.h"
#include "../ui_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Waits on the main run loop, where the collection reports, for its end.
bool WaitUntilCollected(const Diagnostics& diagnostics)
{
    // The result tells whether the collection ended within 120 seconds. Callers assert it, so a
    // collection that hangs fails the test instead of blocking it.
    return platform::RunLoop::Main().runUntil([&] { return !diagnostics.collecting(); }, 120s);
}

// Bare names from one level of the folder. The set makes comparisons independent of the order in
// which the directory is read.
std::set<std::string> FolderNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Gives each test a reports folder with three files to collect and three entries to pass over, an
// output folder and a log file. A test that needs other settings changes mSettings before it calls
// Diagnostics::Create.
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mReports = test_support::MakeScratchFolder("reports");
        test_support::WriteFile(mReports / "2026-01-02 10-00-00.000001 trace.txt", "Message: Crashed\n");
        test_support::WriteFile(mReports / "ludra.log", "older entries\n");
        test_support::WriteFile(mReports / "ludra.log.1", "oldest entries\n");
        // This file and the next two entries must stay out of the collection: another program's
        // crash file, a text file that is no report, and a directory that merely bears a trace
        // report's name.
        test_support::WriteFile(mReports / "Other.crash", "another program\n");
        test_support::WriteFile(mReports / "Ludra notes.txt", "not a report\n");
        fs::create_directory(mReports / "Ludra 2026-01-03 trace.txt");
        // The log lies outside the reports folder, so its copy in the result can be told from the
        // "ludra.log" found among the reports.
        mLogFile = test_support::MakeScratchFolder("log") / "ludra.log";
        test_support::WriteFile(mLogFile, "the program's log entries\n");
        mSettings.reportsFolder = mReports;
        mSettings.outputParent = test_support::MakeScratchFolder("output");
        mSettings.logFile = mLogFile;
    }
    fs::path mReports;
    fs::path mLogFile;
    Diagnostics::Settings mSettings;
};

TEST_F(DiagnosticsTest, TheArchiveHoldsTheNotesTheLogAndTheReports)
{
    std::shared_ptr<Diagnostics> diagnostics = Diagnostics::Create(mSettings);
    int changes = 0;
    diagnostics->setObserver([&changes] { ++changes; });
    diagnostics->collect();
    // The end of the collection is reported on the main run loop, which has not run yet, so the
    // object must still be collecting here.
    EXPECT_TRUE(diagnostics->collecting());
    EXPECT_EQ(diagnostics->status(), Diagnostics::kCollectingStatus);
    diagnostics->collect();  // while it runs: nothing
    ASSERT_TRUE(WaitUntilCollected(*diagnostics));
    EXPECT_EQ(diagnostics->status(), Diagnostics::kCollectedStatus);
    ASSERT_TRUE(diagnostics->archive().has_value());
    const fs::path folder = diagnostics->folder();
    EXPECT_EQ(folder.filename().string(), DiagnosticsFolderName(std::time(nullptr)));
    // "Ludra.log" is the copy of mLogFile and "ludra.log" comes from the reports folder. They
    // differ only in case, and both must be there. The whole set is compared, so an entry
    // collected by mistake fails the test too.
    EXPECT_EQ(FolderNames(folder), (std::set<std::string>{"Diagnostics.log", "Ludra.log",
                                                          "2026-01-02 10-00-00.000001 trace.txt", "ludra.log",
                                                          "ludra.log.1", folder.filename().string() + ".zip"}));
    EXPECT_EQ(test_support::ReadFile(folder / "Ludra.log"), "the program's log entries\n")
        << "without a journal the log file is copied";
    EXPECT_NE(test_support::ReadFile(folder / "Diagnostics.log").find("Collecting Ludra.log"), std::string::npos);

    const std::string archive = diagnostics->archive()->string();
    // unzip -t checks the data of each member and prints a "testing:" line for it, so one run
    // proves the archive sound and lists what it holds. The quotes keep the path one word for the
    // shell.
    const test_support::CommandResult tested = test_support::RunCommand("unzip -t '" + archive + "'");
    EXPECT_EQ(tested.status, 0) << tested.output;
    // Members are stored under the folder's own name: for a folder X the line to look for begins
    // "testing: X/Diagnostics.log".
    const std::string top = folder.filename().string() + "/";
    for (const std::string& name :
         {std::string("Diagnostics.log"), std::string("Ludra.log"), std::string("2026-01-02 10-00-00.000001 trace.txt")})
        EXPECT_NE(tested.output.find("testing: " + top + name), std::string::npos) << name << "\n" << tested.output;
    // The archive is written into the very folder it packs, so it has to be left out of its own
    // contents.
    EXPECT_EQ(tested.output.find("testing: " + top + folder.filename().string() + ".zip"), std::string::npos)
        << "the archive does not hold itself";

    // Once collected, the object does not collect again.
    diagnostics->collect();
    EXPECT_FALSE(diagnostics->collecting());
    // A lower bound, so that further status reports during a collection do not break the test.
    EXPECT_GE(changes, 3);
}

TEST_F(DiagnosticsTest, StopDuringTheExportKillsItAndLeavesNoArchive)
{
    // With a journal the log comes from exportCommand instead of a copy of mLogFile.
    mSettings.journalRuns = true;
    // An export that would run for ten minutes, and tells when it started.
    const fs::path started = mSettings.outputParent / "export started";
    // The echo creates the marker file before the long wait begins. exec then puts sleep in the
    // shell's own process, so a signal sent to the started process ends the wait itself and leaves
    // no sleep behind.
    mSettings.exportCommand = {"/bin/sh", "-c", "echo exporting > '" + started.string() + "'; exec sleep 600"};
    std::shared_ptr<Diagnostics> diagnostics = Diagnostics::Create(mSettings);
    diagnostics->collect();
    // The collection posts nothing while the export runs: a timer keeps the
    // loop looking.
    const platform::RunLoop::TimerId poll = platform::RunLoop::Main().addTimer(10ms, 10ms, [] {});
    // Stop must arrive while the export is running. Without this wait it could come before the
    // command had started, and the test would not show that a running export is ended.
    const bool exporting = platform::RunLoop::Main().runUntil([&] { return fs::exists(started); }, 60s);
    platform::RunLoop::Main().cancelTimer(poll);
    ASSERT_TRUE(exporting);
    diagnostics->stopCollecting();
    ASSERT_TRUE(WaitUntilCollected(*diagnostics));
    EXPECT_EQ(diagnostics->status(), Diagnostics::kStoppedStatus);
    EXPECT_FALSE(diagnostics->archive().has_value());
    // The whole output tree is searched, so an archive left anywhere below it is found, not just
    // one in the collection's folder.
    for (const auto& entry : fs::recursive_directory_iterator(mSettings.outputParent))
        EXPECT_NE(entry.path().extension(), ".zip") << entry.path();
    diagnostics->collect();
    EXPECT_FALSE(diagnostics->collecting()) << "a stopped object does not collect again";
}

TEST_F(DiagnosticsTest, TheWindowShowsTheStatusAndOffersTheArchive)
{
    ui_test::EnsureApplication();
    std::shared_ptr<Diagnostics> diagnostics = Diagnostics::Create(mSettings);
    auto* window = new DiagnosticsWindowController(diagnostics);
    window->show();
    // The test does not call collect() itself: an enabled Stop button here, and the collected
    // status after the wait, show that opening the window starts the collection.
    EXPECT_TRUE(window->findChild<QPushButton*>("stopButton")->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>("saveButton")->isEnabled());
    ASSERT_TRUE(WaitUntilCollected(*diagnostics));
    EXPECT_EQ(window->findChild<QLabel*>("statusTextField")->text().toStdString(), Diagnostics::kCollectedStatus);
    EXPECT_FALSE(window->findChild<QPushButton*>("stopButton")->isEnabled());
    EXPECT_TRUE(window->findChild<QPushButton*>("saveButton")->isEnabled());
    EXPECT_TRUE(window->findChild<QPushButton*>("shareButton")->isEnabled());
    // findChildren descends through all levels, so a widget added anywhere in the window needs
    // both an object name and an accessible name, or this loop fails.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    // The window that is open comes forward instead of a second one.
    ShowDiagnosticsWindow();
    EXPECT_EQ(DiagnosticsWindowController::Current(), window);
    window->close();
    // Lets the event loop do what close() leaves for later turns. The window pointer must not be
    // used after this.
    ui_test::RunLaterTurns();
    EXPECT_EQ(DiagnosticsWindowController::Current(), nullptr);
}

TEST_F(DiagnosticsTest, OnScreen)
{
    ui_test::EnsureApplication();
    std::shared_ptr<Diagnostics> diagnostics = Diagnostics::Create(mSettings);
    auto* window = new DiagnosticsWindowController(diagnostics);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(WaitUntilCollected(*diagnostics));
    // Delivers the events still waiting, so that the picture shows the window as it stands after
    // the collection.
    QCoreApplication::processEvents();
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    const fs::path file = test_support::ScreenshotFolder() / "diagnostics-window.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
    window->close();
    ui_test::RunLaterTurns();
}

}  // namespace
