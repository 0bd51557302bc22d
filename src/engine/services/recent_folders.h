// The folders that transfer windows have visited, per account on a server,
// for the recent-folder menus; read from RecentFolders.plist in the cache
// folder at launch and written back at quit. Accounts are keyed by
// "user@host", lower-cased, with "anonymous" counted as no user, so FTP and
// SFTP sessions of one user on one host share one list. Main thread only.
//
// Also the file-list cache hooks the engine calls around listings: no
// listing is ever cached, every one is read from the server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// "user@host" from byte strings in the preferred text encoding.
std::string RecentFoldersKey(const std::string& host, const std::string& user);

// Each path is kept as given (as Unicode), without duplicates.
void AddRecentFolder(const std::string& host, const std::string& user, const std::string& path);
// Removes the folder and every folder below it ("/a/b" takes "/a/b/c" but
// leaves "/a/bc").
void RemoveRecentFolder(const std::string& host, const std::string& user, const std::string& path);
void ClearRecentFolders(const std::string& host, const std::string& user);
// The account's folders in UTF-8, in no defined order; empty for none.
std::vector<std::string> RecentFoldersForKey(const std::string& host, const std::string& user);

// $XDG_CACHE_HOME/ludra/RecentFolders.plist.
std::filesystem::path RecentFoldersFilePath();
// Replaces the table by the file's contents: a missing or unreadable file
// gives an empty table, an entry that is not an array is skipped (and so
// is each item of one that is not a text).
void LoadRecentFolders();
// Writes the whole table as an XML property list, atomically, creating the
// cache folder (mode 0700) when it is missing; a failure is logged and the
// previous file stays as it was. False when the write failed.
bool SaveRecentFolders();

// ---- File-list cache hooks ----
// The fourth, ForgetCachedFileList, is the window glue's (window_glue.h).
class CodedFFnameList;
bool ReadFileListCache(const std::string& host, const std::string& user, const std::string& path,
                       CodedFFnameList& list, int64_t& date);
void WriteFileListCache(const std::string& host, const std::string& user, const std::string& path,
                        const CodedFFnameList& list, int64_t listedAt, int64_t newestDate);
void ClearFileListCache();
