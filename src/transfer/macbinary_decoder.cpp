// MacBinary II and III decoding: a 128-byte header, an optional secondary
// header, the data and resource forks each padded to a multiple of 128, and
// a Get Info comment.
#include "core/finder_info.h"
#include "core/text_conversion.h"
#include "system/local_files.h"
#include "system/number_text.h"
#include "transfer/download_output.h"
#include "transfer/downloader.h"
#include "transfer/format_codes.h"
#include "transfer/staged_input.h"

#include <algorithm>
#include <cstring>

using download_output::ReadBE16;
using download_output::ReadBE32;
using download_output::Slot;

namespace {

// These values are kept in the phase field of the stored block, so renumbering them would make
// older saved states resume in the wrong step.
enum MacBinaryPhase : uint32_t { kHeader = 0, kDataFork = 1, kResourceFork = 2, kComment = 3, kDone = 4 };

// Bytes from the end of a fork to the next 128 boundary: 300 gives 84. The outer remainder turns
// 128 into 0 for exact multiples and empty forks.
int64_t Padding(int64_t length)
{
    return (128 - length % 128) % 128;
}

// 300 gives 384. The 64-bit sum can't wrap, even for the largest 32-bit fork length.
uint64_t RoundUp128(uint64_t length)
{
    return (length + 127) / 128 * 128;
}

void PutBE32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

// Reads fixed offsets up to byte 127 whatever available says, so the caller must supply 128
// readable bytes.
bool IsMacBinaryHeader(const uint8_t* h, int64_t available, bool whole)
{
    if (h[0] != 0 || h[74] != 0 || h[126] != 0 || h[127] != 0) return false;
    const int nameLength = h[1];
    if (nameLength < 1 || nameLength > 31) return false;
    if (std::memchr(h + 2, 0, size_t(nameLength)) != nullptr) return false;
    const uint16_t storedCRC = ReadBE16(h + 124);
    // The CRC covers the 124 bytes before its own field. A stored 0 counts as no CRC and skips the
    // comparison.
    if (storedCRC != 0 && storedCRC != updateCRC16(h, 124, 0)) return false;
    const uint16_t commentLength = ReadBE16(h + 99);
    if (commentLength > 199) return false;
    const uint64_t data = RoundUp128(ReadBE32(h + 83));
    const uint64_t rsrc = RoundUp128(ReadBE32(h + 87));
    const uint64_t n = static_cast<uint64_t>(std::max<int64_t>(available, 0));
    // A header that announces less than has already arrived is refused. With a 300-byte data fork,
    // no resource fork and no comment, the total is 128 + 384 = 512, so 513 available bytes fail.
    // With whole set, fewer than 512 fail as well.
    if (128 + data + commentLength + rsrc < n) return false;
    if (whole && 128 + data + rsrc > n) return false;
    return true;
}

// A state machine that phase and the remaining counts carry from one chunk to the next. Each pass
// of the loop works on the current phase, and progress is set only when that phase is complete, so
// the next one can use the bytes left over. Without progress the loop ends with 1, and the next
// call resumes at the same point.
OSErr Downloader::mac_binary_dnld(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished)
{
    if (!in_buffer) return -108;
    StagedInput in(*in_buffer, bytes, length);
    if (OSErr error = in.Error(); error != 0) return error;
    OSErr result = 1;
    // The field itself is counted down, so padding may be split between chunks: 84 owed with 50 at
    // hand leaves 34 for the next call.
    const auto skipPadding = [&](int16_t& pad) {
        pad = static_cast<int16_t>(pad - in.Skip(pad));
        // The padding of the last fork may be missing at the end of the stream.
        if (pad > 0 && last && in.Available() == 0) pad = 0;
    };
    // The stored block is packed: its 64-bit fields are copied, not referenced.
    const auto writeFork = [&](bool dataFork) -> OSErr {
        const int64_t left = dataFork ? data_left : rsrc_left;
        const int64_t n = std::min(left, in.Available());
        if (n <= 0) return 0;
        if (OSErr error = download_output::Write(*this, Slot::Main, in.Data(), n); error != 0) return error;
        in.Consume(n);
        if (dataFork)
            data_left = left - n;
        else
            rsrc_left = left - n;
        return 0;
    };
    bool progress = true;
    while (progress && result == 1) {
        progress = false;
        // The secondary header lies between the main header and the forks. It must be gone before
        // any fork byte is written, or it would end up in the file.
        if (phase != kHeader && phase != kDone && mb_skip > 0) {
            mb_skip = static_cast<int16_t>(mb_skip - in.Skip(mb_skip));
            if (mb_skip > 0) break;
        }
        switch (phase) {
        case kHeader: {
            if (in.Available() < 128) break;
            const uint8_t* h = in.Data();
            // The name field has 63 bytes, from 2 to 64; the cap keeps a larger length byte from
            // reaching into the type at 65.
            const std::string name = download_output::NameFromStream(h + 2, std::min<size_t>(h[1], 63), 63);
            file_type = ReadBE32(h + 65);
            file_creator = ReadBE32(h + 69);
            data_left = ReadBE32(h + 83);
            rsrc_left = ReadBE32(h + 87);
            mb_data_pad = static_cast<int16_t>(Padding(data_left));
            mb_rsrc_pad = static_cast<int16_t>(Padding(rsrc_left));
            create_date = ReadBE32(h + 91);
            modify_date = ReadBE32(h + 95);
            mb_comment_len = format == kFormatMacBinary2 ? 0 : ReadBE16(h + 99);
            const uint16_t secondary = format == kFormatMacBinary2 ? 0 : ReadBE16(h + 120);
            mb_skip = static_cast<int16_t>(std::min<uint64_t>(RoundUp128(secondary), 32767));
            std::fill(std::begin(finder_info), std::end(finder_info), 0);
            // While bytes are arriving the file carries the partial type and creator; the real
            // ones wait in file_type and file_creator until the comment phase.
            PutBE32(finder_info, kPartialFileType);
            PutBE32(finder_info + 4, kPartialFileCreator);
            finder_info[9] = h[101];
            download_output::CleanFinderFlags(finder_info);
            finder_info[14] = h[79];
            finder_info[15] = h[80];
            std::fill(std::begin(ext_finder_info), std::end(ext_finder_info), 0);
            if (format == kFormatMacBinaryIII) ext_finder_info[9] = h[107];
            if (OSErr error = download_output::CreateFile(*this, Slot::Main, name, true); error != 0) {
                result = error;
                break;
            }
            bytes_written = 1;
            FinderInfoBytes info{};
            std::copy(std::begin(finder_info), std::end(finder_info), info.begin());
            SetFileFinderInfo(out_file->GetPath(), info);
            // Consumed only now because h points into this input and is read up to here.
            in.Consume(128);
            decoding = 1;
            // An empty fork is never opened: the phase goes straight to the first fork that has
            // bytes, or to the comment.
            if (data_left > 0) {
                phase = kDataFork;
                if (OSErr error = download_output::OpenFork(*this, Slot::Main, true); error != 0) result = error;
            } else if (rsrc_left > 0) {
                phase = kResourceFork;
                if (OSErr error = download_output::OpenFork(*this, Slot::Main, false); error != 0) result = error;
            } else {
                phase = kComment;
            }
            progress = true;
            break;
        }
        case kDataFork:
            if (OSErr error = writeFork(true); error != 0) {
                result = error;
                break;
            }
            if (data_left > 0) break;
            // This phase is entered again when a chunk ends inside the padding. The fork was
            // closed by the earlier call then, and the test avoids a second close.
            if (out_fork != 0) {
                if (OSErr error = download_output::CloseFork(*this, Slot::Main); error != 0) {
                    result = error;
                    break;
                }
            }
            skipPadding(mb_data_pad);
            if (mb_data_pad > 0) break;
            if (rsrc_left > 0) {
                if (OSErr error = download_output::OpenFork(*this, Slot::Main, false); error != 0) {
                    result = error;
                    break;
                }
                phase = kResourceFork;
            } else {
                phase = kComment;
            }
            progress = true;
            break;
        case kResourceFork:
            if (OSErr error = writeFork(false); error != 0) {
                result = error;
                break;
            }
            if (rsrc_left > 0) break;
            if (out_fork != 0) {
                if (OSErr error = download_output::CloseFork(*this, Slot::Main); error != 0) {
                    result = error;
                    break;
                }
            }
            skipPadding(mb_rsrc_pad);
            if (mb_rsrc_pad > 0) break;
            phase = kComment;
            progress = true;
            break;
        case kComment: {
            // The comment is converted in one piece, so nothing happens until all of it is at
            // hand. A length of 0 passes at once, even with no input left.
            if (in.Available() < mb_comment_len) break;
            download_output::FinalInfo final;
            std::copy(std::begin(finder_info), std::end(finder_info), final.finderInfo.begin());
            PutBE32(final.finderInfo.data(), file_type);
            PutBE32(final.finderInfo.data() + 4, file_creator);
            if (format == kFormatMacBinaryIII) final.extendedFinderInfo = ext_finder_info;
            final.createDate = create_date;
            final.modifyDate = modify_date;
            // A longer comment is left out of the file's information, but its bytes are still
            // consumed below.
            if (mb_comment_len >= 1 && mb_comment_len <= 255)
                final.comment = Utilities::FromMacRoman(std::string(reinterpret_cast<const char*>(in.Data()), mb_comment_len));
            in.Consume(mb_comment_len);
            mb_comment_len = 0;
            result = download_output::FinishDecodedFile(*this, Slot::Main, final, finished, kDone);
            break;
        }
        default:
            result = 0;  // bytes after the file wait in the buffer
            break;
        }
    }
    // Reached after a failed step too. An error from keeping the unconsumed bytes takes precedence
    // over result, because the next call depends on them.
    if (OSErr error = in.Keep(); error != 0) return error;
    return result;
}
