// What every fuzz target shares: a private home for the files the program
// would write, no trace reports for the exceptions that bad input is meant
// to raise, and a way to report a broken invariant as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

// Points HOME and the XDG folders into a fresh temporary folder.
inline void UsePrivateHome()
{
    char folder[] = "/tmp/ludra-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    const std::string home = folder;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
}

// A broken invariant: libFuzzer records the input that caused it.
[[noreturn]] inline void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "invariant broken: %s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace fuzz_support
