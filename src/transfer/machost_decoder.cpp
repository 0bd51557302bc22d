// The MacHost stream: a 24-byte header with the Finder information, the
// name, the data fork and the resource fork each after its 32-bit length,
// in the extended form 10 skipped bytes and a comment, and "EOF".
#include "core/text_conversion.h"
#include "transfer/download_output.h"
#include "transfer/downloader.h"
#include "transfer/staged_input.h"

#include <algorithm>
#include <cstring>

using download_output::ReadBE32;
using download_output::Slot;

namespace {

// The value lives in the downloader's phase field between calls, so a stream cut at any byte goes
// on where it stopped. Phases run in numeric order, except that the plain form goes from
// kResourceFork straight to kCommentAndEnd.
enum MacHostPhase : uint32_t {
    kHeader = 0,
    kName = 1,
    kDataLength = 2,
    kDataFork = 3,
    kResourceLength = 4,
    kResourceFork = 5,
    kTrailer = 6,
    kCommentAndEnd = 7,
    kDone = 8,
};

}  // namespace

OSErr Downloader::mac_host_dnld(const uint8_t* bytes, int64_t length, FinishedFiles& finished)
{
    if (!in_buffer) return -108;
    // Once the file is finished an empty call is harmless, but one more byte is an error.
    if (phase == kDone) return length > 0 ? kErrNotMacHost : OSErr(0);
    StagedInput in(*in_buffer, bytes, length);
    if (OSErr error = in.Error(); error != 0) return error;
    // 1 means the stream is not complete yet; any other value ends the loop and goes to the
    // caller.
    OSErr result = 1;
    // Writes what is at hand of the current fork: with machost_left 1000 and 300 bytes available
    // it writes 300 and leaves 700. Input is consumed only after the write succeeded.
    const auto writeFork = [&]() -> OSErr {
        const int64_t n = std::min<int64_t>(machost_left, in.Available());
        if (n <= 0) return 0;
        if (OSErr error = download_output::Write(*this, Slot::Main, in.Data(), n); error != 0) return error;
        in.Consume(n);
        machost_left -= static_cast<uint32_t>(n);
        return 0;
    };
    bool progress = true;
    while (progress && result == 1) {
        // Set again only by a phase that completed. A phase short of bytes breaks out without
        // consuming them, which ends the loop.
        progress = false;
        switch (phase) {
        case kHeader: {
            if (in.Available() < 24) break;
            const uint8_t* h = in.Data();
            machost_extended = h[0] == 0xFE ? 1 : 0;
            // The 16 bytes from offset 8 start with the file type, which is why machost_type is
            // read from the same place.
            std::copy(h + 8, h + 24, finder_info);
            machost_type = ReadBE32(h + 8);
            download_output::CleanFinderFlags(finder_info);
            std::fill(finder_info + 10, finder_info + 14, 0);  // location
            in.Consume(24);
            phase = kName;
            progress = true;
            break;
        }
        case kName: {
            // The first test guards the read of the length byte in the second. A length of 9 waits
            // for 10 bytes.
            if (in.Available() < 1 || in.Available() < 1 + in.Data()[0]) break;
            const uint8_t nameLength = in.Data()[0];
            const std::string name = download_output::NameFromStream(in.Data() + 1, nameLength, 31);
            in.Consume(1 + nameLength);
            if (OSErr error = download_output::CreateFile(*this, Slot::Main, name, true); error != 0) {
                result = error;
                break;
            }
            if (bytes_written < 1) bytes_written = 1;
            decoding = 1;
            if (OSErr error = download_output::OpenFork(*this, Slot::Main, true); error != 0) {
                result = error;
                break;
            }
            phase = kDataLength;
            progress = true;
            break;
        }
        case kDataLength:
        case kResourceLength:
            if (in.Available() < 4) break;
            // Big-endian: 00 00 01 2C announces a fork of 300 bytes.
            machost_left = ReadBE32(in.Data());
            in.Consume(4);
            phase = phase == kDataLength ? kDataFork : kResourceFork;
            progress = true;
            break;
        case kDataFork:
        case kResourceFork:
            if (OSErr error = writeFork(); error != 0) {
                result = error;
                break;
            }
            // An empty fork has nothing left at once, so it passes through here without a write
            // and still gets its fork switched or closed.
            if (machost_left > 0) break;
            if (OSErr error = phase == kDataFork ? download_output::SwitchToResourceFork(*this, Slot::Main)
                                                 : download_output::CloseFork(*this, Slot::Main);
                error != 0) {
                result = error;
                break;
            }
            phase = phase == kDataFork ? kResourceLength : (machost_extended ? kTrailer : kCommentAndEnd);
            progress = true;
            break;
        case kTrailer:
            if (in.Available() < 10) break;
            in.Consume(10);
            phase = kCommentAndEnd;
            progress = true;
            break;
        case kCommentAndEnd: {
            // Stays 0 in the plain form, which needs just the 3 bytes of "EOF". In the extended
            // form a count byte precedes the comment, so a 5-byte comment needs 1 + 5 + 3 = 9
            // bytes.
            int64_t commentLength = 0;
            if (machost_extended) {
                if (in.Available() < 1) break;
                commentLength = in.Data()[0];
                if (in.Available() < 1 + commentLength + 3) break;
            } else if (in.Available() < 3) {
                break;
            }
            const uint8_t* p = in.Data() + (machost_extended ? 1 : 0);
            download_output::FinalInfo final;
            std::copy(std::begin(finder_info), std::end(finder_info), final.finderInfo.begin());
            if (commentLength > 0)
                final.comment = Utilities::FromMacRoman(std::string(reinterpret_cast<const char*>(p), size_t(commentLength)));
            if (std::memcmp(p + commentLength, "EOF", 3) != 0) {
                result = kErrNotMacHost;
                break;
            }
            in.Consume((machost_extended ? 1 : 0) + commentLength + 3);
            if (in.Available() > 0) {
                result = kErrNotMacHost;  // data after the end
                break;
            }
            // Progress is still false here, so the loop ends after this step whatever the result.
            result = download_output::FinishDecodedFile(*this, Slot::Main, final, finished, kDone);
            break;
        }
        default:
            result = kErrNotMacHost;
            break;
        }
    }
    if (phase == kDone) {
        in.Drop();
        in_buffer->Reset();
        return result;
    }
    // Runs after errors too. Unread bytes of a chunk that was read in place are copied to
    // in_buffer, because the caller's pointer is used only during this call.
    if (OSErr error = in.Keep(); error != 0) return error;
    return result;
}
