// One open folder level of the upload walk: the folder's entries, read one
// at a time in the order the file system lists them.
#pragma once

#include "system/file_ref.h"

#include <filesystem>
#include <optional>
#include <string>

class UploadFolderIterator {
public:
    // Nothing is read yet; an iterator that cannot be opened yields no entry.
    explicit UploadFolderIterator(const Utilities::FileRef& folder);
    // The next entry's name; nothing at the end or on an error.
    std::optional<std::string> Next();
    const Utilities::FileRef& Folder() const { return mFolder; }
    // Of the entry Next() gave last, from what the folder's listing says of
    // it: whether it is a symbolic link (its status is read only when the
    // listing does not say), and its path.
    bool EntryIsSymbolicLink() const;
    std::string EntryPath() const { return mIterator->path().string(); }

private:
    Utilities::FileRef mFolder;
    std::filesystem::directory_iterator mIterator;
    bool mFirst = true;
};
