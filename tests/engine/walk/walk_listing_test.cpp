// What a walk does with what a server lists: names that are not plain
// names never reach a command or the local disk, and a folder whose path
// is not where its name says (a link) is never walked into.
#include "engine/commands/commands.h"
#include "engine/commands/command_start.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace test_support;

namespace {

CodedFFname Entry(const std::string& name, int16_t code)
{
    CodedFFname entry;
    std::memcpy(entry.name, name.data(), std::min(name.size(), kCodedNameSize - 1));
    entry.code = code;
    entry.size = code == DOC_FF_CODE ? 1 : -1;
    return entry;
}

// A server held in memory: folders by absolute path with their entries;
// `leads` sends a change into a folder somewhere else, as a link does.
// Every command it is given is recorded.
class TreeProtocol : public ScriptedProtocol {
public:
    std::map<std::string, std::vector<CodedFFname>> folders;
    std::map<std::string, std::string> leads;
    std::set<std::string> stalls;  // folders whose listing never comes
    std::vector<std::string> commands;
    std::string cwd = "/";

    bool ftp_unix_paths() override { return true; }
    DomainError ftp_cwd(const char* name) override
    {
        commands.push_back(std::string("CWD ") + name);
        std::string path = name[0] == '/' ? std::string(name) : Join(cwd, name);
        if (auto lead = leads.find(path); lead != leads.end()) path = lead->second;
        if (folders.count(path) == 0) return DomainError::FromOSStatus(-30006);
        cwd = path;
        return {};
    }
    DomainError ftp_pwd(char* folder, size_t size) override
    {
        std::snprintf(folder, size, "%s", cwd.c_str());
        return {};
    }
    DomainError ftp_list(CodedFFnameList* list) override
    {
        commands.push_back("LIST " + cwd);
        if (stalls.count(cwd)) return kDomainErrorInProgress;
        list->Append(Entry(".", FOLDER_FF_CODE));
        list->Append(Entry("..", FOLDER_FF_CODE));
        for (const CodedFFname& entry : folders[cwd]) list->Append(entry);
        return {};
    }
    DomainError ftp_delete(const char* name) override
    {
        commands.push_back(std::string("DELE ") + name);
        return {};
    }
    DomainError ftp_rmdir(const char* name) override
    {
        commands.push_back(std::string("RMD ") + name);
        return {};
    }

private:
    static std::string Join(const std::string& folder, const std::string& name)
    {
        return folder == "/" ? "/" + name : folder + "/" + name;
    }
};

class WalkListingTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        auto tree = std::make_unique<TreeProtocol>();
        server = tree.get();
        tw->protocol = std::move(tree);
        set_protocol_callbacks(tw);
        SetTextField(tw->work_dir, "/");
        SetTextField(tw->list_dir, "/");
        server->folders["/"] = {Entry("top", FOLDER_FF_CODE)};
    }
    void Run(uint32_t command, const std::string& name)
    {
        tw->namelist = std::make_shared<CodedFFnameList>();
        tw->namelist->Append(Entry(name, UNKNOWN_FF_CODE));
        tw->cur_cmd = command;
        do_command_now(tw);
        for (int turn = 0; turn < 100 && RunPendingWork() > 0; ++turn) {
        }
    }
    bool AnyCommandNames(const std::string& part) const
    {
        for (const std::string& command : server->commands) {
            if (command.find(part) != std::string::npos) return true;
        }
        return false;
    }
    TreeProtocol* server = nullptr;
};

const std::vector<std::string> kHostileNames = {"../x", "a/b", "ftp://host/x", "cr\rname", "lf\nname", ""};

TEST_F(WalkListingTest, HostileNamesNeverReachACommand)
{
    for (const std::string& name : kHostileNames) {
        server->folders["/top"].push_back(Entry(name, DOC_FF_CODE));
        if (!name.empty()) server->folders["/top"].push_back(Entry(name + "dir", FOLDER_FF_CODE));
    }
    server->folders["/top"].push_back(Entry("ok.txt", DOC_FF_CODE));
    Run(cmd_Delete, "top");
    EXPECT_EQ(server->commands, (std::vector<std::string>{"CWD top", "LIST /top", "DELE ok.txt", "CWD /", "RMD top"}));
    const auto sheets = EngineCallsStartingWith("ErrorSheet");
    ASSERT_EQ(sheets.size(), 1u);  // the command says it left items behind
    EXPECT_EQ(sheets[0].rfind("ErrorSheet -37", 0), 0u);
}

TEST_F(WalkListingTest, FoldersThatLeadElsewhereAreDeletedAsLinks)
{
    server->folders["/top"] = {Entry("loop", FOLDER_FF_CODE), Entry("away", FOLDER_FF_CODE),
                               Entry("real", FOLDER_FF_CODE)};
    server->folders["/top/real"] = {};
    server->folders["/other"] = {Entry("precious", DOC_FF_CODE)};
    server->leads["/top/loop"] = "/top";
    server->leads["/top/away"] = "/other";
    Run(cmd_Delete, "top");
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    EXPECT_FALSE(AnyCommandNames("precious"));
    EXPECT_FALSE(AnyCommandNames("LIST /other"));
    EXPECT_EQ(std::count(server->commands.begin(), server->commands.end(), "LIST /top"), 1);
    for (const char* expected : {"DELE loop", "DELE away", "RMD real", "RMD top"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(AnyCommandNames(expected));
    }
}

TEST_F(WalkListingTest, HostileFolderNamesMakeNoLocalFolders)
{
    const fs::path destination = MakeScratchFolder("download") / "into";
    fs::create_directories(destination);
    for (const std::string& name : kHostileNames) server->folders["/top"].push_back(Entry(name, FOLDER_FF_CODE));
    server->folders["/top"].push_back(Entry("good", FOLDER_FF_CODE));
    server->folders["/top/good"] = {};
    tw->local_files = {destination};
    Run(cmd_Get, "top");
    EXPECT_FALSE(AnyCommandNames("CWD .."));
    EXPECT_FALSE(AnyCommandNames("a/b"));
    std::vector<std::string> made;
    for (const auto& item : fs::recursive_directory_iterator(destination.parent_path()))
        made.push_back(fs::relative(item.path(), destination.parent_path()).string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"into", "into/top", "into/top/good"}));
}

TEST_F(WalkListingTest, AStalledListingFailsAsAStall)
{
    server->folders["/top"] = {};
    server->stalls.insert("/top");
    DisableAutoRetry.Set(true);
    Run(cmd_GetInfo, "top");
    ASSERT_EQ(tw->ludra_state, WindowState::RINFO_GET_LIST);
    fakes.clock->Set(fakes.clock->Ticks() + uint32_t(StallTimeout.Get()) * 60 + 1);
    do_poll(tw);
    DisableAutoRetry.Set(false);
    const auto sheets = EngineCallsStartingWith("ErrorSheet");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].rfind("ErrorSheet -30036", 0), 0u) << sheets[0];
}

// A clock that moves on by a tick each time it is read.
class SteppingClock : public FakeEngineClock {
public:
    uint32_t Ticks() override { return ++mTicks; }

private:
    uint32_t mTicks = 1000;
};

TEST_F(WalkListingTest, AHugeFolderGivesTheLoopBackBetweenEntries)
{
    constexpr int kFiles = 20000;
    auto& files = server->folders["/top"];
    for (int index = 0; index < kFiles; ++index) files.push_back(Entry("f" + std::to_string(index), DOC_FF_CODE));
    InstallEngineClock(std::make_unique<SteppingClock>());
    tw->namelist = std::make_shared<CodedFFnameList>();
    tw->namelist->Append(Entry("top", UNKNOWN_FF_CODE));
    tw->cur_cmd = cmd_GetInfo;
    do_command_now(tw);
    int polls = 0;
    while (tw->ludra_state != WindowState::RINFO_START || tw->namelist->Count() < kFiles) {
        do_poll(tw);
        ASSERT_LT(++polls, 10);
    }
    do_poll(tw);
    EXPECT_EQ(tw->ludra_state, WindowState::RINFO_START);  // one poll took some entries and gave the loop back
    EXPECT_GT(tw->info_file_count, 0);
    EXPECT_LT(tw->info_file_count, kFiles);
    while (tw->ludra_state == WindowState::RINFO_START) do_poll(tw);
    EXPECT_EQ(tw->info_file_count, kFiles);
    EXPECT_EQ(tw->info_folder_count, 1);
}

}  // namespace
