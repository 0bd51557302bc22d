// The file table of a transfer window: rows hidden by the filter without a
// proxy model, the item-count lines, the header's sort kept in the user
// defaults, the refresh button's states, and Tab through the names.
#include "transfer_window_test_support.h"

#include "engine/window/window_states.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/window_actions.h"
#include "ui/transfer/window_texts.h"

#include <QAccessible>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <memory>

using namespace transfer_test;
using ::testing::HasSubstr;

namespace {

class FileTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTransferWindows();
        ASSERT_EQ(NewTransferWindow("test", &tw), 0);
        window = ControllerOf(tw);
    }
    void TearDown() override { CloseAll(); }

    // Names in listing order; those holding "hide" are hidden by the filter "keep".
    void List(const std::vector<std::string>& names)
    {
        CodedFFnameList arrived;
        for (const std::string& name : names) arrived.Append(Entry(name));
        TransferWindowGlue& glue = GetTransferWindowGlue();
        // Merging adds to the entries already there and keeps them in order, so a test can call
        // List again to let more entries arrive.
        glue.MergeListingEntries(tw, arrived);
    }
    // Reads the names through the model as the table does, so entries hidden by the filter don't
    // appear and the order is the one on screen.
    QStringList Rows() const
    {
        QStringList names;
        for (int row = 0; row < window->Model().rowCount(); ++row)
            names << window->Model().index(row, 0).data().toString();
        return names;
    }
    std::vector<int> Hidden() const { return window->Model().HiddenIndexes(); }

    TransferWindow* tw = nullptr;
    TransferWindowController* window = nullptr;
};

// With b-hide at index 1 hidden, the two rows left stand for the indexes 0 and 2. Row 1 therefore
// maps to index 2 and back again.
TEST_F(FileTableTest, HiddenRowsMapBetweenRowsAndListingIndexes)
{
    List({"a-keep", "b-hide", "c-keep"});
    window->Model().SetFilter(std::string("keep"));
    FileListModel& model = window->Model();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.CodedIndexForRow(1), 2);
    EXPECT_EQ(model.RowForCodedIndex(2), 1);
    EXPECT_EQ(Rows(), QStringList({"a-keep", "c-keep"}));
    EXPECT_EQ(model.CodedIndexesForRows({0, 1}), std::set<int>({0, 2}));

    // An empty filter hides nothing; ending the search shows every entry.
    model.SetFilter(std::string());
    EXPECT_EQ(model.rowCount(), 3);
    model.SetFilter(std::string("keep"));
    model.SetFilter(std::nullopt);
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(FileTableTest, InsertingAndRemovingEntriesMovesTheHiddenIndexes)
{
    // Hidden {1, 3}: an entry arriving at 1 moves them to {2, 4}.
    List({"a-keep", "b-hide", "c-keep", "d-hide"});
    window->Model().SetFilter(std::string("keep"));
    ASSERT_EQ(Hidden(), std::vector<int>({1, 3}));
    List({"aa-keep"});
    EXPECT_EQ(Hidden(), std::vector<int>({2, 4}));
    EXPECT_EQ(Rows(), QStringList({"a-keep", "aa-keep", "c-keep"}));

    // Removing {1, 2} with hidden {2, 5} leaves {3}.
    tw->file_list->RemoveAll();
    // The filter is ended while the list is empty, so the hidden indexes {2, 4} of the old entries
    // aren't carried into the new listing.
    window->Model().SetFilter(std::nullopt);
    List({"a-keep", "b-keep", "c-hide", "d-keep", "e-keep", "f-hide"});
    window->Model().SetFilter(std::string("keep"));
    ASSERT_EQ(Hidden(), std::vector<int>({2, 5}));
    // List positions count from 1, so 3 and 2 are the indexes 2 and 1. The higher one goes first,
    // because removing position 2 would move the entry at 3.
    tw->file_list->Remove(3);
    tw->file_list->Remove(2);
    // The window is told after the list has changed, but with the indexes the entries had before.
    // Hidden 2 is itself removed, and hidden 5 has two removed entries ahead of it and becomes 3.
    window->EntriesRemoved({1, 2});
    EXPECT_EQ(Hidden(), std::vector<int>({3}));
    EXPECT_EQ(Rows(), QStringList({"a-keep", "d-keep", "e-keep"}));
}

TEST_F(FileTableTest, SelectionFollowsEntriesThatArriveAndLeave)
{
    List({"b", "d"});
    // Index 1 is d. When a and c arrive the list reads a, b, c, d, so the selection has to move to
    // 3, which the glue reports as row 4. Taking out an entry ahead of it brings it down to 2.
    window->SelectCodedIndexes({1}, false);
    List({"a", "c"});
    EXPECT_EQ(window->SelectedCodedIndexes(), std::set<int>({3}));
    EXPECT_EQ(GetTransferWindowGlue().SelectedRows(tw), std::set<int>({4}));
    GetTransferWindowGlue().RemoveListingEntry(tw, 1);
    EXPECT_EQ(window->SelectedCodedIndexes(), std::set<int>({2}));
}

// Counts are grouped as an English-speaking user's locale groups them.
class EnglishLocale {
public:
    // The variable is set for as long as the object lives, so it has to be declared before the
    // first text is made.
    EnglishLocale() { ::setenv("LC_ALL", "en_US.UTF-8", 1); }
    ~EnglishLocale() { ::unsetenv("LC_ALL"); }
};

TEST(ItemCountTextTest, FourLinesByFilterAndSelection)
{
    EnglishLocale english;
    struct Case {
        int64_t total, shown, selected;
        const char* text;
    };
    // The counts are total, shown and selected. With a filter and a selection together, the
    // selection is counted against the shown entries, 3 of 17, and the total follows. Selecting
    // all five still gives the "of" form.
    const std::array<Case, 6> cases = {{
        {0, 0, 0, "0 items"},
        {1234, 1234, 0, "1,234 items"},
        {1234, 1234, 2, "2 of 1,234 selected"},
        {1234, 17, 0, "17 of 1,234 shown"},
        {1234, 17, 3, "3 of 17 selected; 1,234 total"},
        {5, 5, 5, "5 of 5 selected"},
    }};
    for (const Case& c : cases) EXPECT_EQ(ItemCountText(c.total, c.shown, c.selected), c.text);
}

TEST_F(FileTableTest, ItemCountLineFollowsTheTable)
{
    EnglishLocale english;
    std::vector<std::string> names;
    // Every second name gets the suffix, so the filter "odd" leaves 617 of the 1,234 entries.
    for (int at = 0; at < 1234; ++at) names.push_back("file" + std::to_string(at) + (at % 2 ? "-odd" : ""));
    List(names);
    auto* line = window->findChild<QLabel*>("itemCountTextField");
    EXPECT_EQ(line->text(), "1,234 items");
    window->Model().SetFilter(std::string("odd"));
    // Setting the filter directly on the model doesn't go through the window, so the line is
    // updated by hand. The selection below goes through the window and needs no such call.
    window->UpdateItemCountText();
    EXPECT_EQ(line->text(), "617 of 1,234 shown");
    window->SelectCodedIndexes({1, 3}, false);
    EXPECT_EQ(line->text(), "2 of 617 selected; 1,234 total");
    // A screen reader reads the line's text, and what the line is for.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), "2 of 617 selected; 1,234 total");
    EXPECT_EQ(read->text(QAccessible::Description), "Item count");
}

TEST_F(FileTableTest, SizeOrderIsKeptInTheUserDefaults)
{
    List({"small", "large", "middle"});
    CodedFFnameList sized;
    // The entries just listed were made without sizes, so they are replaced by ones whose sizes
    // differ and can be put in order.
    tw->file_list->RemoveAll();
    sized.Append(Entry("small", DOC_FF_CODE, 10));
    sized.Append(Entry("large", DOC_FF_CODE, 3000));
    sized.Append(Entry("middle", DOC_FF_CODE, 200));
    GetTransferWindowGlue().MergeListingEntries(tw, sized);
    window->SelectCodedIndexes({0}, false);  // "large" in name order

    // Size sorts largest first the first time; the selection stays on its entry.
    window->SortByColumn(ListingColumn::Size);
    EXPECT_EQ(Rows(), QStringList({"large", "middle", "small"}));
    EXPECT_EQ(window->SelectedCodedIndexes(), std::set<int>({0}));

    // The stored file is read from disk through plistutil, so the test sees what was really
    // written and not a value held in memory. The pipe closes itself when the function is left,
    // also when an assertion ends it early.
    const std::string file = platform::UserDefaults::Domain(platform::kApplicationDomain).filePath().string();
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(("plistutil -i '" + file + "' -f xml").c_str(), "r"),
                                                  pclose);
    ASSERT_TRUE(pipe);
    std::string text;
    // The output is gathered in blocks until a read returns nothing, so its length isn't limited
    // by the buffer.
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, count);
    EXPECT_THAT(text, HasSubstr("<key>TransferWindowSortColumnId</key>\n\t<string>Size</string>"));
    EXPECT_THAT(text, HasSubstr("<key>TransferWindowSortAscending</key>\n\t<false/>"));

    // The next window opens in that order; a second click turns it round.
    TransferWindow* next = nullptr;
    ASSERT_EQ(NewTransferWindow("next", &next), 0);
    // The new window was never sorted itself, so its order can come only from the defaults.
    EXPECT_EQ(ControllerOf(next)->Model().Order().column, ListingColumn::Size);
    EXPECT_FALSE(ControllerOf(next)->Model().Order().ascending);
    // Sorting by the column already in use reverses the direction, here from largest first to
    // smallest first.
    window->SortByColumn(ListingColumn::Size);
    EXPECT_EQ(Rows(), QStringList({"small", "middle", "large"}));
    // The order is kept beyond this window, so the test goes back to names; other tests count
    // their indexes in name order.
    window->SortByColumn(ListingColumn::Name);
}

TEST(RefreshButtonTest, EnabledByStateKind)
{
    struct Case {
        int state;
        bool plain, powerUser;
    };
    // The preference opens the button for the two states in which the window is at work,
    // connecting and listing. It doesn't help a window that isn't connected, and the idle states
    // need no preference.
    const std::array<Case, 5> cases = {{
        {WindowState::NOT_CONNECTED, false, false},
        {WindowState::IDLE_DISC, true, true},
        {WindowState::IDLE, true, true},
        {WindowState::CONNECTING, false, true},
        {WindowState::GETTING_LIST, false, true},
    }};
    for (const Case& c : cases) {
        // Adds the state to the message of a failed check, which would otherwise not show which
        // case it came from.
        SCOPED_TRACE(c.state);
        EXPECT_EQ(RefreshButtonEnabled(c.state, false), c.plain);
        EXPECT_EQ(RefreshButtonEnabled(c.state, true), c.powerUser);
    }
}

TEST_F(FileTableTest, TabStepsThroughShownNamesInNameOrder)
{
    List({"alpha", "beta-hide", "gamma", "delta"});
    window->SortByColumn(ListingColumn::Size);  // a table order other than names
    const auto select = [&](const char* name) {
        window->SelectCodedIndexes({tw->file_list->FindByName(name, true) - 1}, false);
    };
    // Reads the name of the first selected entry. Something must be selected, as the beginning of
    // an empty set can't be dereferenced.
    const auto selected = [&] {
        CodedFFname entry;
        tw->file_list->Get(*window->SelectedCodedIndexes().begin() + 1, entry);
        return std::string(entry.name);
    };
    select("alpha");
    window->TabToNextItem(false);
    EXPECT_EQ(selected(), "beta-hide");
    // Beta-hide has no "l" and drops out along with gamma, so the step from alpha now passes over
    // it to delta.
    window->Model().SetFilter(std::string("l"));  // alpha, delta shown
    select("alpha");
    window->TabToNextItem(false);
    EXPECT_EQ(selected(), "delta");
    // Passing true steps backwards. At the first shown name there is nowhere to go, and the
    // selection stays instead of wrapping round to delta.
    window->TabToNextItem(true);
    EXPECT_EQ(selected(), "alpha");
    window->TabToNextItem(true);  // nothing shown before alpha
    EXPECT_EQ(selected(), "alpha");
    // Sorting by size above was stored in the user defaults, so the name order is put back for the
    // tests that follow.
    window->SortByColumn(ListingColumn::Name);
}

}  // namespace
