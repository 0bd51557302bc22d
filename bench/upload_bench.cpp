// Throughput of the upload encoders: one 8 MiB file (with a 1 MiB resource
// fork for the Macintosh formats) encoded step by step into a 64 KiB
// buffer, as the engine pulls it. Each iteration is one whole file; the
// file stays in the page cache, so the figures measure the encoding.
#include "system/file_ref.h"
#include "system/fork.h"
#include "transfer/format_codes.h"
#include "transfer/uploader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kBuffer = 64 * 1024;
constexpr size_t kDataSize = 8 * 1024 * 1024;
constexpr size_t kRsrcSize = 1024 * 1024;

// Bytes with a line end every 60 or so, and the occasional 0x90.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245 + 12345;
        const uint8_t b = uint8_t(x >> 24);
        bytes[i] = b < 4 ? '\n' : b == 4 ? '\r' : char(b);
    }
    return bytes;
}

const Utilities::FileRef& SourceFile()
{
    static const Utilities::FileRef file = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ludra-upload-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const std::string path = pattern + "/source";
        std::ofstream(path, std::ios::binary) << Pattern(kDataSize);
        Utilities::FileRef ref(path, false);
        Utilities::WriteResourceFork(ref, Pattern(kRsrcSize));
        return ref;
    }();
    return file;
}

void Encode(benchmark::State& state, int16_t format, int16_t textEol, bool withResourceFork)
{
    const Utilities::FileRef& file = SourceFile();
    std::vector<uint8_t> buffer(kBuffer);
    int64_t bytes = 0;
    for (auto _ : state) {
        Uploader u;
        bool binary = false;
        bool macbinary = false;
        if (begin_upload(u, file, binary, macbinary, format, false, textEol, 0) != 0) std::abort();
        OSErr result = 1;
        while (result == 1) {
            int64_t length = int64_t(buffer.size());
            result = upload(u, buffer.data(), length);
            benchmark::DoNotOptimize(buffer.data());
        }
        if (result != 0) std::abort();
        close_upload_file(u);
        bytes += int64_t(kDataSize + (withResourceFork ? kRsrcSize : 0));
    }
    state.SetBytesProcessed(bytes);
}

void BM_Binary(benchmark::State& state) { Encode(state, kFormatBinary, 0, false); }
void BM_TextCRLF(benchmark::State& state) { Encode(state, kFormatText, 3, false); }
void BM_TextLF(benchmark::State& state) { Encode(state, kFormatText, 2, false); }
void BM_MacBinary(benchmark::State& state) { Encode(state, kFormatMacBinaryIII, 0, true); }
void BM_AppleSingle(benchmark::State& state) { Encode(state, kFormatAppleSingle, 0, true); }
void BM_BinHex(benchmark::State& state) { Encode(state, kFormatBinHex, 0, true); }

}  // namespace

BENCHMARK(BM_Binary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextCRLF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextLF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MacBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppleSingle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BinHex)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
