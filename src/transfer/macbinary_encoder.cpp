// MacBinary III encoding: a 128-byte header with the MacBinary II CRC, the
// data and resource forks each padded with zeros to a multiple of 128, and
// the Finder comment.
#include "core/transcript.h"
#include "system/number_text.h"
#include "transfer/upload_item_info.h"
#include "transfer/uploader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kHeaderSize = 128;
constexpr size_t kLongestHeaderName = 63;
constexpr OSErr kEndOfFile = -39;
constexpr OSErr kErrForkChangedSize = -36;  // ioErr

enum MacBinaryState : int16_t { kHeader = 0, kDataFork = 1, kResourceFork = 2, kComment = 3 };

void WriteHeader(const UploadItemInfo& info, uint8_t* h)
{
    std::memset(h, 0, kHeaderSize);
    const size_t n = std::min(info.name.size(), kLongestHeaderName);
    h[1] = uint8_t(n);
    std::memcpy(h + 2, info.name.data(), n);
    std::memcpy(h + 65, info.finderInfo.data(), 8);  // type, creator
    h[73] = info.finderInfo[8];                      // Finder flags, high byte
    std::memcpy(h + 75, info.finderInfo.data() + 10, 4);  // icon position
    // Byte 81, the protected flag: Linux keeps none.
    PutUploadBE(h + 83, uint32_t(info.dataSize), 4);
    PutUploadBE(h + 87, uint32_t(info.rsrcSize), 4);
    PutUploadBE(h + 91, info.creationDate, 4);
    PutUploadBE(h + 95, info.modificationDate, 4);
    PutUploadBE(h + 99, info.comment.size(), 2);
    h[101] = info.finderInfo[9];  // Finder flags, low byte
    std::memcpy(h + 102, "mBIN", 4);
    PutUploadBE(h + 106, info.extendedFlags, 2);
    h[122] = 130;  // written as MacBinary III
    h[123] = 129;  // readable as MacBinary II
    PutUploadBE(h + 124, updateCRC16(h, 124, 0), 2);
}

int16_t PadTo128(int64_t size)
{
    return int16_t((128 - size % 128) % 128);
}

// One step of a fork: the last bytes come in one read with their padding.
// atEnd when the fork has been sent whole.
OSErr ForkStep(Uploader& u, int64_t& left, int16_t pad, uint8_t* buffer, int64_t& length, bool& atEnd)
{
    const int64_t capacity = length;
    uint64_t count = 0;
    bool exact = false;
    if (capacity < left) {
        count = uint64_t(capacity);
    } else if (capacity >= left + pad) {
        count = uint64_t(left);
        exact = true;
    } else {
        count = uint64_t(left - 1);
    }
    const OSErr status = ReadUploadFork(u, buffer, count, exact);
    length = int64_t(count);
    // The header announced the fork's size: a fork that ends sooner has
    // changed under the upload, and one that grew is sent as announced.
    if (isForkAtEnd(u.fork_ref) && int64_t(count) != left) return kErrForkChangedSize;
    atEnd = int64_t(count) == left;
    if (atEnd) {
        left = 0;
        std::memset(buffer + count, 0, size_t(pad));
        length += pad;
        return CloseUploadFork(u);
    }
    if (status != 0) return status;
    left -= int64_t(count);
    return 0;
}

}  // namespace

OSErr macbin_upload(Uploader& u, uint8_t* buffer, int64_t& length)
{
    const int64_t capacity = length;
    length = 0;
    switch (u.upload_state) {
    case kHeader: {
        if (capacity < kHeaderSize) return 1;
        UploadItemInfo info;
        if (const OSErr status = ReadUploadItemInfo(*u.file_ref, info); status != 0) return status;
        WriteHeader(info, buffer);
        u.data_left = int64_t(info.dataSize);
        u.rsrc_left = int64_t(info.rsrcSize);
        u.data_pad = PadTo128(u.data_left);
        u.rsrc_pad = PadTo128(u.rsrc_left);
        u.comment = info.comment;
        length = kHeaderSize;
        if (const OSErr status = OpenUploadFork(u, false); status != 0) return status;
        u.upload_state = kDataFork;
        return 1;
    }
    case kDataFork: {
        length = capacity;
        bool atEnd = false;
        if (const OSErr status = ForkStep(u, u.data_left, u.data_pad, buffer, length, atEnd); status != 0)
            return status;
        if (!atEnd) return 1;
        // An empty resource fork is sent as none.
        const OSErr status = u.rsrc_left == 0 ? kEndOfFile : OpenUploadFork(u, true);
        if (status == kEndOfFile) {
            u.upload_state = kComment;
            return 1;
        }
        if (status != 0) return status;
        u.upload_state = kResourceFork;
        return 1;
    }
    case kResourceFork: {
        length = capacity;
        bool atEnd = false;
        if (const OSErr status = ForkStep(u, u.rsrc_left, u.rsrc_pad, buffer, length, atEnd); status != 0)
            return status;
        if (atEnd) u.upload_state = kComment;
        return 1;
    }
    case kComment:
        if (u.comment.empty()) return 0;
        if (int64_t(u.comment.size()) > capacity) return 1;
        std::memcpy(buffer, u.comment.data(), u.comment.size());
        length = int64_t(u.comment.size());
        u.comment.clear();
        return 0;
    default:
        tprintf("macbin_upload() upload_state == %d, UNREACHABLE_ERR\n", int(u.upload_state));
        return kErrUnreachable;
    }
}
