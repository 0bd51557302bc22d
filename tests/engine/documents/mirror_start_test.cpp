// The commands a mirror gives: the local kinds with their flags, and the
// server-to-server pair (destination first, partners linked, a refused
// source cancelling the destination, two folders of one server in two
// windows).
#include "engine/commands/commands.h"
#include "engine/documents/mirror_start.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/remote_item_spec.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/location_for_address.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <vector>

using namespace test_support;

namespace {

ItemAccessSpecConstPtr Location(const std::string& url) { return test_support::LocationForAddress(url); }

// Opens a test window whenever the engine asks for a new one, unless told
// to refuse.
class OpeningGlue : public RecordingGlue {
public:
    TransferWindow* NewTransferWindow() override
    {
        if (refuse) return nullptr;
        TransferWindow* opened = OpenTestWindow();
        if (opened != nullptr) windows.push_back(opened);
        return opened;
    }
    bool refuse = false;
    std::vector<TransferWindow*> windows;
};

class MirrorStart : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        auto owned = std::make_unique<OpeningGlue>();
        glue = owned.get();
        InstallTransferWindowGlue(std::move(owned));
    }
    void TearDown() override
    {
        for (TransferWindow* opened : glue->windows) {
            opened->partner = nullptr;
            CloseTestWindow(opened);
        }
        tw->partner = nullptr;
        EngineWindowTest::TearDown();
    }
    OpeningGlue* glue = nullptr;
};

TEST_F(MirrorStart, LocalMirrorsGiveOneCommandWithTheirFlags)
{
    const struct {
        bool upload;
        bool deleteStrays;
        uint32_t command;
        uint64_t flags;
    } cases[] = {
        {true, false, cmd_Put, 0x200},
        {true, true, cmd_Put, 0x600},
        {false, false, cmd_Get, 0x2000},
        {false, true, cmd_Get, 0x6000},
    };
    const std::filesystem::path folder = MakeScratchFolder("site");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + (c.deleteStrays ? " strays" : ""));
        ConnectTestWindow(tw);
        ASSERT_EQ(StartLocalMirror(folder, Location("ftp://tester:pw@127.0.0.1/home/tester/www/"), c.upload,
                                   c.deleteStrays),
                  0);
        EXPECT_EQ(tw->cur_cmd, c.command);
        EXPECT_EQ(tw->cmd_flags, c.flags);
        EXPECT_TRUE(glue->windows.empty()) << "the connected window takes the command";
        CloseTestWindow(tw);
        tw = OpenTestWindow();
    }
}

TEST_F(MirrorStart, ServerToServerGivesTheDestinationFirstAndLinksThePair)
{
    // Two folders of one server: the window busy with the destination's
    // command does not take the source's, which gets a window of its own.
    ASSERT_EQ(StartServerToServerMirror(Location("ftp://tester:pw@127.0.0.1/home/tester/a/"),
                                        Location("ftp://tester:pw@127.0.0.1/home/tester/b/"), true),
              0);
    EXPECT_EQ(tw->cur_cmd, uint32_t(cmd_TransferPut));
    ASSERT_EQ(glue->windows.size(), 1u);
    TransferWindow* source = glue->windows[0];
    EXPECT_NE(source, tw);
    EXPECT_EQ(source->cur_cmd, uint32_t(cmd_TransferGet));
    EXPECT_EQ(tw->cmd_flags, 0x6000u);
    EXPECT_EQ(source->cmd_flags, 0x6000u);
    EXPECT_EQ(tw->partner, source);
    EXPECT_EQ(source->partner, tw);
}

TEST_F(MirrorStart, SidesThatAreNotApartAreRefusedAndGiveNothing)
{
    const struct {
        const char* source;
        const char* destination;
    } cases[] = {
        {"ftp://tester:pw@127.0.0.1/home/tester/sub/", "ftp://tester:pw@127.0.0.1/home/tester/sub/inner/"},
        {"ftp://tester:pw@127.0.0.1/home/tester/sub/inner/", "ftp://tester:pw@127.0.0.1/home/tester/sub/"},
        {"ftp://tester:pw@127.0.0.1/home/tester/sub/", "ftp://tester@127.0.0.1/home/tester/sub"},
        // One server under two names, or reached with TLS on one side.
        {"ftp://tester:pw@127.0.0.1:2121/sub/", "ftp://tester:pw@localhost:2121/sub/inner/"},
        {"ftp://tester:pw@LOCALHOST:2121/sub/inner/", "ftp://tester:pw@localhost:2121/sub/"},
        {"ftps://tester:pw@localhost/home/tester/sub/", "ftp://tester:pw@127.0.0.1/home/tester/sub/inner/"},
        {"ftp://tester@127.0.0.1/home/tester/sub/", "ftps://tester@127.0.0.1/home/tester/sub/"},
        {"ftp://tester@127.0.0.1/", "ftp://tester@127.0.0.1/home/tester/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " to " + c.destination);
        // The start looks the names up; the answers stay known.
        EXPECT_EQ(StartServerToServerMirror(Location(c.source), Location(c.destination), false), -50);
        EXPECT_FALSE(MirrorSidesAreApart(Location(c.source), Location(c.destination)));
        EXPECT_EQ(tw->cur_cmd, 0u);
        EXPECT_TRUE(glue->windows.empty());
    }
    EXPECT_TRUE(MirrorSidesAreApart(Location("ftp://tester@127.0.0.1/home/tester/sub/"),
                                    Location("ftp://tester@127.0.0.1/home/tester/subway/")));
    EXPECT_TRUE(MirrorSidesAreApart(Location("ftp://tester@127.0.0.1/home/tester/sub/"),
                                    Location("ftp://tester@127.0.0.2/home/tester/sub/inner/")));
    EXPECT_TRUE(MirrorSidesAreApart(Location("ftp://tester@127.0.0.1:2121/sub/"),
                                    Location("ftp://tester@localhost:2122/sub/inner/")));
    EXPECT_TRUE(MirrorSidesAreApart(Location("ftp://tester@127.0.0.1/sub/"), Location("ftp://ann@localhost/sub/inner/")));
}

TEST_F(MirrorStart, ARefusedSourceCancelsTheDestination)
{
    glue->refuse = true;
    EXPECT_NE(StartServerToServerMirror(Location("ftp://ann@elsewhere.invalid/x/"),
                                        Location("ftp://tester@127.0.0.1/home/tester/b/"), false),
              0);
    RunPendingWork();
    EXPECT_EQ(tw->partner, nullptr);
    EXPECT_NE(tw->ludra_state, WindowState::XFER_PUT_WAITING) << "no window waits for a partner that never comes";
    EXPECT_EQ(tw->cur_cmd, 0u);
}

TEST_F(MirrorStart, ARefusedDestinationGivesNothingToTheSource)
{
    glue->refuse = true;
    EXPECT_NE(StartServerToServerMirror(Location("ftp://tester@127.0.0.1/home/tester/b/"),
                                        Location("ftp://ann@elsewhere.invalid/x/"), false),
              0);
    EXPECT_EQ(tw->cur_cmd, 0u);
    EXPECT_EQ(tw->partner, nullptr);
}

}  // namespace
