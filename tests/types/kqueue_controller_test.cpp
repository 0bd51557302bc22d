// The edited-file watcher against real writers (the shell's tools) in the
// test home; each tick is one call of ProcessEvents, so what a tick
// delivers is exactly what the writers did before it.
#include "types/kqueue_controller.h"

#include "core/error.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::MakeScratchFolder;
using test_support::RunCommand;
using test_support::WriteFile;

class KQueueControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeScratchFolder("watched");
        file = folder / "notes.txt";
        WriteFile(file, "first\n");
        watcher = std::make_unique<KQueueController>();
    }

    void Run(const std::string& commandLine)
    {
        const test_support::CommandResult result = RunCommand(commandLine);
        ASSERT_EQ(result.status, 0) << commandLine;
    }

    // Starts a watch of the file that counts its callbacks under the tag.
    void Watch(const std::string& tag)
    {
        watcher->StartMonitoring(Utilities::FileRef(file.string(), false), [this, tag] { ++calls[tag]; });
    }

    std::string Quoted() const { return "'" + file.string() + "'"; }

    fs::path folder;
    fs::path file;
    std::unique_ptr<KQueueController> watcher;
    std::map<std::string, int> calls;
};

TEST_F(KQueueControllerTest, ChangesBetweenTwoTicksGiveOneCallback)
{
    Watch("a");
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 0);
    Run("echo one >> " + Quoted() + " && echo two >> " + Quoted() + " && echo three >> " + Quoted());
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 1);
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 1);
}

// Reading the file, or changing another file of its folder, changes
// nothing of it.
TEST_F(KQueueControllerTest, ReadingOrAnotherFileIsNoChange)
{
    Watch("a");
    Run("cat " + Quoted() + " > /dev/null && echo x > '" + (folder / "other.txt").string() + "' && rm '" +
        (folder / "other.txt").string() + "'");
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 0);
}

// touch, chmod and rm each change the file in a way of their own (times,
// mode, the last link), and each is reported.
TEST_F(KQueueControllerTest, TouchChmodAndRemovalAreEachReported)
{
    Watch("a");
    const char* commands[] = {"touch -d '2001-02-03 04:05' ", "chmod 600 ", "rm "};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const int before = calls["a"];
        Run(command + Quoted());
        watcher->ProcessEvents();
        EXPECT_EQ(calls["a"], before + 1);
    }
}

// sed -i writes a new file and renames it over the watched one: the
// rename is seen through the folder, and after the watch restarts (as the
// engine restarts it at every check) the new file's writes are seen.
TEST_F(KQueueControllerTest, RenameOverIsSeenAndARestartedWatchFollowsTheNewFile)
{
    Watch("a");
    Run("sed -i 's/first/second/' " + Quoted());
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 1);

    watcher->StopMonitoring(file.string());
    Watch("a");
    EXPECT_EQ(watcher->WatchCount(), 1u);
    Run("echo third >> " + Quoted());
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 2);
    // A save by a writer that renames a file in from elsewhere in the folder.
    WriteFile(folder / ".notes.txt.new", "fourth\n");
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 2) << "another name in the folder is not the file";
    fs::rename(folder / ".notes.txt.new", file);
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 3);
}

TEST_F(KQueueControllerTest, TwoWatchesOfOneFileAreTwoAndStopEndsOnlyOne)
{
    Watch("first");
    Watch("second");
    Run("echo more >> " + Quoted());
    watcher->ProcessEvents();
    EXPECT_EQ(calls["first"], 1);
    EXPECT_EQ(calls["second"], 1);

    watcher->StopMonitoring(Utilities::FileRef(file.string(), false));
    EXPECT_EQ(watcher->WatchCount(), 1u);
    Run("echo more >> " + Quoted());
    watcher->ProcessEvents();
    EXPECT_EQ(calls["first"], 1) << "the first watch started is the one stopped";
    EXPECT_EQ(calls["second"], 2) << "the kernel's shared watch stays for the other";

    watcher->StopMonitoring(file.string());
    EXPECT_EQ(watcher->WatchCount(), 0u);
    Run("echo more >> " + Quoted());
    watcher->ProcessEvents();
    EXPECT_EQ(calls["second"], 2);
}

TEST_F(KQueueControllerTest, StoppingAnUnwatchedPathDoesNothing)
{
    Watch("a");
    WriteFile(folder / "other.txt", "x");
    watcher->StopMonitoring(Utilities::FileRef((folder / "other.txt").string(), false));
    watcher->StopMonitoring((folder / "never.txt").string());
    EXPECT_EQ(watcher->WatchCount(), 1u);
    Run("echo more >> " + Quoted());
    watcher->ProcessEvents();
    EXPECT_EQ(calls["a"], 1);
}

// A callback that ends its own watch and starts another: its item and
// callback outlive the call (this test is also built with AddressSanitizer,
// which would see a freed callback), and the new watch is seen from then on.
TEST_F(KQueueControllerTest, ACallbackMayStopItsOwnWatchAndStartOthers)
{
    const fs::path other = folder / "other.txt";
    WriteFile(other, "x");
    std::string captured(64, 'c');  // a capture on the heap
    watcher->StartMonitoring(Utilities::FileRef(file.string(), false), [this, captured, other] {
        ++calls["self"];
        watcher->StopMonitoring(file.string());
        watcher->StartMonitoring(Utilities::FileRef(other.string(), false), [this] { ++calls["other"]; });
        calls["captured"] = int(captured.size());
    });
    Run("echo more >> " + Quoted() + " && echo more >> '" + other.string() + "'");
    watcher->ProcessEvents();
    EXPECT_EQ(calls["self"], 1);
    EXPECT_EQ(calls["captured"], 64);
    EXPECT_EQ(calls["other"], 0) << "started after the other file's write";
    EXPECT_EQ(watcher->WatchCount(), 1u);
    Run("echo more >> '" + other.string() + "'");
    watcher->ProcessEvents();
    EXPECT_EQ(calls["other"], 1);
    EXPECT_EQ(calls["self"], 1);
}

TEST_F(KQueueControllerTest, WatchingAMissingPathThrowsAndAddsNothing)
{
    Utilities::FileRef gone(file.string(), false);
    fs::remove(file);
    EXPECT_THROW(watcher->StartMonitoring(gone, [] {}), OSError);
    EXPECT_EQ(watcher->WatchCount(), 0u);
}

// The program's controller is one, kept between calls.
TEST_F(KQueueControllerTest, TheSharedControllerIsMadeOnce)
{
    const std::shared_ptr<KQueueController> shared = GetKQueueController();
    ASSERT_TRUE(shared);
    EXPECT_EQ(GetKQueueController(), shared);
}

}  // namespace
