// AppleSingle version 2 encoding: a header with six entry descriptors, the
// name, Finder information, dates and comment, then the resource fork and
// the data fork.
#include "core/transcript.h"
#include "transfer/upload_item_info.h"
#include "transfer/uploader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kAppleSingleMagic = 0x00051600;
constexpr uint32_t kAppleSingleVersion2 = 0x00020000;
constexpr uint32_t kSecondsFrom1904To2000 = 3029529600u;
constexpr size_t kHeaderSize = 26 + 6 * 12;
constexpr OSErr kEndOfFile = -39;
constexpr OSErr kErrForkChangedSize = -36;  // ioErr

enum AppleSingleState : int16_t { kPrefix = 0, kResourceFork = 1, kDataFork = 2 };

int64_t WritePrefix(const UploadItemInfo& info, uint8_t* out)
{
    const uint32_t n = uint32_t(info.name.size());
    const uint32_t c = uint32_t(info.comment.size());
    const uint32_t r = uint32_t(info.rsrcSize);
    const uint32_t d = uint32_t(info.dataSize);
    std::memset(out, 0, kHeaderSize);
    PutUploadBE(out, kAppleSingleMagic, 4);
    PutUploadBE(out + 4, kAppleSingleVersion2, 4);
    PutUploadBE(out + 24, 6, 2);
    const uint32_t entries[6][3] = {{3, 98, n},
                                    {9, 98 + n, 32},
                                    {8, 130 + n, 16},
                                    {4, 146 + n, c},
                                    {2, 146 + n + c, r},
                                    {1, 146 + n + c + r, d}};
    for (int i = 0; i < 6; ++i)
        for (int f = 0; f < 3; ++f) PutUploadBE(out + 26 + 12 * i + 4 * f, entries[i][f], 4);
    uint8_t* p = out + kHeaderSize;
    std::memcpy(p, info.name.data(), n);
    p += n;
    std::memset(p, 0, 48);
    std::memcpy(p, info.finderInfo.data(), 10);      // type, creator, flags
    std::memcpy(p + 10, info.finderInfo.data() + 10, 4);  // icon position
    PutUploadBE(p + 24, info.extendedFlags, 2);
    p += 32;
    PutUploadBE(p, uint32_t(info.creationDate - kSecondsFrom1904To2000), 4);
    PutUploadBE(p + 4, uint32_t(info.modificationDate - kSecondsFrom1904To2000), 4);
    // Linux keeps no backup date: 0, as for the access date that follows.
    p += 16;
    std::memcpy(p, info.comment.data(), c);
    return int64_t(kHeaderSize + n + 48 + c);
}

// One read of the open fork, never past the size the descriptors announced
// (left); at its end the fork is closed. A fork that ends sooner has
// changed under the upload.
OSErr ForkStep(Uploader& u, int64_t& left, uint8_t* buffer, int64_t& length, bool& atEnd)
{
    uint64_t count = uint64_t(std::clamp<int64_t>(length, 0, left));
    const OSErr status = ReadUploadFork(u, buffer, count, false);
    length = int64_t(count);
    left -= int64_t(count);
    if (isForkAtEnd(u.fork_ref) && left != 0) return kErrForkChangedSize;
    atEnd = left == 0;
    if (!atEnd) return status;
    return CloseUploadFork(u);
}

}  // namespace

OSErr appsingle_upload(Uploader& u, uint8_t* buffer, int64_t& length)
{
    const int64_t capacity = length;
    length = 0;
    switch (u.upload_state) {
    case kPrefix: {
        UploadItemInfo info;
        if (const OSErr status = ReadUploadItemInfo(*u.file_ref, info); status != 0) return status;
        if (capacity < int64_t(kHeaderSize + info.name.size() + 48 + info.comment.size())) return 1;
        length = WritePrefix(info, buffer);
        u.rsrc_left = int64_t(uint32_t(info.rsrcSize));
        u.data_left = int64_t(uint32_t(info.dataSize));
        // An empty resource fork is sent as none: straight on to the data.
        const bool resourceFork = info.rsrcSize != 0;
        OSErr status = OpenUploadFork(u, resourceFork);
        if (status == kEndOfFile && resourceFork && info.rsrcSize == 0) status = OpenUploadFork(u, false);
        if (status != 0) return status;
        u.upload_state = resourceFork ? kResourceFork : kDataFork;
        return 1;
    }
    case kResourceFork: {
        length = capacity;
        bool atEnd = false;
        if (const OSErr status = ForkStep(u, u.rsrc_left, buffer, length, atEnd); status != 0) return status;
        if (!atEnd) return 1;
        if (const OSErr status = OpenUploadFork(u, false); status != 0) return status;
        u.upload_state = kDataFork;
        return 1;
    }
    case kDataFork: {
        length = capacity;
        bool atEnd = false;
        if (const OSErr status = ForkStep(u, u.data_left, buffer, length, atEnd); status != 0) return status;
        return atEnd ? 0 : 1;
    }
    default:
        tprintf("appsingle_upload() upload_state == %d, UNREACHABLE_ERR\n", int(u.upload_state));
        return kErrUnreachable;
    }
}
