// How fast a shortcut list sorts: 10,000 shortcuts by name and by host, as
// the list window asks for a sorted view after each change of the list;
// 100,000 by each column's key, alone and in the window (the sort and one
// screenful drawn, offscreen); and a 10,000-shortcut list file loaded and
// saved, beside python3's plistlib loading and writing the same file.
#include "core/text_encoding.h"
#include "model/item_access_spec.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "system/file_ref.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/window_services.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds the synthetic list that the sort, window and file benchmarks all work on, with each field
// computed from the index so that every run sees the same data. The sort benchmarks invalidate the
// sorted view on each pass and ask for it again, while the file benchmarks save one such list and
// time loading and saving it beside plistlib. The factors 7919 and 104729 share no divisor with
// 10,000 or 100,000, so host and name numbers are distinct but out of order: entry 1 becomes
// "build 4729" on host7919.backup.example.com. Users and paths repeat (50 users, eight paths), so
// sorting by those keys meets many ties.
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

// Times one change plus one sorted request per iteration; building the list stays outside the
// loop. The list must hold at least one shortcut, because entry 0 serves as the one added and
// removed.
void SortBy(benchmark::State& state, ShortcutCollectionPreferences::ESortKey key)
{
    const ShortcutCollectionPtr list = MakeList(size_t(state.range(0)));
    const auto extra = list->Get(0, {ShortcutCollectionPreferences::sortKey_None, false});
    for (auto _ : state) {
        // A change drops the sorted view; the next request sorts anew.
        list->Append(extra);
        // Takes off the entry just appended, so every iteration sorts the same number of
        // shortcuts. The index is a position in the unsorted list, hence sortKey_None; under a
        // sort key the last position could be another shortcut.
        list->Remove(uint32_t(list->Count() - 1), {ShortcutCollectionPreferences::sortKey_None, false});
        benchmark::DoNotOptimize(list->Get(0, {key, false}));
    }
    // Counts the whole list for each iteration, so the reported rate is shortcuts sorted per
    // second, not sorts per second.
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
    // Sorts ahead of the timed loop, which then only reads. One iteration fetches every row, so at
    // 10,000 rows a reported 500 microseconds would mean 50 nanoseconds a row.
    list->UpdateSortedList(ShortcutCollectionPreferences::sortKey_Name);
    for (auto _ : state) {
        for (uint32_t row = 0; row < list->Count(); ++row) {
            benchmark::DoNotOptimize(list->Get(row, {ShortcutCollectionPreferences::sortKey_Name, true}));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

using Keys = ShortcutCollectionPreferences;

// Takes the key as an extra argument, which BENCHMARK_CAPTURE fills in, so one function serves all
// five columns and each is reported under its own label.
void SortByColumnKey(benchmark::State& state, Keys::ESortKey key)
{
    SortBy(state, key);
}

// Creates the QApplication that widgets need, on first use, since the main function from
// BENCHMARK_MAIN makes none. Later calls return early: the library may call a benchmark function
// several times while it settles on an iteration count, and Qt allows one application object at a
// time.
void EnsureApplication()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static rather than locals.
    static int argc = 1;
    static char name[] = "shortcut_sort_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() != nullptr) return;
    // Must precede the constructor, which picks the platform plugin; offscreen lets the window be
    // drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    InstallWindowServices();
}

// A header click in a window of the list: the sort, and the window drawn
// once at a screen's size.
void WindowSortAndScreenful(benchmark::State& state, Keys::ESortKey key)
{
    EnsureApplication();
    const ShortcutCollectionPtr list = MakeList(size_t(state.range(0)));
    ShortcutListWindowController window;
    // A fixed size keeps the number of rows drawn the same for every column and list size.
    window.resize(1280, 1000);
    window.populateWithShortcuts(list);
    const auto extra = list->Get(0, {Keys::sortKey_None, false});
    for (auto _ : state) {
        // The same order is set on every pass, so the list has to change first or there would be
        // no new sort to time.
        list->Append(extra);
        list->Remove(uint32_t(list->Count() - 1), {Keys::sortKey_None, false});
        window.setSortOrder({key, false});
        // Renders the widget into a pixmap right away, without the window being shown or the event
        // loop running.
        benchmark::DoNotOptimize(window.grab());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// A scratch folder holding one list file of 10,000 shortcuts.
const std::filesystem::path& ListFile()
{
    // Runs once, at the first call; the callers ask for the path before their timed loops, so
    // building the file is not measured.
    static const std::filesystem::path file = [] {
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/shortcut-bench-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        const std::filesystem::path path = std::filesystem::path(folder) / "Bench.ludraShortcuts";
        // Saving replaces a file that is there.
        std::ofstream(path).put('\n');
        ShortcutCollectionSavedData::SaveToPropertyListFile(MakeList(10000),
                                                            boost::make_shared<ShortcutCollectionPreferences>(),
                                                            Utilities::FileRef(path.string(), false));
        return path;
    }();
    return file;
}

void LoadListFile(benchmark::State& state)
{
    const Utilities::FileRef file(ListFile().string(), true);
    for (auto _ : state) benchmark::DoNotOptimize(ShortcutCollectionSavedData::FromFile(file));
    // These benchmarks take no Arg, so this 10000 has to match the count given to MakeList in
    // ListFile.
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

void SaveListFile(benchmark::State& state)
{
    // Loaded once outside the loop, so only Save is timed.
    const ShortcutCollectionSavedDataPtr loaded = ShortcutCollectionSavedData::FromFile(
        Utilities::FileRef(ListFile().string(), true));
    for (auto _ : state) loaded->Save();
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

// plistlib on the same file: its own clock, per load (open and parse) or
// per save (write the parsed list to a file), handed over as manual time.
double PlistlibSeconds(const char* what)
{
    const std::string program =
        "import plistlib, sys, time\n"
        "path, what = sys.argv[1], sys.argv[2]\n"
        "value = plistlib.load(open(path, 'rb'))\n"
        "runs = 20\n"
        "start = time.perf_counter()\n"
        "for _ in range(runs):\n"
        "    if what == 'load':\n"
        "        with open(path, 'rb') as stream: plistlib.load(stream)\n"
        "    else:\n"
        "        with open(path + '.plistlib', 'wb') as out: plistlib.dump(value, out, fmt=plistlib.FMT_BINARY)\n"
        "print((time.perf_counter() - start) / runs)\n";
    const std::filesystem::path script = ListFile().parent_path() / "plistlib_timing.py";
    if (FILE* out = std::fopen(script.c_str(), "w")) {
        std::fputs(program.c_str(), out);
        // Closing flushes the script to disk before python3 reads it.
        std::fclose(out);
    }
    const std::string command = "python3 '" + script.string() + "' '" + ListFile().string() + "' " + what;
    FILE* pipe = ::popen(command.c_str(), "r");
    double seconds = -1;
    if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pipe != nullptr) ::pclose(pipe);
    return seconds;
}

void Plistlib(benchmark::State& state, const char* what)
{
    for (auto _ : state) {
        const double seconds = PlistlibSeconds(what);
        if (seconds < 0) {
            state.SkipWithError("python3 plistlib did not run");
            break;
        }
        // Reports the script's average in place of the elapsed time, which would include starting
        // python3 and all 20 runs. It needs UseManualTime at the registration.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

}  // namespace

BENCHMARK(ShortcutsByName)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ShortcutsByHost)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortedViewRows)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SortByColumnKey, name, Keys::sortKey_Name)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortByColumnKey, host, Keys::sortKey_Host)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortByColumnKey, security, Keys::sortKey_Security)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortByColumnKey, user, Keys::sortKey_User)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortByColumnKey, path, Keys::sortKey_Path)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowSortAndScreenful, name, Keys::sortKey_Name)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowSortAndScreenful, host, Keys::sortKey_Host)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowSortAndScreenful, security, Keys::sortKey_Security)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowSortAndScreenful, user, Keys::sortKey_User)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowSortAndScreenful, path, Keys::sortKey_Path)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadListFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveListFile)->Unit(benchmark::kMillisecond);
// The count is fixed because the library would otherwise repeat until the reported time adds up,
// and each iteration reports only a twentieth of its timed work. Three iterations already make 60
// loads.
BENCHMARK_CAPTURE(Plistlib, load, "load")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Plistlib, save, "save")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
