// How fast a listing's rows get their kind texts and icons: 10,000 names with
// 1,000 distinct extensions (the common ones the desktop knows, the rest
// unknown to everyone), looked up as the listing does. The first pass starts
// from an empty type cache; the second finds every record cached.
#include "types/type_name_queries.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"
#include "types/type_registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr size_t kNames = 10000;
constexpr size_t kExtensions = 1000;

std::vector<std::string> MakeExtensions()
{
    std::vector<std::string> extensions = {
        "txt", "pdf", "png", "jpg", "jpeg", "gif", "tif", "tiff", "bmp", "svg", "webp", "ico", "html", "htm", "css",
        "js", "json", "xml", "csv", "md", "c", "h", "cpp", "hpp", "cc", "py", "pl", "rb", "php", "sh", "java", "go",
        "rs", "swift", "m", "sql", "log", "conf", "ini", "yaml", "yml", "toml", "zip", "gz", "tgz", "tar", "bz2",
        "xz", "7z", "rar", "sit", "sitx", "hqx", "bin", "dmg", "iso", "deb", "rpm", "exe", "msi", "app", "mp3",
        "wav", "aiff", "flac", "ogg", "m4a", "mp4", "mov", "avi", "mkv", "mpg", "webm", "doc", "docx", "xls",
        "xlsx", "ppt", "pptx", "odt", "ods", "odp", "rtf", "tex", "ps", "eps", "ttf", "otf", "woff", "psd", "ai",
        "key", "pem", "crt", "der", "patch", "diff", "bak", "tmp", "old", "orig", "lock", "pid"};
    for (size_t i = extensions.size(); i < kExtensions; ++i) extensions.push_back("x" + std::to_string(i));
    return extensions;
}

std::vector<std::string> MakeNames()
{
    const std::vector<std::string> extensions = MakeExtensions();
    std::vector<std::string> names;
    names.reserve(kNames);
    for (size_t i = 0; i < kNames; ++i) names.push_back("file " + std::to_string(i) + "." + extensions[i % kExtensions]);
    return names;
}

// The kind text's index and the icon of every row.
void ShowRows(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        uint64_t index = 0;
        KindIndexForFileName(name.c_str(), index, false);
        benchmark::DoNotOptimize(index);
        const Utilities::Icon icon = AbstractType::TypeForFileName(name, StandardTypes::Data()).GetIcon();
        benchmark::DoNotOptimize(icon.Name().size());
    }
}

void FirstPass(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames();
    for (auto _ : state) {
        state.PauseTiming();
        AbstractType::Registry::FlushCaches();
        state.ResumeTiming();
        ShowRows(names);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * names.size()));
}
BENCHMARK(FirstPass)->Unit(benchmark::kMillisecond);

void SecondPass(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames();
    AbstractType::Registry::FlushCaches();
    ShowRows(names);
    for (auto _ : state) ShowRows(names);
    state.SetItemsProcessed(int64_t(state.iterations() * names.size()));
}
BENCHMARK(SecondPass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Flushing the caches saves the dynamic types into the type settings:
    // they go to a home of the bench's own, never to the user's.
    std::string pattern = (std::filesystem::temp_directory_path() / "ludra-file-types-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::filesystem::path home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
