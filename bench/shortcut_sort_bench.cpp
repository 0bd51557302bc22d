// How fast a shortcut list sorts: 10,000 shortcuts by name and by host, as
// the list window asks for a sorted view after each change of the list.
#include "core/text_encoding.h"
#include "model/item_access_spec.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "shortcuts/shortcut_collection.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace {

ShortcutCollectionPtr MakeList(size_t count)
{
    static const char* kWords[] = {"Archive", "backup", "Server", "mirror", "Docs", "web", "Media", "build"};
    auto list = boost::make_shared<ShortcutCollection>("bench");
    for (size_t i = 0; i < count; ++i) {
        const std::string host = "host" + std::to_string((i * 7919) % count) + "." + kWords[i % 8] + ".example.com";
        const std::string url = (i % 3 == 0 ? "sftp://" : "ftp://") + std::string("user") + std::to_string(i % 50) +
                                "@" + host + (i % 5 == 0 ? ":2121" : "") + "/pub/" + kWords[(i / 8) % 8] + "/";
        auto location = boost::make_shared<RemoteItemSpec>(url, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                           SecurityOptionsOptionalPtr(), std::vector<const IProtocol*>());
        const std::string name = std::string(kWords[(i * 31) % 8]) + " " + std::to_string((i * 104729) % count);
        list->Append(boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(location, SessionOptions()),
                                                  "ID-" + std::to_string(i)));
    }
    return list;
}

void SortBy(benchmark::State& state, ShortcutCollectionPreferences::ESortKey key)
{
    const ShortcutCollectionPtr list = MakeList(size_t(state.range(0)));
    const auto extra = list->Get(0, {ShortcutCollectionPreferences::sortKey_None, false});
    for (auto _ : state) {
        // A change drops the sorted view; the next request sorts anew.
        list->Append(extra);
        list->Remove(uint32_t(list->Count() - 1), {ShortcutCollectionPreferences::sortKey_None, false});
        benchmark::DoNotOptimize(list->Get(0, {key, false}));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void ShortcutsByName(benchmark::State& state)
{
    SortBy(state, ShortcutCollectionPreferences::sortKey_Name);
}

void ShortcutsByHost(benchmark::State& state)
{
    SortBy(state, ShortcutCollectionPreferences::sortKey_Host);
}

// The cached view: what each row of a table view costs once sorted.
void SortedViewRows(benchmark::State& state)
{
    const ShortcutCollectionPtr list = MakeList(size_t(state.range(0)));
    list->UpdateSortedList(ShortcutCollectionPreferences::sortKey_Name);
    for (auto _ : state) {
        for (uint32_t row = 0; row < list->Count(); ++row) {
            benchmark::DoNotOptimize(list->Get(row, {ShortcutCollectionPreferences::sortKey_Name, true}));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(ShortcutsByName)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ShortcutsByHost)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortedViewRows)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
