// Throughput of the download paths: raw binary data and each Macintosh
// decoder, fed in 64 KiB chunks into a file in a temporary folder. Each
// iteration is one download; the last bytes (whose arrival closes the file,
// refreshes its folder and flushes it to disk) are left out, so the figures
// measure the decoding and writing, not the disk's flush.
#include "system/file_ref.h"
#include "transfer/downloader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Builders turn one fixed byte pattern into complete download streams, and RunDownload pushes a
// stream through a new Downloader on each iteration. The BM_ functions differ in the stream they
// pass and, for BinHex, in the `binary` flag. Streams, pattern and folder are function-local
// statics, built at first use and shared by later calls, so their cost stays outside the timed
// loop. main removes the folder after the last benchmark.
constexpr size_t kChunk = 64 * 1024;
// RunDownload subtracts this from the stream size without a check, so a stream must be longer than
// 64 bytes or the size_t wraps.
constexpr size_t kTail = 64;

// Big-endian, most significant byte first: BE(2000, 4) gives 00 00 07 D0. Bits above `width` bytes
// are dropped, and `width` must not exceed 8, the size of the shifted value.
std::string BE(uint64_t value, int width)
{
    std::string bytes(size_t(width), '\0');
    for (int i = 0; i < width; ++i) bytes[size_t(i)] = char((value >> (8 * (width - 1 - i))) & 0xFF);
    return bytes;
}

// The start value is fixed, so runs see the same bytes, and a short pattern is a prefix of a
// longer one. The top byte is taken because the low bits of such a generator repeat after short
// periods.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (char& b : bytes) {
        x = x * 1103515245 + 12345;
        b = char(x >> 24);
    }
    return bytes;
}

// Rounds up to a multiple of 128: 2000 bytes become 2048, while an empty or already aligned string
// keeps its size.
std::string Padded(std::string bytes)
{
    bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
    return bytes;
}

// Bitwise CRC, high bit first, polynomial 0x1021, starting from 0.
uint16_t Crc16(const std::string& bytes, uint16_t crc = 0)
{
    for (unsigned char b : bytes) {
        crc ^= uint16_t(b << 8);
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

std::string MacBinary(const std::string& data, const std::string& rsrc)
{
    std::string h(128, '\0');
    h[1] = 5;
    h.replace(2, 5, "bench");
    h.replace(65, 8, "BINAbnch");
    h.replace(83, 4, BE(data.size(), 4));
    h.replace(87, 4, BE(rsrc.size(), 4));
    h[122] = h[123] = char(129);
    // Comes last because the checksum covers the 124 header bytes filled in above.
    h.replace(124, 2, BE(Crc16(h.substr(0, 124)), 2));
    return h + Padded(data) + Padded(rsrc);
}

std::string AppleSingle(const std::string& data, const std::string& rsrc)
{
    // The explicit length keeps the zero bytes, which would otherwise end the literal.
    std::string out("\x00\x05\x16\x00\x00\x02\x00\x00", 8);
    out += std::string(16, '\0') + BE(2, 2);
    // 8 + 16 + 2 bytes precede two 12-byte entries, so the resource fork starts at 50 and, with
    // 2000 resource bytes, the data fork at 2050.
    const uint64_t first = 26 + 24;
    out += BE(2, 4) + BE(first, 4) + BE(rsrc.size(), 4);
    out += BE(1, 4) + BE(first + rsrc.size(), 4) + BE(data.size(), 4);
    return out + rsrc + data;
}

std::string MacHost(const std::string& data, const std::string& rsrc)
{
    std::string out("\xFF" "Mac", 4);
    out += std::string(4, '\0') + "BINAbnch" + std::string(8, '\0');
    out += char(5) + std::string("bench");
    return out + BE(data.size(), 4) + data + BE(rsrc.size(), 4) + rsrc + "EOF";
}

// BinHex 4.0 without run-length coding, in lines of 64 characters.
std::string BinHex(const std::string& data, const std::string& rsrc)
{
    static const char alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    const auto escaped = [](const std::string& bytes) {
        std::string out;
        out.reserve(bytes.size() + bytes.size() / 64);
        for (char c : bytes) {
            out += c;
            // 0x90 is BinHex's run marker; a zero after it means the byte itself.
            if (uint8_t(c) == 0x90) out += '\0';
        }
        return out;
    };
    std::string header = std::string(1, char(5)) + "bench" + '\0' + "BINAbnch" + std::string(2, '\0') +
                         BE(data.size(), 4) + BE(rsrc.size(), 4);
    // The checksums are taken before escaping, so they cover the real bytes.
    std::string plain = header + BE(Crc16(header), 2) + data + BE(Crc16(data), 2) + rsrc + BE(Crc16(rsrc), 2);
    plain = escaped(plain);
    std::string chars;
    for (size_t i = 0; i < plain.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(plain[i])) << 16;
        if (i + 1 < plain.size()) group |= uint32_t(uint8_t(plain[i + 1])) << 8;
        if (i + 2 < plain.size()) group |= uint8_t(plain[i + 2]);
        // A last group of one byte yields 2 characters, of two bytes 3; a full group would compute
        // 5 and is capped at 4.
        const size_t count = std::min<size_t>(4, (plain.size() - i) * 8 / 6 + 1);
        for (size_t k = 0; k < count; ++k) chars += alphabet[(group >> (18 - 6 * k)) & 0x3F];
    }
    std::string out = "(This file must be converted with BinHex 4.0)\n:";
    // The opening colon already fills one column, so the first line holds 63 encoded characters.
    size_t column = 1;
    for (char c : chars) {
        out += c;
        if (++column == 64) {
            out += '\n';
            column = 0;
        }
    }
    return out + ":\n";
}

std::filesystem::path BenchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ludra-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void RunDownload(benchmark::State& state, const std::string& stream, bool binary)
{
    const std::optional<Utilities::FileRef> folder(Utilities::FileRef(BenchFolder().string(), false));
    const size_t body = stream.size() - kTail;
    for (auto _ : state) {
        Downloader d;
        d.begin_download("bench.bin", nullptr, binary, false, true, folder, 0, false, true);
        FinishedFiles finished;
        for (size_t at = 0; at < body; at += kChunk) {
            // The last chunk is shorter: 256 MiB less 64 bytes makes 4095 full chunks and one of
            // 65472 bytes.
            const size_t n = std::min(kChunk, body - at);
            if (d.download(stream.data() + at, int64_t(n), 0, false, finished) < 0) {
                state.SkipWithError("download failed");
                break;
            }
        }
        state.PauseTiming();
        // The withheld tail leaves the download unfinished, so it is given up here with the clock
        // stopped.
        d.abort_download();
        state.ResumeTiming();
    }
    // Counts stream bytes, so BinHex's rate is for encoded text, over a third larger than its
    // data.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body));
}

const std::string& Data()
{
    static const std::string data = Pattern(256 * 1024 * 1024);
    return data;
}

const std::string& Resource()
{
    static const std::string rsrc = Pattern(2000);
    return rsrc;
}

void BM_BinaryPath(benchmark::State& state)
{
    RunDownload(state, Data(), true);
}

void BM_MacBinary(benchmark::State& state)
{
    static const std::string stream = MacBinary(Data(), Resource());
    RunDownload(state, stream, true);
}

void BM_AppleSingle(benchmark::State& state)
{
    static const std::string stream = AppleSingle(Data(), Resource());
    RunDownload(state, stream, true);
}

void BM_MacHost(benchmark::State& state)
{
    static const std::string stream = MacHost(Data(), Resource());
    RunDownload(state, stream, true);
}

void BM_BinHex(benchmark::State& state)
{
    static const std::string stream = BinHex(Data().substr(0, 64 * 1024 * 1024), Resource());
    RunDownload(state, stream, false);
}

}  // namespace

// Wall-clock time sets the rates, so time blocked in writes counts too.
BENCHMARK(BM_BinaryPath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MacBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppleSingle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MacHost)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BinHex)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If no benchmark ran, this call creates the folder just to remove it.
    std::filesystem::remove_all(BenchFolder());
    return 0;
}
