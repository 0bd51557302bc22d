// BinHex 4.0 encoding: the header line, then between colons the header,
// the data fork and the resource fork, each with its CRC, with every 0x90
// marked as a literal, six bits to a character of the BinHex alphabet, in
// lines of 64 characters. Bits and the line's column carry over between
// steps, so the output does not depend on where steps end.
#include "system/number_text.h"
#include "transfer/binhex_alphabet.h"
#include "transfer/upload_item_info.h"
#include "transfer/uploader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kHeaderLine = "(This file must be converted with BinHex 4.0)\r\n\r\n";
constexpr int kLineLength = 64;
constexpr uint8_t kRunMarker = 0x90;
constexpr size_t kLongestName = 255;
// The first step holds the header line and the encoded header of a
// 255-byte name with every byte marked, with room to spare.
constexpr int64_t kSmallestFirstCapacity = 1536;
constexpr OSErr kEndOfFile = -39;
// Finder flags that describe the file on its own disk only: on the
// desktop, inited, changed.
constexpr uint16_t kLocalFinderFlags = 0x0001 | 0x0100 | 0x0200;

enum BinHexState : int16_t { kHeader = 0, kDataFork = 1, kResourceFork = 2 };

void AppendBE(std::vector<uint8_t>& block, uint64_t value, int width)
{
    const size_t at = block.size();
    block.resize(at + size_t(width));
    PutUploadBE(block.data() + at, value, width);
}

std::vector<uint8_t> HeaderBlock(const UploadItemInfo& info)
{
    const size_t n = std::min(info.name.size(), kLongestName);
    std::vector<uint8_t> block;
    block.push_back(uint8_t(n));
    block.insert(block.end(), info.name.begin(), info.name.begin() + std::ptrdiff_t(n));
    block.push_back(0);  // version
    block.insert(block.end(), info.finderInfo.begin(), info.finderInfo.begin() + 8);
    AppendBE(block, info.FinderFlags() & ~kLocalFinderFlags, 2);
    AppendBE(block, uint32_t(info.dataSize), 4);
    AppendBE(block, uint32_t(info.rsrcSize), 4);
    AppendBE(block, updateCRC16(block.data(), long(block.size()), 0), 2);
    return block;
}

// Writes characters with the line breaks that the record's column calls for.
class BinHexWriter {
public:
    BinHexWriter(Uploader& u, uint8_t* out) : mU(u), mOut(out) {}

    void Character(char c)
    {
        if (mU.hqx_column == kLineLength) [[unlikely]] {
            Raw("\r\n");
            mU.hqx_column = 0;
        }
        mOut[mLength++] = uint8_t(c);
        ++mU.hqx_column;
    }
    void Raw(std::string_view bytes)
    {
        std::memcpy(mOut + mLength, bytes.data(), bytes.size());
        mLength += int64_t(bytes.size());
    }
    // Every 0x90 is followed by a 0 that marks it as a literal (runs are
    // never compressed), then six bits at a time, high bits first; what is
    // left waits in the record.
    void EncodeMarked(const std::vector<uint8_t>& bytes)
    {
        uint32_t bits = mU.hqx_bits;
        int count = mU.hqx_phase;
        auto put = [&](uint8_t b) {
            bits = (bits << 8) | b;
            count += 8;
            while (count >= 6) {
                count -= 6;
                Character(kBinHexAlphabet[(bits >> count) & 0x3F]);
            }
            bits &= (1u << count) - 1;
        };
        for (uint8_t b : bytes) {
            put(b);
            if (b == kRunMarker) put(0);
        }
        mU.hqx_bits = uint8_t(bits);
        mU.hqx_phase = int16_t(count);
    }
    void Finish()
    {
        if (mU.hqx_phase > 0) Character(kBinHexAlphabet[(mU.hqx_bits << (6 - mU.hqx_phase)) & 0x3F]);
        mU.hqx_bits = 0;
        mU.hqx_phase = 0;
        Character(':');
        Raw("\r\n");
    }
    int64_t Length() const { return mLength; }

private:
    Uploader& mU;
    uint8_t* mOut;
    int64_t mLength = 0;
};

// Reads a fork's next bytes into the block with their CRC; at the fork's
// end its CRC follows and the fork is closed.
OSErr ForkBlock(Uploader& u, int64_t capacity, std::vector<uint8_t>& block, bool& atEnd)
{
    uint64_t count = uint64_t(std::max<int64_t>(capacity / 4 - 2, 0));
    block.resize(count);
    const OSErr status = ReadUploadFork(u, block.data(), count, false);
    block.resize(count);
    u.hqx_crc = updateCRC16(block.data(), long(block.size()), u.hqx_crc);
    atEnd = isForkAtEnd(u.fork_ref);
    if (!atEnd) return status;
    AppendBE(block, u.hqx_crc, 2);
    return CloseUploadFork(u);
}

}  // namespace

OSErr binhex_upload(Uploader& u, uint8_t* buffer, int64_t& length)
{
    const int64_t capacity = length;
    length = 0;
    std::vector<uint8_t> block;
    bool last = false;
    const bool first = u.upload_state == kHeader;
    switch (u.upload_state) {
    case kHeader: {
        if (capacity < kSmallestFirstCapacity) return 1;
        u.hqx_bits = 0;
        u.hqx_phase = 0;
        u.hqx_column = 0;
        UploadItemInfo info;
        if (const OSErr status = ReadUploadItemInfo(*u.file_ref, info); status != 0) return status;
        block = HeaderBlock(info);
        u.rsrc_left = int64_t(info.rsrcSize);
        if (const OSErr status = OpenUploadFork(u, false); status != 0) return status;
        u.upload_state = kDataFork;
        u.hqx_crc = 0;
        break;
    }
    case kDataFork: {
        bool atEnd = false;
        if (const OSErr status = ForkBlock(u, capacity, block, atEnd); status != 0) return status;
        if (!atEnd) break;
        // An empty resource fork is sent as none: its length and CRC are 0.
        const OSErr status = u.rsrc_left == 0 ? kEndOfFile : OpenUploadFork(u, true);
        if (status != 0 && status != kEndOfFile) return status;
        u.upload_state = kResourceFork;
        u.hqx_crc = 0;
        if (status == kEndOfFile) {
            AppendBE(block, 0, 2);
            last = true;
        }
        break;
    }
    case kResourceFork: {
        bool atEnd = false;
        if (const OSErr status = ForkBlock(u, capacity, block, atEnd); status != 0) return status;
        last = atEnd;
        break;
    }
    default:
        return kErrUnreachable;
    }

    BinHexWriter writer(u, buffer);
    if (first) {
        writer.Raw(kHeaderLine);
        writer.Character(':');
    }
    writer.EncodeMarked(block);
    if (last) writer.Finish();
    length = writer.Length();
    return last ? 0 : 1;
}
