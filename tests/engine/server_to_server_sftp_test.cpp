// Copies between two windows on real SFTP servers (OpenSSH's sftp-server
// run as each window's child): SFTP never takes the direct path, so every
// file is relayed chunk by chunk and arrives whole; a copy into the folder it
// comes from takes a new name instead of replacing its original.
#include "engine/command_start.h"
#include "engine/commands.h"
#include "engine/engine_clock.h"
#include "engine/poll_step.h"
#include "engine/transfer_window.h"
#include "engine/window_states.h"
#include "peers/sshd_server.h"
#include "platform/run_loop.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/sftp_window.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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

class SftpCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        fakes = InstallEngineFakes();
        InstallEngineClock(nullptr);
        source = OpenTestWindow();
        destination = OpenTestWindow();
        ASSERT_TRUE(source && destination);
    }
    void TearDown() override
    {
        source->partner = destination->partner = nullptr;
        CloseTestWindow(source);
        CloseTestWindow(destination);
        RunPendingWork();
        UninstallEngineFakes();
    }
    // The window on sftp-server serving `root`, idle in that folder, which
    // is also its home.
    void Connect(TransferWindow* tw, const fs::path& root)
    {
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        ASSERT_TRUE(ConnectSftpWindow(tw, test_peers::SftpServerCommand(root), "tester", "127.0.0.1", 22));
        SetTextField(tw->work_dir, root.string());
        SetTextField(tw->list_dir, root.string());
        SetTextField(tw->home_dir, root.string());
        RunPendingWork();
    }
    // Runs commands 19 and 18 on the pair, as the dispatcher does for a copy
    // between windows; true when both came to rest.
    bool Copy(const std::vector<std::string>& names, const std::string& mode = "Binary")
    {
        source->namelist = std::make_shared<CodedFFnameList>();
        for (const std::string& name : names) {
            CodedFFname entry;
            entry.SetName(name.c_str());
            entry.code = DOC_FF_CODE;
            entry.size = -1;
            source->namelist->Append(entry);
        }
        source->download_mode = mode;
        source->partner = destination;
        destination->partner = source;
        destination->cur_cmd = cmd_TransferPut;
        source->cur_cmd = cmd_TransferGet;
        EngineCalls().clear();
        do_command_now(destination);
        do_command_now(source);
        return platform::RunLoop::Main().runUntil(
            [&] {
                const auto rests = [](int16_t s) { return s == IDLE || s == GETTING_WD || s == GETTING_LIST; };
                return rests(source->ludra_state) && rests(destination->ludra_state) && source->partner == nullptr;
            },
            std::chrono::seconds(60));
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    EngineFakes fakes;
    TransferWindow* source = nullptr;
    TransferWindow* destination = nullptr;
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

}  // namespace
