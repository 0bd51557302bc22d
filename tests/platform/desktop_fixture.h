// Desktop entries for a test program: the XDG data and configuration
// folders of the desktop point into the test home only, and fixture
// applications are installed there before any test asks the desktop about
// applications. Every fixture application runs the recorder, a small script
// that writes the arguments it was started with into a record named after
// the application's tag, so a test can see exactly what it was handed.
//
// In an entry's text, "@RECORD@" stands for the recorder's command.
// Register before the tests run:
//   const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new test_support::DesktopFixture({...}));
#pragma once

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class DesktopFixture : public ::testing::Environment {
public:
    // Entries as (path below the applications folder, text of the entry).
    DesktopFixture(std::vector<std::pair<std::string, std::string>> entries, std::string mimeappsList = {})
        : mEntries(std::move(entries)), mMimeappsList(std::move(mimeappsList))
    {
    }

    void SetUp() override
    {
        // The machine's own applications and defaults take no part; its MIME
        // database does, so that files have their types.
        const auto systemData = TestHome() / "system-data";
        const auto systemConfig = TestHome() / "system-config";
        std::filesystem::create_directories(systemData);
        std::filesystem::create_directories(systemConfig);
        std::filesystem::create_directory_symlink("/usr/share/mime", systemData / "mime");
        ::setenv("XDG_DATA_DIRS", systemData.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", systemConfig.c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");

        std::filesystem::create_directories(RecordsFolder());
        WriteFile(RecorderPath(),
                  "#!/bin/sh\n"
                  "# Writes its arguments after the first, each ended by a NUL, to the record\n"
                  "# named by the first.\n"
                  "record=\"" + RecordsFolder().string() + "/$1\"\n"
                  "shift\n"
                  "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > \"$record.partial\"\n"
                  "mv \"$record.partial\" \"$record\"\n");
        ::chmod(RecorderPath().c_str(), 0755);

        for (const auto& [relativePath, text] : mEntries) {
            std::string entry = text;
            for (size_t at = entry.find("@RECORD@"); at != std::string::npos; at = entry.find("@RECORD@", at)) {
                entry.replace(at, 8, RecorderPath().string());
            }
            WriteFile(ApplicationsFolder() / relativePath, entry);
            AddToMimeCache(relativePath, entry);
        }
        // What update-desktop-database makes of the entries' MimeType keys:
        // the desktop looks the types' applications up there.
        std::string cache = "[MIME Cache]\n";
        for (const auto& [type, ids] : mMimeCache) cache += type + "=" + ids + "\n";
        WriteFile(ApplicationsFolder() / "mimeinfo.cache", cache);
        if (!mMimeappsList.empty()) WriteFile(ConfigFolder() / "mimeapps.list", mMimeappsList);
    }

    static std::filesystem::path ApplicationsFolder() { return DataFolder() / "applications"; }
    static std::filesystem::path ConfigFolder() { return std::getenv("XDG_CONFIG_HOME"); }
    static std::filesystem::path RecorderPath() { return TestHome() / "fixture-bin" / "record-args"; }

    // The arguments the application with the tag was last started with,
    // once it has written them (waiting up to 20 s); the record is taken away.
    static std::optional<std::vector<std::string>> TakeArguments(const std::string& tag)
    {
        const auto record = RecordsFolder() / tag;
        for (int attempt = 0; attempt < 800 && !std::filesystem::exists(record); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (!std::filesystem::exists(record)) return std::nullopt;
        const std::string bytes = ReadFile(record);
        std::filesystem::remove(record);
        std::vector<std::string> arguments;
        for (size_t start = 0; start < bytes.size();) {
            const size_t end = bytes.find('\0', start);
            if (end == std::string::npos) break;
            arguments.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }

    // Waits (up to 10 s) until the condition on what the desktop answers
    // holds: it hears of entries and lists changed behind its back a moment
    // later, from a thread of its own.
    template <class Condition>
    static bool WaitForDesktop(Condition condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    void AddToMimeCache(std::string relativePath, const std::string& entry)
    {
        for (char& c : relativePath) {
            if (c == '/') c = '-';
        }
        const size_t key = entry.find("\nMimeType=");
        if (key == std::string::npos) return;
        const size_t start = key + 10;
        const std::string types = entry.substr(start, entry.find('\n', start) - start);
        for (size_t from = 0; from < types.size();) {
            const size_t end = std::min(types.find(';', from), types.size());
            if (end > from) mMimeCache[types.substr(from, end - from)] += relativePath + ";";
            from = end + 1;
        }
    }

    static std::filesystem::path DataFolder() { return std::getenv("XDG_DATA_HOME"); }
    static std::filesystem::path RecordsFolder() { return TestHome() / "records"; }

    std::vector<std::pair<std::string, std::string>> mEntries;
    std::string mMimeappsList;
    std::map<std::string, std::string> mMimeCache;  // type -> "id;id;"
};

}  // namespace test_support
