// Copies between two windows on real SFTP servers (OpenSSH's sftp-server
// run as each window's child): SFTP never takes the direct path, so every
// file is relayed chunk by chunk and arrives whole; a copy into the folder it
// comes from takes a new name instead of replacing its original; folders
// are copied with everything in them; a mirror copies only what is newer and,
// when asked, deletes what the source does not have.
#include "core/transcript.h"
#include "copy_windows_test.h"
#include "engine/browse/name_dialogs.h"
#include "support/headless_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

namespace {

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class SftpCopyTest : public copy_test::CopyWindowsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        CopyWindowsTest::SetUp();
    }
    static void Connect(TransferWindow* tw, const fs::path& root) { ConnectToSftpServer(tw, root); }
    bool Copy(const std::vector<std::string>& names, const std::string& mode = "Binary")
    {
        std::vector<std::pair<std::string, int16_t>> files;
        for (const std::string& name : names) files.emplace_back(name, DOC_FF_CODE);
        return RunCopy(Entries(files), 0, mode);
    }
    // Selected folders (kind 1) and files, as a window's rows give them.
    bool CopyItems(const std::vector<std::pair<std::string, int16_t>>& items) { return RunCopy(Entries(items)); }
    bool Mirror(bool deleteStrays) { return RunMirror(deleteStrays); }
    // Every item below `root`: its relative path, and its bytes or "<folder>".
    static std::map<std::string, std::string> Tree(const fs::path& root)
    {
        std::map<std::string, std::string> items;
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            const std::string path = fs::relative(item.path(), root).string();
            items[path] = item.is_directory() ? std::string("<folder>") : Read(item.path());
        }
        return items;
    }
    static void WriteDated(const fs::path& path, const std::string& bytes, std::chrono::hours age)
    {
        Write(path, bytes);
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    }
    static std::string Read(const fs::path& path) { return ReadFile(path); }
    static void Write(const fs::path& path, const std::string& bytes) { WriteFile(path, bytes); }
};

TEST_F(SftpCopyTest, FilesAreRelayedWholeInChunks)
{
    const fs::path from = fs::canonical(MakeScratchFolder("from"));
    const fs::path to = fs::canonical(MakeScratchFolder("to"));
    const std::string big = Pattern(1000003);  // several relayed chunks and a short last one
    Write(from / "big.bin", big);
    Write(from / "empty", "");
    Write(from / "notes.txt", "one\ntwo\n");
    ASSERT_NO_FATAL_FAILURE(Connect(source, from));
    ASSERT_NO_FATAL_FAILURE(Connect(destination, to));

    ASSERT_TRUE(Copy({"big.bin", "empty", "notes.txt"}));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    EXPECT_EQ(Read(to / "big.bin"), big);
    EXPECT_TRUE(fs::exists(to / "empty"));
    EXPECT_EQ(fs::file_size(to / "empty"), 0u);
    EXPECT_EQ(Read(to / "notes.txt"), "one\ntwo\n");  // SFTP to SFTP text keeps its line ends
    EXPECT_EQ(Read(from / "big.bin"), big);
}

TEST_F(SftpCopyTest, ACopyIntoItsOwnFolderGetsANewName)
{
    const fs::path folder = fs::canonical(MakeScratchFolder("same"));
    Write(folder / "report.txt", "original");
    ASSERT_NO_FATAL_FAILURE(Connect(source, folder));
    ASSERT_NO_FATAL_FAILURE(Connect(destination, folder));

    ASSERT_TRUE(Copy({"report.txt"}));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    EXPECT_EQ(Read(folder / "report.txt"), "original");
    int copies = 0;
    for (const auto& item : fs::directory_iterator(folder)) {
        if (item.path().filename() != "report.txt") {
            ++copies;
            EXPECT_EQ(Read(item.path()), "original") << item.path();
        }
    }
    EXPECT_EQ(copies, 1);
    EXPECT_NE(std::string(destination->cur_name.name), "report.txt");
    // Both windows show the folder: the copy is listed in each.
    for (TransferWindow* window : {source, destination}) {
        bool listed = false;
        CodedFFname entry;
        for (int i = 1; window->file_list && window->file_list->Get(i, entry); ++i) {
            if (std::string(entry.name) == destination->cur_name.name) listed = entry.size == 8;
        }
        EXPECT_TRUE(listed) << window->window_id;
    }
}

// Duplicate on a window's selection: the window receives, another window
// on the same folder sends, and the copy sits beside its original.
TEST_F(SftpCopyTest, DuplicateCopiesTheSelectionBesideItself)
{
    const fs::path folder = fs::canonical(MakeScratchFolder("duplicate"));
    Write(folder / "report.txt", "original");
    ASSERT_NO_FATAL_FAILURE(Connect(destination, folder));
    ASSERT_NO_FATAL_FAILURE(Connect(source, folder));
    destination->file_list = std::make_shared<CodedFFnameList>(Entries({{"report.txt", DOC_FF_CODE}}));
    source->download_mode = "Binary";
    EngineCalls().clear();
    do_duplicate(destination, {1});
    EXPECT_EQ(destination->partner, source);
    EXPECT_EQ(source->partner, destination);
    ASSERT_TRUE(platform::RunLoop::Main().runUntil(
        [&] { return Rests(source) && Rests(destination) && source->partner == nullptr; }, std::chrono::seconds(60)));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    std::map<std::string, std::string> copies = Tree(folder);
    EXPECT_EQ(copies.size(), 2u);
    for (const auto& [name, bytes] : copies) EXPECT_EQ(bytes, "original") << name;
}

TEST_F(SftpCopyTest, FoldersAreCopiedWithEverythingInThem)
{
    const fs::path from = fs::canonical(MakeScratchFolder("tree-from"));
    const fs::path to = fs::canonical(MakeScratchFolder("tree-to"));
    fs::create_directories(from / "sub" / "deeper");
    fs::create_directories(from / "sub" / "empty");
    fs::create_directories(from / "other");
    Write(from / "top.txt", "top");
    Write(from / "sub" / "inner.bin", Pattern(300001));
    Write(from / "sub" / "deeper" / "last.txt", "last");
    Write(from / "other" / "left.txt", "not selected");
    // A folder of that name exists already: it is entered, not replaced.
    fs::create_directories(to / "sub");
    Write(to / "sub" / "kept.txt", "kept");
    ASSERT_NO_FATAL_FAILURE(Connect(source, from));
    ASSERT_NO_FATAL_FAILURE(Connect(destination, to));

    ASSERT_TRUE(CopyItems({{"sub", FOLDER_FF_CODE}, {"top.txt", DOC_FF_CODE}}));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty()) << testing::PrintToString(EngineCalls());
    auto expected = Tree(from);
    expected.erase("other");
    expected.erase("other/left.txt");
    expected["sub/kept.txt"] = "kept";
    EXPECT_EQ(Tree(to), expected);
    // Both windows are back in the folders they started in.
    EXPECT_EQ(std::string(source->work_dir), from.string());
    EXPECT_EQ(std::string(destination->work_dir), to.string());
}

TEST_F(SftpCopyTest, AFolderNameTakenByAFileEndsTheCopyOnBothWindows)
{
    const fs::path from = fs::canonical(MakeScratchFolder("taken-from"));
    const fs::path to = fs::canonical(MakeScratchFolder("taken-to"));
    fs::create_directories(from / "sub");
    Write(from / "sub" / "inner.txt", "inner");
    Write(from / "zz-after.txt", "after");
    Write(to / "sub", "a file, not a folder");
    ASSERT_NO_FATAL_FAILURE(Connect(source, from));
    ASSERT_NO_FATAL_FAILURE(Connect(destination, to));

    // The source was listing "sub" when the destination failed: it aborts
    // that, which on SFTP closes its connection.
    ASSERT_TRUE(CopyItems({{"sub", FOLDER_FF_CODE}, {"zz-after.txt", DOC_FF_CODE}}));
    EXPECT_EQ(EngineCallsStartingWith("ErrorSheet"), std::vector<std::string>{"ErrorSheet 24007 "});
    EXPECT_EQ(Read(to / "sub"), "a file, not a folder");
    EXPECT_FALSE(fs::exists(to / "zz-after.txt"));  // nothing after the failure
    EXPECT_EQ(destination->partner, nullptr);
}

TEST_F(SftpCopyTest, MirrorCopiesWhatIsNewerAndDeletesStraysWhenAsked)
{
    for (const bool deleteStrays : {false, true}) {
        SCOPED_TRACE(deleteStrays ? "deleting strays" : "keeping strays");
        const fs::path from = fs::canonical(MakeScratchFolder(deleteStrays ? "m-from-d" : "m-from"));
        const fs::path to = fs::canonical(MakeScratchFolder(deleteStrays ? "m-to-d" : "m-to"));
        fs::create_directories(from / "new" / "deep");
        fs::create_directories(to / "stray-folder" / "inside");
        WriteDated(from / "stale.txt", "source, newer", std::chrono::hours(1));
        WriteDated(to / "stale.txt", "destination, older", std::chrono::hours(30));
        WriteDated(from / "fresh.txt", "source, older", std::chrono::hours(60));
        WriteDated(to / "fresh.txt", "destination, a day newer", std::chrono::hours(2));
        WriteDated(from / "same.txt", "source copy", std::chrono::hours(5));
        Write(to / "same.txt", "destination copy");
        fs::last_write_time(to / "same.txt", fs::last_write_time(from / "same.txt"));
        Write(from / "new" / "deep" / "file.bin", Pattern(70000));
        Write(to / "stray.txt", "stray");
        Write(to / "stray-folder" / "inside" / "x", "x");
        // A link in a stray folder goes with it; what it leads to stays.
        const fs::path outside = MakeScratchFolder(deleteStrays ? "outside-d" : "outside");
        Write(outside / "precious", "precious");
        fs::create_directory_symlink(outside, to / "stray-folder" / "inside" / "link");
        ASSERT_NO_FATAL_FAILURE(Connect(source, from));
        ASSERT_NO_FATAL_FAILURE(Connect(destination, to));

        ASSERT_TRUE(Mirror(deleteStrays));
        EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty()) << testing::PrintToString(EngineCalls());
        EXPECT_EQ(Read(to / "stale.txt"), "source, newer");
        EXPECT_EQ(Read(to / "fresh.txt"), "destination, a day newer");
        EXPECT_EQ(Read(to / "same.txt"), "destination copy");
        EXPECT_EQ(Read(to / "new" / "deep" / "file.bin"), Pattern(70000));
        EXPECT_EQ(fs::exists(to / "stray.txt"), !deleteStrays);
        EXPECT_EQ(fs::exists(to / "stray-folder"), !deleteStrays);
        EXPECT_EQ(Read(outside / "precious"), "precious");
        EXPECT_EQ(Read(from / "fresh.txt"), "source, older");  // the source is never written

        // A second mirror finds nothing to copy.
        const auto before = Tree(to);
        ClearTextWindow(GetTranscriptWindow());
        ASSERT_TRUE(Mirror(deleteStrays));
        EXPECT_EQ(Tree(to), before);
        EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
        const std::string transcript = TextWindowState(GetTranscriptWindow())->text;
        EXPECT_EQ(transcript.find("Transfer complete"), std::string::npos) << transcript;
        EXPECT_NE(transcript.find("XFER_GET_COMPARE_DATES: src file stale.txt"), std::string::npos) << transcript;
        source->partner = destination->partner = nullptr;
        CloseTestWindow(source);
        CloseTestWindow(destination);
        RunPendingWork();
        source = OpenTestWindow();
        destination = OpenTestWindow();
        ASSERT_TRUE(source && destination);
    }
}

}  // namespace
