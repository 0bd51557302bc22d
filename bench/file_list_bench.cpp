// How fast a window's listing of 100,000 entries reorders and filters: a
// header click on each column (the rows' collation keys and kinds already
// made, as in a window that shows the listing), the first sort of a listing
// just read (keys and kinds made during the sort), one keystroke in the
// search field (the filter tried on every row) and a listing merged in as it
// arrives, 1,000 entries at a time.
#include "model/coded_ffname_list.h"
#include "core/interned_string_table.h"
#include "model/listing_type_services.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kEntries = 100000;

// A few kinds by extension, as the file types would give.
class BenchKinds : public ListingTypeServices {
public:
    bool KindIndexForFileName(const char* name, int32_t& index, bool folder) override
    {
        const std::string text = name;
        const char* kind = folder                       ? "Folder"
                           : text.ends_with(".txt")     ? "Plain Text Document"
                           : text.ends_with(".jpg")     ? "JPEG image"
                           : text.ends_with(".tar.gz")  ? "gzip compressed archive"
                                                        : "Document";
        index = int32_t(KindTextTable().Intern(kind));
        return true;
    }
    int32_t AliasKindIndex() override { return int32_t(KindTextTable().Intern("Alias")); }
    std::shared_ptr<const Utilities::Icon> IconForEntry(const std::string&, int16_t) override { return nullptr; }
};

// Names of the shapes listings hold, mixed case, digits of every width,
// some sharing a size or a date, in a shuffled order.
std::vector<CodedFFname> MakeEntries()
{
    static const char* kShapes[] = {"file-%zu.txt", "Photo %zu.jpg", "build output %zu.bin", "Folder%zu",
                                    "backup-2024-%zu.tar.gz", "README %zu", "server %zu.log", "Zeta_%zu"};
    std::mt19937_64 random(39);
    std::vector<CodedFFname> entries(kEntries);
    char name[128];
    for (size_t i = 0; i < kEntries; ++i) {
        const size_t shape = i % 8;
        std::snprintf(name, sizeof name, kShapes[shape], i * 7919 % kEntries);
        CodedFFname& entry = entries[i];
        entry.SetName(name);
        entry.code = shape == 3 ? FOLDER_FF_CODE : DOC_FF_CODE;
        entry.size = shape == 3 ? -1 : int64_t(random() % 5000000);
        entry.ldate = 3786825600 + int64_t(random() % 100000000);
    }
    std::shuffle(entries.begin(), entries.end(), random);
    return entries;
}

const std::vector<CodedFFname>& Entries()
{
    static const std::vector<CodedFFname> entries = MakeEntries();
    return entries;
}

CodedFFnameList FreshList()
{
    CodedFFnameList list;
    for (const CodedFFname& entry : Entries()) list.Append(entry);
    return list;
}

// The sort orders of the four columns.
const int32_t kNameOrder = 1, kDateOrder = 2, kSizeOrder = 3, kKindOrder = 5;

// A header click: the rows already have their keys and kinds; the listing
// is in another column's order when the click comes.
void HeaderClick(benchmark::State& state, int32_t order)
{
    CodedFFnameList list = FreshList();
    list.Sort(kKindOrder);
    list.Sort(kNameOrder);
    const int32_t other = order == kNameOrder ? kDateOrder : kNameOrder;
    for (auto _ : state) {
        state.PauseTiming();
        list.Sort(other);
        state.ResumeTiming();
        list.Sort(order);
        benchmark::DoNotOptimize(list.ItemAt(1));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kEntries));
}

// A listing just read: new rows, no keys or kinds made yet.
void FirstSort(benchmark::State& state, int32_t order)
{
    for (auto _ : state) {
        state.PauseTiming();
        CodedFFnameList list = FreshList();
        state.ResumeTiming();
        list.Sort(order);
        benchmark::DoNotOptimize(list.ItemAt(1));
        state.PauseTiming();
        list = CodedFFnameList();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kEntries));
}

void BM_HeaderClickName(benchmark::State& state) { HeaderClick(state, kNameOrder); }
void BM_HeaderClickDate(benchmark::State& state) { HeaderClick(state, kDateOrder); }
void BM_HeaderClickSize(benchmark::State& state) { HeaderClick(state, kSizeOrder); }
void BM_HeaderClickKind(benchmark::State& state) { HeaderClick(state, kKindOrder); }
void BM_FirstSortName(benchmark::State& state) { FirstSort(state, kNameOrder); }
void BM_FirstSortDate(benchmark::State& state) { FirstSort(state, kDateOrder); }
void BM_FirstSortSize(benchmark::State& state) { FirstSort(state, kSizeOrder); }
void BM_FirstSortKind(benchmark::State& state) { FirstSort(state, kKindOrder); }

// One keystroke in the search field: the filter tried on every row.
void BM_FilterKeystroke(benchmark::State& state)
{
    CodedFFnameList list = FreshList();
    list.Sort(kNameOrder);
    const std::string filter = "OUTPUT 12";
    for (auto _ : state) {
        int shown = 0;
        for (int index = 1; index <= list.Count(); ++index) shown += list.MatchesSearchFilter(index, filter) ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kEntries));
}

// A listing arriving into a sorted window, 1,000 entries per poll step.
void BM_MergeArrivingListing(benchmark::State& state)
{
    std::vector<CodedFFnameList> batches;
    for (size_t start = 0; start < kEntries; start += 1000) {
        CodedFFnameList batch;
        for (size_t i = start; i < std::min(kEntries, start + 1000); ++i) batch.Append(Entries()[i]);
        batches.push_back(batch);
    }
    for (auto _ : state) {
        CodedFFnameList list;
        list.Sort(kNameOrder);
        for (const CodedFFnameList& batch : batches) benchmark::DoNotOptimize(list.Merge(batch));
        state.PauseTiming();
        list = CodedFFnameList();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kEntries));
}

}  // namespace

BENCHMARK(BM_HeaderClickName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderClickDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderClickSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderClickKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSortName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSortDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSortSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSortKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeArrivingListing)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The name-order preferences are read from a home of the bench's own,
    // never from the user's.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "ludra-file-list-bench";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    InstallListingTypeServices(std::make_shared<BenchKinds>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
