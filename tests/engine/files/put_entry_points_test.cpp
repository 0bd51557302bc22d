// The put panel's answers for a shortcut become put commands: a remote name makes command
// 8 with that one name, none makes command 7; the option word keeps only
// five bits of each format.
#include "engine/commands/commands.h"
#include "engine/files/put_entry_points.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "support/engine/engine_window_test.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

TEST(PutPanelFlags, FormatsUniqueNamesAndResume)
{
    struct Case {
        int format1, format2;
        bool unique, resume;
        uint64_t flags;
    };
    const Case cases[] = {
        {0, 0, false, false, 0},
        {4, 1, false, false, (uint64_t(4) << 22) | (uint64_t(1) << 27)},
        {35, 33, false, false, (uint64_t(3) << 22) | (uint64_t(1) << 27)},  // cut to five bits
        {0, 0, true, false, 0x100},
        {0, 0, false, true, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format1);
        EXPECT_EQ(put_panel_flags(c.format1, c.format2, c.unique, c.resume), c.flags);
    }
}

class PutPanelAnswerTest : public EngineWindowTest {
protected:
    // The address of the folder the window shows.
    static ItemAccessSpecConstPtr Server()
    {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", 21, "tester", std::string("pw"),
                                                       "/home/tester", nullptr);
        return boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
    }
};

TEST_F(PutPanelAnswerTest, RemoteNameSendsCommand8AndNoNameCommand7)
{
    const auto file = MakeScratchFolder("put") / "local.bin";
    WriteFile(file, "data");

    PutPanelAnswer named;
    named.as_name = true;
    named.name.SetName("remote.bin");
    named.items = {file};
    shortcut_put_panel_answer(Server(), named);
    EXPECT_EQ(tw->last_cmd, uint32_t(cmd_PutAs));
    EXPECT_EQ(tw->ludra_state, WindowState::PUT_SETTING_UP);
    EXPECT_STREQ(tw->cur_name.name, "remote.bin");

    set_state(tw, WindowState::IDLE);
    PutPanelAnswer plain;
    plain.items = {file};
    shortcut_put_panel_answer(Server(), plain);
    EXPECT_EQ(tw->last_cmd, uint32_t(cmd_Put));
    EXPECT_EQ(tw->ludra_state, WindowState::RPUT_START);
}

}  // namespace
