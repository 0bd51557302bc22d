// Names typed into the name sheets of a connected window: what ".", "..",
// "/", plain names and addresses turn into, against a scripted server.
#include "engine/commands/commands.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/browse/typed_names.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_window_test.h"
#include "support/headless_services.h"

#include <gtest/gtest.h>

using namespace test_support;
using namespace WindowState;

namespace {

class TypedNamesTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        SetTextField(tw->home_dir, "/home/tester");
    }
    // Steps the window until the command's own steps are about to begin
    // (or it rests): what the typed name chose is still in the window then.
    void Settle()
    {
        for (int turn = 0; turn < 200; ++turn) {
            const int16_t state = tw->ludra_state;
            if (state == IDLE || state == IDLE_DISC || state == GET_NO_CHNG_DIR || state == RDEL_START ||
                state == RINFO_START)
                return;
            poll_once(tw);
            fakes.clock->Advance(1);
        }
    }
};

TEST_F(TypedNamesTest, SpecialNamesAndAddressesNameTheirItems)
{
    struct Case {
        int32_t command;
        const char* folder;  // the window's current folder
        const char* text;
        bool accepted;
        const char* cwd;        // the folder change the command needs first, or null
        const char* serverAt;   // where the server then says it is
        const char* name;       // the item the command runs on
    };
    const std::string kLongName(600, 'n');
    const Case cases[] = {
        {cmd_Get, "/home/tester", "report.txt", true, nullptr, nullptr, "report.txt"},
        {cmd_Get, "/home/tester", ".", true, "/home/", "/home", "tester"},
        {cmd_Get, "/home/tester", "..", true, "/", "/", "home"},
        {cmd_Get, "/", "..", false, nullptr, nullptr, nullptr},
        {cmd_Get, "/home/tester", "/", true, "/", "/", ""},
        {cmd_GetInfo, "/home/tester", ".", true, nullptr, nullptr, "."},
        {cmd_Delete, "/home/tester", "ftp://127.0.0.1/", false, nullptr, nullptr, nullptr},
        {cmd_Get, "/home/tester", kLongName.c_str(), false, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text).substr(0, 20) + " in " + c.folder);
        if (!tw->protocol) protocol = ConnectTestWindow(tw);
        set_state(tw, IDLE);
        SetTextField(tw->work_dir, c.folder);
        SetTextField(tw->list_dir, c.folder);
        EngineCalls().clear();
        if (c.serverAt != nullptr) protocol->workingFolder = c.serverAt;
        EXPECT_EQ(do_typed_name_command(c.command, tw, 0, c.text, nullptr), c.accepted);
        Settle();
        if (!c.accepted) {
            EXPECT_EQ(tw->ludra_state, IDLE);
            continue;
        }
        if (c.cwd != nullptr) {
            EXPECT_TRUE(Called(std::string("ftp_cwd ") + c.cwd));
        } else {
            EXPECT_FALSE(Called("ftp_cwd"));
        }
        CodedFFname item;
        if (c.command == cmd_GetInfo) {
            ASSERT_TRUE(tw->info_list && tw->info_list->Get(1, item));
        } else {
            ASSERT_TRUE(tw->namelist->Get(1, item)) << tw->ludra_state;
        }
        EXPECT_STREQ(item.name, c.name);
    }
}

TEST_F(TypedNamesTest, TextThatIsNoAddressWithoutAWindowRunsNothing)
{
    EXPECT_FALSE(do_typed_name_command(cmd_Get, nullptr, 0, "just words", nullptr));
    EXPECT_EQ(tw->ludra_state, IDLE);
}

}  // namespace
