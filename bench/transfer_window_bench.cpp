// The transfer window's table over a listing of 100,000 entries, offscreen:
// converting rows to listing indexes while the filter hides half of them,
// a keystroke in the filter, and a header click (the sort and the table's
// repaint, which together make one pass of the event loop).
#include "engine/services/window_access_services.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_glue_qt.h"
#include "ui/transfer/window_lifecycle.h"
#include "ui/window_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr int kEntries = 100000;

// Builds the window on the first call and hands the same one to each later caller, so a filter or
// sort order set by one benchmark is still there for the next.
TransferWindowController* WindowWithListing()
{
    static TransferWindowController* window = nullptr;
    if (window != nullptr) return window;
    // QApplication keeps references to argc and argv, so they are static to outlive this call.
    static int argc = 1;
    static char name[] = "transfer_window_bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    InstallWindowServices();
    InstallEngineTransferWindowServices();
    AllocateTransferWindows();
    InstallTransferWindows();
    TransferWindow* tw = nullptr;
    NewTransferWindow("bench", &tw);
    // A fixed seed gives the same listing on every run, which keeps results comparable.
    std::mt19937 random(1);
    CodedFFnameList listing;
    for (int at = 0; at < kEntries; ++at) {
        CodedFFname entry;
        // Every other name holds "even", which the filter keeps.
        const std::string text = "file " + std::to_string(random() % 1000000) + (at % 2 == 0 ? " even" : " odd") +
                                 (at % 7 == 0 ? ".txt" : ".bin");
        entry.SetName(text.c_str());
        entry.code = at % 50 == 0 ? FOLDER_FF_CODE : DOC_FF_CODE;
        entry.size = int64_t(random() % 100000000);
        entry.ldate = 3700000000 + int64_t(random() % 100000000);
        listing.Append(entry);
    }
    GetTransferWindowGlue().MergeListingEntries(tw, listing);
    window = ControllerOf(tw);
    window->show();
    // Handles the events that showing the window has queued, so they don't fall into the first
    // timed pass.
    QApplication::processEvents();
    return window;
}

void BM_RowConversionHalfHidden(benchmark::State& state)
{
    TransferWindowController* window = WindowWithListing();
    window->Model().SetFilter(std::string("even"));
    // Counted after the filter is set, so the loop walks just the rows left visible.
    const int rows = window->Model().rowCount();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int row = 0; row < rows; row += 97) sum += window->Model().CodedIndexForRow(row);
        benchmark::DoNotOptimize(sum);
    }
    // Rounds up because row 0 counts too: 50,000 rows give 516 conversions, rows 0 to 49,955.
    state.SetItemsProcessed(state.iterations() * ((rows + 96) / 97));
    // The window is shared, so the filter is taken off again.
    window->Model().SetFilter(std::nullopt);
}

void BM_FilterKeystroke(benchmark::State& state)
{
    TransferWindowController* window = WindowWithListing();
    bool longer = false;
    for (auto _ : state) {
        // Alternates so that each pass really changes the filter: "even." fits every second entry,
        // "even.t" just every fourteenth, those with at divisible by both 2 and 7.
        window->Model().SetFilter(std::string(longer ? "even.t" : "even."));
        longer = !longer;
    }
    window->Model().SetFilter(std::nullopt);
}

// Manual time: the whole pass, the sort and the repaint that follows it.
void BM_HeaderClickPass(benchmark::State& state)
{
    TransferWindowController* window = WindowWithListing();
    const ListingColumn columns[] = {ListingColumn::Size, ListingColumn::Date, ListingColumn::Kind, ListingColumn::Name};
    int next = 0;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        window->SortByColumn(columns[next++ % 4]);
        // repaint() paints at once, where update() would only queue it, so painting falls inside
        // the measured time.
        window->Table().viewport()->repaint();
        QApplication::processEvents();
        const double seconds = clock.nsecsElapsed() / 1e9;
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["longest_ms"] = longest * 1000;
}

}  // namespace

BENCHMARK(BM_RowConversionHalfHidden);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);
// Eight passes over four columns sort by each column twice.
BENCHMARK(BM_HeaderClickPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

BENCHMARK_MAIN();
