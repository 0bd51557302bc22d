// What the side-by-side benchmarks share: shell quoting, SHA-256 of a file,
// random test files, and the CPU time of this process, its children or
// another running process.
#pragma once

#include "support/test_home.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace peer_bench {

// The text as one shell word.
inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string Sha256(const std::filesystem::path& file)
{
    return test_support::RunCommand("sha256sum " + Quote(file.string()) + " | cut -d' ' -f1").output;
}

// `size` random bytes from `seed`. The first word is fixed so that no
// decoder takes the data for one of its formats.
inline void WriteRandomFile(const std::filesystem::path& path, size_t size, unsigned seed)
{
    std::mt19937_64 generator(seed);
    std::vector<uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < size;) {
        for (auto& word : block) word = generator();
        if (written == 0) block[0] = 0x7878787878787878ull;
        const size_t n = std::min(size - written, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
        written += n;
    }
}

// User and system time of this process (RUSAGE_SELF) or of its reaped
// children (RUSAGE_CHILDREN).
inline double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system time of a running process, from /proc.
inline double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoll(field);
        if (index == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace peer_bench
