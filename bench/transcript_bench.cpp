// The transcript's cost per line, as a listing pays it for each entry it
// reads: long-name lines through the filter into the hidden transcript
// window (offscreen), which is pruned as it grows, with a pass of the event
// loop after each batch of 100 lines, as a listing reads them; once one
// tprintf call a line, once held and written together.
#include "../tests/ui/ui_test_support.h"

#include "core/transcript.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_ListingLinesToTheHiddenWindow(benchmark::State& state)
{
    ui_test::EnsureApplication();
    constexpr int kBatch = 100;
    int64_t entry = 0;
    for (auto _ : state) {
        for (int line = 0; line < kBatch; ++line) {
            const std::string name = "file-" + std::to_string(entry++) + ".txt";
            tprintf("-rw-r--r--    1 ludratest ludratest        0 Dec 20 13:39 %s\n", name.c_str());
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ListingLinesToTheHiddenWindow)->MinTime(2.0);

// The same lines as a listing writes them: held, and written together when
// the batch has been read.
void BM_HeldListingLinesToTheHiddenWindow(benchmark::State& state)
{
    ui_test::EnsureApplication();
    constexpr int kBatch = 100;
    int64_t entry = 0;
    for (auto _ : state) {
        for (int line = 0; line < kBatch; ++line) {
            const std::string text =
                "-rw-r--r--    1 ludratest ludratest        0 Dec 20 13:39 file-" + std::to_string(entry++) + ".txt";
            TranscriptHoldLine(text.c_str());
        }
        TranscriptFlushHeldLines();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_HeldListingLinesToTheHiddenWindow)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
