/*
 * Keeps one table in memory from an account key to the set of its folder paths. Adding, removing,
 * clearing and asking work on that table alone; the property list file is touched only by loading
 * and saving. Loading replaces the table, so it has to run before the first folder is added, and a
 * change made after the last save is lost with the process.
 */
#include "engine/services/recent_folders.h"

#include "core/text_conversion.h"
#include "model/listed_names.h"
#include "platform/folders.h"
#include "platform/property_list.h"
#include "platform/system_log.h"
#include "system/text_utilities.h"

#include <map>
#include <set>

namespace {

using FolderSet = std::set<std::string>;

// Lives for the whole run; function-local so that no start-up order matters.
std::map<std::string, FolderSet>& RecentFolderTable()
{
    // Never deleted, so the table can still be used while static objects are being destroyed.
    static auto* table = new std::map<std::string, FolderSet>();
    return *table;
}

void LogRecentFolders(platform::LogLevel level, const std::string& text)
{
    platform::SystemLog(platform::kLogSubsystem, "recent-folders", level, text);
}

}  // namespace

std::string RecentFoldersKey(const std::string& host, const std::string& user)
{
    // Case-sensitive on purpose: "Anonymous" is a user of its own.
    const std::string account = user == "anonymous" ? std::string() : user;
    return LowercaseUTF8(ListedNameAsText(account)) + "@" +
           LowercaseUTF8(ListedNameAsText(host));
}

void AddRecentFolder(const std::string& host, const std::string& user, const std::string& path)
{
    // The index operator makes the account's set on its first folder; the other functions use
    // find, so that asking about an unknown account adds nothing to the table.
    RecentFolderTable()[RecentFoldersKey(host, user)].insert(ListedNameAsText(path));
}

void RemoveRecentFolder(const std::string& host, const std::string& user, const std::string& path)
{
    const auto found = RecentFolderTable().find(RecentFoldersKey(host, user));
    if (found == RecentFolderTable().end()) return;
    const std::string folder = ListedNameAsText(path);
    const std::string below = folder + "/";
    // An account that loses its last folder here keeps an empty set, which is saved as an empty
    // array; ClearRecentFolders drops the account itself.
    std::erase_if(found->second, [&](const std::string& entry) {
        return entry == folder || entry.compare(0, below.size(), below) == 0;
    });
}

void ClearRecentFolders(const std::string& host, const std::string& user)
{
    RecentFolderTable().erase(RecentFoldersKey(host, user));
}

std::vector<std::string> RecentFoldersForKey(const std::string& host, const std::string& user)
{
    const auto found = RecentFolderTable().find(RecentFoldersKey(host, user));
    if (found == RecentFolderTable().end()) return {};
    // A copy, so the caller may add or remove folders while walking through it.
    return {found->second.begin(), found->second.end()};
}

std::filesystem::path RecentFoldersFilePath()
{
    return platform::CacheFolder() / "RecentFolders.plist";
}

void LoadRecentFolders()
{
    auto& table = RecentFolderTable();
    // Cleared before the file is read, so that each early return below leaves an empty table and
    // not the old one.
    table.clear();
    const std::filesystem::path file = RecentFoldersFilePath();
    const platform::PropertyListResult read = platform::ReadPropertyListFile(file);
    if (!read) {
        // A file that does not exist yet is no error and is passed over without a log line.
        if (read.code != std::errc::no_such_file_or_directory) {
            LogRecentFolders(platform::LogLevel::Error, "cannot read " + file.string() + ": " + read.error);
        }
        return;
    }
    const platform::DictionaryRef root = platform::As<platform::Dictionary>(read.value);
    if (root == nullptr) {
        LogRecentFolders(platform::LogLevel::Error, file.string() + " holds no dictionary; starting empty");
        return;
    }
    for (const auto& [key, value] : *root) {
        const platform::ArrayRef folders = platform::As<platform::Array>(value);
        if (folders == nullptr) {
            LogRecentFolders(platform::LogLevel::Error, "skipping recent folders of " + key + ": not an array");
            continue;
        }
        // The key is taken as the file has it and not passed through RecentFoldersKey again: if
        // that function changed its form, lists saved earlier would no longer be found.
        FolderSet& set = table[key];
        for (const platform::ValueRef& item : *folders) {
            if (const platform::StringRef text = platform::As<platform::String>(item)) set.insert(text->utf8());
        }
    }
}

bool SaveRecentFolders()
{
    platform::Dictionary::Map entries;
    for (const auto& [key, folders] : RecentFolderTable()) {
        std::vector<platform::ValueRef> items;
        for (const std::string& folder : folders) {
            // Paths that are not text (which conversion never makes) would
            // make the whole file unwritable: left out instead.
            if (platform::StringRef text = platform::String::Create(folder)) items.push_back(text);
        }
        // The string made from the key serves only as a test: an account whose key is not text is
        // left out whole, for the same reason as such a path.
        if (platform::String::Create(key)) entries.emplace(key, platform::Array::Create(std::move(items)));
    }
    // CacheFolder makes the folder (mode 0700) when it is missing.
    const std::filesystem::path file = RecentFoldersFilePath();
    const std::error_code error =
        platform::WritePropertyListFile(file, *platform::Dictionary::Create(std::move(entries)));
    if (error) {
        LogRecentFolders(platform::LogLevel::Error, "cannot write " + file.string() + ": " + error.message());
        return false;
    }
    return true;
}

// Answers a miss each time and leaves the list and the date as they were passed in, so they tell a
// caller nothing after the call.
bool ReadFileListCache(const std::string&, const std::string&, const std::string&, CodedFFnameList&, int64_t&)
{
    return false;
}

void WriteFileListCache(const std::string&, const std::string&, const std::string&, const CodedFFnameList&, int64_t,
                        int64_t)
{
}

void ClearFileListCache() {}
