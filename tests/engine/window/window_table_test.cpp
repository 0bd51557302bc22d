// The table of 256 records: ids that are never reused, the values of a
// freshly constructed slot, and lookups by id.
#include "engine/window/transfer_window.h"

#include "engine/window/poll_step.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

#include <set>

using namespace test_support;

namespace {

constexpr uint32_t FourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// The table is built once per program and every construction of a slot
// takes the next id: what earlier cases (or runs) opened has moved the
// counter, so the ids are checked against the highest one in the table.
TEST(WindowTable, SlotsCarryDistinctIdsAndAnOpenedWindowGetsTheNextOne)
{
    InstallEngineFakes();
    std::set<uint32_t> ids;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        EXPECT_NE(twinds[slot].window_id, 0u);
        EXPECT_TRUE(ids.insert(twinds[slot].window_id).second) << "slot " << slot << " shares its id";
        EXPECT_FALSE(twinds[slot].mAnnex);
    }
    ASSERT_GE(*ids.begin(), 1u);
    const uint32_t highest = *ids.rbegin();
    TransferWindow* tw = OpenTestWindow();
    EXPECT_EQ(tw, &twinds[0]);
    EXPECT_EQ(tw->window_id, highest + 1);
    CloseTestWindow(tw);
    EXPECT_EQ(twinds[0].window_id, highest + 2);
    EXPECT_EQ(TransferWindowFromID(highest + 1), nullptr);
    EXPECT_EQ(TransferWindowFromID(0), nullptr);
    EXPECT_EQ(TransferWindowFromID(highest + 2), &twinds[0]);
    UninstallEngineFakes();
}

TEST(WindowTable, AFreshSlotHoldsItsConstructionValues)
{
    InstallEngineFakes();
    TransferWindow* tw = OpenTestWindow();
    tw->ludra_state = WindowState::IDLE;
    tw->port_number = 990;
    SetTextField(tw->hostname, "host");
    CloseTestWindow(tw);
    const TransferWindow& fresh = twinds[0];
    EXPECT_EQ(fresh.port_number, 21);
    EXPECT_EQ(fresh.upload_format, FourCC("fAUT"));
    EXPECT_EQ(fresh.ludra_state, 0);
    EXPECT_EQ(fresh.last_state, 0);
    EXPECT_STREQ(fresh.hostname, "");
    EXPECT_EQ(fresh.cur_name.code, UNKNOWN_FF_CODE);
    EXPECT_TRUE(fresh.validate_certificates);
    EXPECT_EQ(fresh.download_mode, "Automatic");
    EXPECT_FALSE(fresh.protocol);
    EXPECT_FALSE(fresh.retry_error);
    UninstallEngineFakes();
}

TEST(WindowTable, APollForAClosedWindowDoesNothingAlsoAfterItsSlotIsReused)
{
    InstallEngineFakes();
    TransferWindow* tw = OpenTestWindow();
    const uint32_t oldID = tw->window_id;
    poll_soon(tw);              // in flight while the window closes
    poll_later_by_id(oldID, 0); // and a wake-up by id
    CloseTestWindow(tw);
    TransferWindow* reused = OpenTestWindow();
    ASSERT_EQ(reused, tw);
    ASSERT_NE(reused->window_id, oldID);
    reused->ludra_state = WindowState::IDLE;  // a poll would step it: 106 clears poll_again
    reused->poll_again = 7;
    RunPendingWork();
    EXPECT_EQ(reused->poll_again, 7u);
    cancel_poll_again_by_id(oldID);
    EXPECT_EQ(reused->poll_again, 7u);
    CloseTestWindow(reused);
    UninstallEngineFakes();
}

}  // namespace
