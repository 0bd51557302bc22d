// When the file types change, every open transfer window looks its kind
// texts up again and shows them, keeping its selection.
#include "engine/services/window_glue.h"
#include "types/type_windows.h"
#include "ui/info/info_windows.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/transfer_window_test_support.h"

#include <QTableView>

#include <gtest/gtest.h>

namespace {

TEST(TypeSettingsWindowsTest, AChangeOfTheFileTypesRecomputesTheKindsOfEveryTransferWindow)
{
    transfer_test::EnsureTransferWindows();
    InstallInfoWindows();
    TransferWindow* tw = nullptr;
    ASSERT_EQ(NewTransferWindow("kinds", &tw), 0);
    TransferWindowController* window = ControllerOf(tw);
    CodedFFnameList arrived;
    arrived.Append(transfer_test::Entry("notes.txt"));
    arrived.Append(transfer_test::Entry("picture.png"));
    GetTransferWindowGlue().MergeListingEntries(tw, arrived);
    // FindByName and ItemAt count items from one, while the coded index that the model and the
    // selection take counts from zero, hence the minus one here and the plus one at ItemAt.
    const int notes = tw->file_list->FindByName("notes.txt", true) - 1;
    const QModelIndex kind = window->Model().index(window->Model().RowForCodedIndex(notes), 1);
    const QString shown = kind.data().toString();
    ASSERT_FALSE(shown.isEmpty());
    window->SelectCodedIndexes({notes}, false);

    // A kind that is stale: none.
    tw->file_list->ItemAt(notes + 1)->SetKindIndex(-1);
    // The cell reads the item afresh, so an empty text proves the stale kind took hold; without
    // this the last comparison could pass with nothing recomputed.
    EXPECT_TRUE(kind.data().toString().isEmpty());
    RecomputeKindsInAllWindows();
    // Index and row are looked up again, so the test does not depend on the item keeping its place
    // through the recompute.
    const int after = tw->file_list->FindByName("notes.txt", true) - 1;
    EXPECT_EQ(window->Model().index(window->Model().RowForCodedIndex(after), 1).data().toString(), shown);
    EXPECT_EQ(window->SelectedCodedIndexes(), std::set<int>{after}) << "the selection stays";
    transfer_test::CloseAll();
}

}  // namespace
