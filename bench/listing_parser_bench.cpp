// How fast listing lines become entries: 100,000 Unix lines of the shapes
// servers send (both date forms, links, folders), parsed as the listing code
// parses them (the line handed over whole, as the listing code does).
#include "protocol/ftp/listing_parser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> MakeLines(size_t count)
{
    static const char* kOwners[] = {"root", "ann", "www-data", "0", "backup"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string> lines;
    lines.reserve(count);
    char line[256];
    for (size_t i = 0; i < count; ++i) {
        const char* owner = kOwners[i % 5];
        const char* month = kMonths[i % 12];
        switch (i % 4) {
        case 0:
            std::snprintf(line, sizeof line, "-rw-r--r--    1 %-8s %-8s %12zu %s %2zu  2019 file-%zu.txt", owner, owner,
                          i * 37, month, 1 + i % 28, i);
            break;
        case 1:
            std::snprintf(line, sizeof line, "-rwxr-x---    1 %-8s %-8s %12zu %s %2zu 12:%02zu build output %zu.bin",
                          owner, "staff", i * 1021, month, 1 + i % 28, i % 60, i);
            break;
        case 2:
            std::snprintf(line, sizeof line, "drwxr-xr-x    2 %-8s %-8s %12d %s %2zu  2021 folder%zu", owner, owner,
                          4096, month, 1 + i % 28, i);
            break;
        default:
            std::snprintf(line, sizeof line, "lrwxrwxrwx    1 %-8s %-8s %12d %s %2zu 09:15 link%zu -> target/%zu",
                          owner, owner, 11, month, 1 + i % 28, i, i);
            break;
        }
        lines.emplace_back(line);
    }
    return lines;
}

void UnixListingLines(benchmark::State& state)
{
    const std::vector<std::string> lines = MakeLines(100000);
    InternedStringTable names;
    int serverType = 1;
    ListingParser parser(names, [&] { return serverType; }, [&](int type) { serverType = type; },
                         [&] { return serverType != 0; }, [](bool) {});
    CodedFFname entry;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            parser.ParseText(entry, line, true, false, 0x08000100, false, true, false, false);
            benchmark::DoNotOptimize(entry);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}
double Least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

double Most(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

// Repeated, so that the median of the runs is reported beside the mean; the
// best run is the least time ("min") and the highest rate ("max").
BENCHMARK(UnixListingLines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most);

}  // namespace

BENCHMARK_MAIN();
