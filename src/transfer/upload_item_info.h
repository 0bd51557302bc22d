// What the Macintosh encoders write about a file besides its forks: the
// name, the Finder information, the dates, the comment and the fork sizes,
// read once at the start of a file; and the fork reads they share.
#pragma once

#include "system/file_ref.h"
#include "system/fork_io.h"
#include "transfer/uploader.h"

#include <array>
#include <cstdint>
#include <string>

struct UploadItemInfo {
    std::string name;                     // UTF-8
    std::array<uint8_t, 16> finderInfo{};  // type, creator, flags, location, folder
    uint16_t extendedFlags = 0;
    uint32_t creationDate = 0;  // seconds since 1904, low 32 bits
    uint32_t modificationDate = 0;
    std::string comment;  // empty when it cannot be read
    uint64_t dataSize = 0;
    uint64_t rsrcSize = 0;

    uint16_t FinderFlags() const { return uint16_t((finderInfo[8] << 8) | finderInfo[9]); }
};

// 0 and the information, or the file system's error.
OSErr ReadUploadItemInfo(const Utilities::FileRef& file, UploadItemInfo& info);

// Opens a fork of the record's file for reading into fork_ref.
OSErr OpenUploadFork(Uploader& u, bool resourceFork);
// Closes fork_ref (0 afterwards); the status of the close.
OSErr CloseUploadFork(Uploader& u);
// Reads up to count bytes (whole blocks above 512 unless exact) from
// fork_ref; count becomes the bytes read; the end of the fork is no error.
OSErr ReadUploadFork(Uploader& u, void* buffer, uint64_t& count, bool exact);

inline void PutUploadBE(uint8_t* at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}
