// What every fuzz target shares: a private home for the files the program
// would write, no trace reports for the exceptions that bad input is meant
// to raise, and a way to report a broken invariant as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace fuzz_support {

// The private home, removed when the run ends normally. (A run that ends in
// a crash leaves it, under $TMPDIR, for scripts/fuzz-smoke points that into
// its own build folder and clears it.)
inline std::string& PrivateHome()
{
    static std::string* home = new std::string;
    return *home;
}

// Points HOME and the XDG folders into a fresh temporary folder under
// $TMPDIR (else /tmp).
inline void UsePrivateHome()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") +
                          "/ludra-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    const std::string home = pattern;
    PrivateHome() = home;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(PrivateHome(), ignored);
    });
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
}

// Hands the input after its first byte, copied so that a read past its end is
// caught exactly, to the reader that the first byte picks.
inline void DispatchOnFirstByte(const uint8_t* data, size_t size,
                                std::initializer_list<void (*)(const std::vector<uint8_t>&)> readers)
{
    if (size == 0 || readers.size() == 0) return;
    const std::vector<uint8_t> input(data + 1, data + size);
    readers.begin()[data[0] % readers.size()](input);
}

// A broken invariant: libFuzzer records the input that caused it.
[[noreturn]] inline void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "invariant broken: %s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace fuzz_support
