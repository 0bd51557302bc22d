// SFTPFileAttributes: the file attributes of SFTP version 3, with their wire
// form and the transcript lines that show them.
#pragma once

#include <cstdint>

class mem_buff;

struct SFTPFileAttributes {
    enum EFlags : uint32_t {
        SIZE = 0x1,
        UIDGID = 0x2,
        PERMISSIONS = 0x4,
        ACMODTIME = 0x8,
        EXTENDED = 0x80000000,
    };

    uint32_t flags = 0;
    uint64_t size = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t permissions = 0;  // mode bits including the type bits (mask 0xF000)
    uint32_t atime = 0;        // seconds since 1970
    uint32_t mtime = 0;

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    // PERMISSIONS present and the type bits say folder.
    bool IsFolder() const { return Has(PERMISSIONS) && (permissions & 0xF000) == 0x4000; }

    // Reads flags and the present fields; extended pairs are skipped.
    void Decode(mem_buff& buffer);
    // Writes flags and the present fields of SIZE to ACMODTIME, never extended pairs.
    void Encode(mem_buff& buffer) const;
    uint32_t EncodedLength() const;
    // One transcript line per present field.
    void Dump() const;
};
