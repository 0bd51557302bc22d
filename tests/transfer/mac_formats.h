// Test files in the Macintosh transfer formats, built from their published
// layouts byte by byte (never by the code under test), and the outside
// tools that make and check such files.
#pragma once

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace transfer_test {

// A Macintosh file: its name, forks, type and creator.
struct MacFile {
    std::string name;
    std::string type;
    std::string creator;
    std::string data;
    std::string rsrc;
};

// A data fork with runs of 0x90 and of repeated bytes (which BinHex's
// run-length step encodes) and a resource fork of its own pattern.
inline MacFile SampleMacFile(size_t dataSize = 5000, size_t rsrcSize = 6000)
{
    MacFile file{"Sample File", "ABCD", "WXYZ", {}, {}};
    for (size_t i = 0; i < dataSize; ++i) {
        const size_t band = (i / 100) % 4;
        file.data.push_back(band == 1 ? char(0x90) : band == 2 ? 'A' : char((i * 7) & 0xFF));
    }
    for (size_t i = 0; i < rsrcSize; ++i) file.rsrc.push_back(char((i * 13 + 5) & 0xFF));
    return file;
}

inline uint16_t Crc16(const std::string& bytes)
{
    uint16_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= uint16_t(b << 8);
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

inline void PutBE(std::string& bytes, size_t at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = char((value >> (8 * (width - 1 - i))) & 0xFF);
}

inline std::string AppendBE(std::string bytes, uint64_t value, int width)
{
    const size_t at = bytes.size();
    bytes.resize(at + size_t(width));
    PutBE(bytes, at, value, width);
    return bytes;
}

inline std::string Padded(std::string bytes)
{
    bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
    return bytes;
}

// The 128-byte MacBinary II header of the file, with its CRC.
inline std::string MacBinaryHeader(const MacFile& file)
{
    std::string h(128, '\0');
    h[1] = char(file.name.size());
    h.replace(2, file.name.size(), file.name);
    h.replace(65, 4, file.type);
    h.replace(69, 4, file.creator);
    PutBE(h, 83, file.data.size(), 4);
    PutBE(h, 87, file.rsrc.size(), 4);
    h[122] = char(129);
    h[123] = char(129);
    PutBE(h, 124, Crc16(h.substr(0, 124)), 2);
    return h;
}

inline std::string MacBinary(const MacFile& file)
{
    return MacBinaryHeader(file) + Padded(file.data) + Padded(file.rsrc);
}

// AppleSingle version 2: real name, Finder information, data and resource forks.
inline std::string AppleSingle(const MacFile& file)
{
    std::string finderInfo = file.type + file.creator + std::string(24, '\0');
    struct Entry {
        uint32_t id;
        std::string bytes;
    };
    const std::vector<Entry> entries = {{3, file.name}, {9, finderInfo}, {2, file.rsrc}, {1, file.data}};
    std::string out("\x00\x05\x16\x00\x00\x02\x00\x00", 8);
    out += std::string(16, '\0');
    out = AppendBE(out, entries.size(), 2);
    uint64_t offset = 26 + 12 * entries.size();
    for (const auto& e : entries) {
        out = AppendBE(out, e.id, 4);
        out = AppendBE(out, offset, 4);
        out = AppendBE(out, e.bytes.size(), 4);
        offset += e.bytes.size();
    }
    for (const auto& e : entries) out += e.bytes;
    return out;
}

// Runs a tool of the test; fails the test with the install hint when it is missing.
inline std::string RunTool(const std::string& commandLine, const char* package)
{
    const auto result = test_support::RunCommand(commandLine);
    EXPECT_EQ(result.status, 0) << commandLine << " failed; is the package installed? apt-get install " << package;
    return result.output;
}

// The file as hfsutils writes it out of an HFS volume: "-m" MacBinary,
// "-b" BinHex. The file enters the volume from its MacBinary form.
inline std::string ThroughHfsVolume(const MacFile& file, const std::filesystem::path& folder, const char* mode)
{
    const std::string dir = folder.string();
    test_support::WriteFile(folder / "source.bin", MacBinary(file));
    const std::string env = "cd '" + dir + "' && HOME='" + dir + "' ";
    RunTool(env + "dd if=/dev/zero of=volume.hfs bs=1k count=1600 2>/dev/null && hformat -l Test volume.hfs >/dev/null"
                  " && hmount volume.hfs >/dev/null && hcopy -m source.bin : && hcopy " +
                mode + " ':" + file.name + "' out.file && humount >/dev/null",
            "hfsutils");
    return test_support::ReadFile(folder / "out.file");
}

// The file as macutils' binhex writes it, from the file's .info, .data and .rsrc parts.
inline std::string ThroughMacutilsBinHex(const MacFile& file, const std::filesystem::path& folder)
{
    test_support::WriteFile(folder / "part.info", MacBinaryHeader(file));
    test_support::WriteFile(folder / "part.data", file.data);
    test_support::WriteFile(folder / "part.rsrc", file.rsrc);
    return RunTool("cd '" + folder.string() + "' && binhex part.info", "macutils");
}

}  // namespace transfer_test
