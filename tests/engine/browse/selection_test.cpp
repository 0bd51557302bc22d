// Name lists from the selection, and the one-file upload set-up that no
// poll step may interrupt.
#include "engine/browse/selection.h"

#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Checks the name lists built from a window's selection and the polling flag that blocks steps
// during an upload's set-up. Two test doubles take the place of engine services: one returns the
// rows a test gives it, the other notes the window's flag and the line-ending style while
// begin_upload runs. Both tests install the fakes before their own double and close the window
// before uninstalling them.
class SelectedRows : public RecordingGlue {
public:
    std::vector<CodedFFname> SelectedItemsList(TransferWindow*) override { return rows; }
    std::vector<CodedFFname> rows;
};

class PollingSeen : public RecordingTransferData {
public:
    int16_t begin_upload(const BeginUploadArgs& args) override
    {
        // Read during the call, because the flag already has its former value again when
        // begin_window_upload returns.
        sawPolling = tw->polling;
        eolStyle = args.eol_style;
        return 0;
    }
    TransferWindow* tw = nullptr;
    bool sawPolling = false;
    int16_t eolStyle = -1;
};

TEST(Selection, NameListsFollowTheSelectionAndStartEmpty)
{
    InstallEngineFakes();
    auto glue = std::make_unique<SelectedRows>();
    // Ownership moves to the installed glue on the next line, so this pointer is the only way left
    // to change the rows.
    SelectedRows* rows = glue.get();
    InstallTransferWindowGlue(std::move(glue));
    TransferWindow* tw = OpenTestWindow();

    CodedFFnameList names;
    CodedFFname stale;
    stale.SetName("stale");
    names.Append(stale);
    get_selected_names(tw, names);
    // The list is emptied before it is filled, so "stale" is gone even though nothing is selected.
    EXPECT_EQ(names.Count(), 0);
    EXPECT_FALSE(selection_has_items(tw));
    EXPECT_FALSE(selection_is_multiple(tw));

    CodedFFname a, b;
    a.SetName("a");
    b.SetName("b");
    rows->rows = {a, b};
    get_selected_names(tw, names);
    ASSERT_EQ(names.Count(), 2);
    CodedFFname second;
    // Names count from 1, so 2 is the last of the two.
    ASSERT_TRUE(names.Get(2, second));
    EXPECT_STREQ(second.name, "b");
    EXPECT_TRUE(indexes_are_multiple(tw, {3, 9}));
    EXPECT_FALSE(indexes_are_multiple(tw, {3}));
    CloseTestWindow(tw);
    UninstallEngineFakes();
}

TEST(Selection, UploadSetUpBlocksStepsAndRestoresThePollingFlag)
{
    InstallEngineFakes();
    auto data = std::make_unique<PollingSeen>();
    PollingSeen* seen = data.get();
    InstallTransferDataServices(std::move(data));
    TransferWindow* tw = OpenTestWindow();
    seen->tw = tw;

    EXPECT_EQ(begin_window_upload(tw, 0, "/tmp/a.txt"), 0);
    EXPECT_TRUE(seen->sawPolling);
    EXPECT_FALSE(tw->polling);
    EXPECT_EQ(seen->eolStyle, 3);  // FTP uploads of text end lines with CR LF

    tw->polling = true;  // called from inside a step
    tw->connection_type = 3;
    EXPECT_EQ(begin_window_upload(tw, 0, "/tmp/a.txt"), 0);
    // The flag returns to the value it had before the call. Clearing it would let another step
    // start inside the one still running.
    EXPECT_TRUE(tw->polling);
    EXPECT_EQ(seen->eolStyle, 0);
    tw->polling = false;
    CloseTestWindow(tw);
    UninstallEngineFakes();
}

}  // namespace
