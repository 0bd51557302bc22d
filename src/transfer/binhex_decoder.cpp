// BinHex 4.0 decoding: 6-bit characters to bytes, RLE90 run-length
// decoding, then the header, data fork and resource fork, each checked by
// its CRC-16.
#include "core/transcript.h"
#include "system/number_text.h"
#include "transfer/binhex_alphabet.h"
#include "transfer/download_output.h"
#include "transfer/downloader.h"

#include <algorithm>
#include <new>
#include <vector>

using download_output::ReadBE16;
using download_output::ReadBE32;
using download_output::Slot;

namespace {

// These are the values of the record's phase field, in file order. kHeader is 0, so a record
// zeroed by begin_download starts there, and FinishDecodedFile stores kDone.
enum BinHexPhase : uint32_t { kHeader = 0, kLengths = 1, kDataFork = 2, kResourceFork = 3, kDone = 4 };

}  // namespace

OSErr Downloader::feed_binhex_run(const uint8_t* bytes, int64_t length, FinishedFiles& finished)
{
    return de_binhex(bytes, length, finished);
}

OSErr Downloader::de_binhex(const uint8_t* bytes, int64_t length, FinishedFiles& finished)
{
    if (binhex_off) return write_text(bytes, length);
    // finish_download releases both buffers, so input that arrives after it, with no new
    // begin_download, ends here.
    if (!binhex_buffer || !rle_state) return -108;
    // Only a colon at the very start of a chunk restarts decoding. Carried bits, run state and
    // unparsed bytes are dropped together, since a leftover of any of them would shift or corrupt
    // the new header.
    if (length >= 3 && bytes[0] == ':') {
        if (binhex_fork != 0) return kErrBinHexCorrupt;  // a second BinHex file in one download
        phase = kHeader;
        sixbit_state = 0;
        sixbit_carry = 0;
        crc = 0;
        rle_state->Reset();
        binhex_buffer->Reset();
    }
    // This test follows the restart above, so a finished download ignores trailing input but can
    // still begin another file.
    if (phase == kDone) return 0;

    std::vector<uint8_t> decoded;
    try {
        // This is an upper bound, so push_back never has to reallocate outside the try block: 64
        // characters give 48 bytes, and the extra 3 cover rounding and bits carried in from the
        // previous call.
        decoded.reserve(static_cast<size_t>(length) * 3 / 4 + 3);
    } catch (const std::bad_alloc&) {
        return -108;
    }
    // Four characters make three bytes; the carried bits wait across calls.
    for (int64_t i = 0; i < length; ++i) {
        const int value = BinHexValue(bytes[i]);
        if (value < 0) continue;  // ':' and line ends
        const auto v = static_cast<uint8_t>(value);
        // The state is the number of bits waiting in sixbit_carry. The values 4, 16, 5, 33 give
        // 0x11, then 0x01, then 0x61, and leave nothing carried.
        switch (sixbit_state) {
        case 0:
            sixbit_carry = v;
            sixbit_state = 6;
            break;
        case 6:
            decoded.push_back(static_cast<uint8_t>((sixbit_carry << 2) | (v >> 4)));
            sixbit_carry = v & 0x0F;
            sixbit_state = 4;
            break;
        case 4:
            decoded.push_back(static_cast<uint8_t>((sixbit_carry << 4) | (v >> 2)));
            sixbit_carry = v & 0x03;
            sixbit_state = 2;
            break;
        default:
            decoded.push_back(static_cast<uint8_t>((sixbit_carry << 6) | v));
            sixbit_carry = 0;
            sixbit_state = 0;
            break;
        }
    }
    if (OSErr error = rle_state->Decode(decoded.data(), static_cast<int64_t>(decoded.size()), *binhex_buffer);
        error != 0)
        return error;
    return binhex_parse(finished);
}

// Returns 1 when more input is needed, 0 when the file is complete, otherwise an error. The buffer
// must not be appended to or consumed while this runs, because the pointer and length are taken
// once and pos is relative to them.
OSErr Downloader::binhex_parse(FinishedFiles& finished)
{
    const uint8_t* buffer = binhex_buffer->Data();
    const int64_t length = binhex_buffer->Length();
    int64_t pos = 0;
    OSErr result = 1;
    // Compares without moving pos. The caller makes sure that two bytes are there and skips them
    // afterwards.
    const auto checkCRC = [&](const char* what) -> OSErr {
        const uint16_t expected = ReadBE16(buffer + pos);
        if (expected == crc) return 0;
        tprintf("Binhex %s CRC is %x, should be %x\n", what, unsigned(crc), unsigned(expected));
        return kErrBinHexCorrupt;
    };
    const auto writeFork = [&]() -> OSErr {
        // The stored block is packed: its 64-bit fields are copied, not referenced.
        const int64_t left = phase == kDataFork ? data_left : rsrc_left;
        // Stops at the fork's end so that the CRC behind it is not written as data: with 10 bytes
        // left and 12 buffered, 10 are written and 2 remain.
        const int64_t n = std::min(left, length - pos);
        if (n > 0) {
            if (OSErr error = download_output::Write(*this, Slot::BinHex, buffer + pos, n); error != 0) return error;
            crc = updateCRC16(buffer + pos, static_cast<long>(n), crc);
            if (phase == kDataFork)
                data_left = left - n;
            else
                rsrc_left = left - n;
            pos += n;
        }
        return 0;
    };
    bool progress = true;
    // A break inside the switch leaves only the switch. A phase that lacks input therefore leaves
    // progress false, which ends the loop with result still 1.
    while (progress && result == 1) {
        progress = false;
        switch (phase) {
        case kHeader: {
            if (length - pos < 1) break;
            const int64_t nameLength = buffer[pos];
            // The 11 bytes after the name are one version byte, type, creator and flags (4 + 4 +
            // 2). A 5-byte name needs 17 bytes in total. Nothing is consumed until they are all
            // buffered.
            const int64_t need = 1 + nameLength + 11;
            if (length - pos < need) break;
            crc = updateCRC16(buffer + pos, static_cast<long>(need), 0);
            // The name is cut to 31 bytes here, but pos later advances by the full nameLength, so
            // parsing stays aligned.
            const std::string name = download_output::NameFromStream(buffer + pos + 1, size_t(nameLength), 31);
            const uint8_t* info = buffer + pos + 1 + nameLength + 1;  // type, creator, flags
            std::fill(std::begin(finder_info), std::end(finder_info), 0);
            std::copy(info, info + 10, finder_info);
            if (OSErr error = download_output::CreateFile(*this, Slot::BinHex, name, true); error != 0) {
                result = error;
                break;
            }
            if (bytes_written < 1) bytes_written = 1;
            // From here until FinishDecodedFile clears it, an aborted finish_download deletes the
            // file even while no fork is open, as between this phase and the next.
            decoding = 1;
            phase = kLengths;
            pos += need;
            progress = true;
            break;
        }
        case kLengths:
            // Ten bytes are needed: two 4-byte lengths and the header CRC, which continues the sum
            // begun in kHeader.
            if (length - pos <= 9) break;
            crc = updateCRC16(buffer + pos, 8, crc);
            data_left = ReadBE32(buffer + pos);
            rsrc_left = ReadBE32(buffer + pos + 4);
            pos += 8;
            if (OSErr error = checkCRC("header"); error != 0) {
                result = error;
                break;
            }
            pos += 2;
            crc = 0;
            if (OSErr error = download_output::OpenFork(*this, Slot::BinHex, true); error != 0) {
                result = error;
                break;
            }
            phase = kDataFork;
            progress = true;
            break;
        case kDataFork:
        case kResourceFork: {
            if (OSErr error = writeFork(); error != 0) {
                result = error;
                break;
            }
            const int64_t left = phase == kDataFork ? data_left : rsrc_left;
            // An empty fork writes nothing and comes straight here, but its two CRC bytes are
            // still awaited and checked.
            if (left > 0 || length - pos < 2) break;
            if (OSErr error = checkCRC(phase == kDataFork ? "data fork" : "rsrc fork"); error != 0) {
                result = error;
                break;
            }
            pos += 2;
            crc = 0;
            if (phase == kDataFork) {
                // Success is 0 here, but 0 would end the loop as a finished file, so result goes
                // back to 1.
                result = download_output::SwitchToResourceFork(*this, Slot::BinHex);
                if (result != 0) break;
                result = 1;
                phase = kResourceFork;
                progress = true;
                break;
            }
            // Closing writes out the staged bytes, so a late write error is caught before the file
            // is put in place and handed on.
            if (OSErr error = download_output::CloseFork(*this, Slot::BinHex); error != 0) {
                result = error;
                break;
            }
            download_output::FinalInfo final;
            std::copy(std::begin(finder_info), std::begin(finder_info) + 10, final.finderInfo.begin());
            result = download_output::FinishDecodedFile(*this, Slot::BinHex, final, finished, kDone);
            break;
        }
        default:
            pos = length;  // after the file: nothing more is decoded
            result = 0;
            break;
        }
    }
    // Also runs after an error. Bytes past pos stay buffered and are parsed together with the next
    // chunk.
    binhex_buffer->Consume(pos);
    return result;
}
