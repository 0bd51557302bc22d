// A persistent reference to a local file or folder: unlike a FileRef, an
// alias can be stored (in the preferences, in stored settings) and resolved
// in a later run, and still finds its item after the item was renamed or
// moved elsewhere on its volume, where a bounded search near its old place
// can see it.
//
// The record is our own: the item's path, its device, inode and birth time,
// its kind, size and modification date (see alias.cpp). Callers treat it as
// opaque bytes; its stream form is in alias_stream.h.
#pragma once

#include "system/file_ref.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

namespace Utilities {

class Alias {
public:
    // The empty alias: it denotes nothing and resolves to nothing.
    Alias();
    // A new record of the item; OSError when the item is gone.
    explicit Alias(const FileRef& item);
    // Reads the stream form (alias_stream.h).
    explicit Alias(std::istream& stream);
    // An alias holding these record bytes; no bytes make the empty alias.
    explicit Alias(std::vector<uint8_t> record);

    bool IsEmpty() const { return mRecord.empty(); }
    // The record's bytes; none for the empty alias.
    const std::vector<uint8_t>& GetRecord() const { return mRecord; }

    // The item: at the recorded path when that is still the item; else the
    // item found by its identity near its old place; else an item of the
    // same kind now at the recorded path. Nothing when none of these is
    // there, or the record is not one of ours. A found link is followed to
    // its target (FileRef's alias resolution), which may raise OSError.
    std::optional<FileRef> Resolve() const;

    // The alias of a standard folder (FindFolder), or the empty alias when
    // it cannot be found.
    static Alias FromFolder(int16_t domain, OSType folderType, bool create);

private:
    std::vector<uint8_t> mRecord;
};

// Equal when both resolve to the same item, or when neither resolves.
bool operator==(const Alias& a, const Alias& b);
inline bool operator!=(const Alias& a, const Alias& b)
{
    return !(a == b);
}

}  // namespace Utilities
