// AppleSingle versions 1 and 2: a 26-byte header, entry descriptors, then
// the entries (forks, name, comment, dates, Finder information) read in
// offset order as they arrive.
#include "core/text_conversion.h"
#include "system/local_files.h"
#include "transfer/download_output.h"
#include "transfer/downloader.h"
#include "transfer/staged_input.h"

#include <algorithm>
#include <cstring>

using download_output::ReadBE16;
using download_output::ReadBE32;
using download_output::Slot;

namespace {

// The step is kept in phase between calls, so decoding resumes where the input ran out. kHeader
// leads to kNextEntry, which chooses kSmallEntry or kForkEntry; both come back to it for the
// following entry until none is left.
enum AppleSinglePhase : uint32_t {
    kHeader = 0,
    kNextEntry = 1,
    kSmallEntry = 2,
    kForkEntry = 8,
    kDone = 9,
};

enum EntryID : uint32_t {
    kDataFork = 1,
    kResourceFork = 2,
    kRealName = 3,
    kComment = 4,
    kFileInfo = 7,
    kFileDates = 8,
    kFinderInfo = 9,
};

// Four bytes of signature, four of version, sixteen of filler and two for the entry count. A
// descriptor is three 32-bit numbers: id, offset and length.
constexpr int64_t kHeaderSize = 26;
constexpr int64_t kDescriptorSize = 12;
// Counts only the entries that IsKept accepts; other ids take no place in the record.
constexpr int kMaxEntries = 8;
// The longest comment the record keeps, without its NUL.
constexpr uint32_t kMaxComment = 201;
// Dates counted from 2000 become dates counted from 1904.
constexpr uint32_t kSeconds1904To2000 = 3029529600u;
// Entries other than forks are read whole; none is larger than this.
constexpr uint32_t kMaxSmallEntry = 4096;

bool IsKept(uint32_t id)
{
    return id == kDataFork || id == kResourceFork || id == kRealName || id == kComment || id == kFileInfo ||
           id == kFileDates || id == kFinderInfo;
}

}  // namespace

// Version 2 is recognised from 8 bytes, with the filler ignored. Version 1 needs 24, because its
// filler must match too. Too few bytes give false, even if they agree so far.
bool IsAppleSingleHeader(const uint8_t* header, int64_t available)
{
    if (available < 8 || std::memcmp(header, "\x00\x05\x16\x00", 4) != 0) return false;
    if (std::memcmp(header + 4, "\x00\x02\x00\x00", 4) == 0) return true;
    return available >= 24 && std::memcmp(header + 4, "\x00\x01\x00\x00", 4) == 0 &&
           std::memcmp(header + 8, "Macintosh       ", 16) == 0;
}

// May be called with pieces of any size. A result of 1 means more input is needed, 0 means
// finished, and other values are errors.
OSErr Downloader::appsingle_dnld(const uint8_t* bytes, int64_t length, FinishedFiles& finished)
{
    if (!in_buffer) return -108;
    // Once finished, an empty call still succeeds, but further bytes are refused.
    if (phase == kDone) return length > 0 ? kErrNotAppleSingle : OSErr(0);
    StagedInput in(*in_buffer, bytes, length);
    if (OSErr error = in.Error(); error != 0) return error;
    OSErr result = 1;
    // as_offset is the position in the whole stream that entry offsets are compared with, so it
    // must advance together with the input.
    const auto consume = [&](int64_t n) {
        in.Consume(n);
        as_offset += static_cast<uint32_t>(n);
    };
    // The file is made at the first fork that has bytes, so a name entry stored ahead of that fork
    // can supply its name. as_name holds its length in byte 0 and the text from byte 1.
    const auto createFile = [&]() -> OSErr {
        if (file_created) return 0;
        const std::string name =
            have_name ? download_output::NameFromStream(as_name + 1, as_name[0], 31) : std::string();
        if (OSErr error = download_output::CreateFile(*this, Slot::Main, name, have_name != 0); error != 0)
            return error;
        file_created = 1;
        if (bytes_written < 1) bytes_written = 1;
        return 0;
    };
    // A step sets progress when the next phase can run at once. Leaving the switch without it ends
    // the loop with result still 1, which asks for more input.
    bool progress = true;
    while (progress && result == 1) {
        progress = false;
        switch (phase) {
        case kHeader: {
            if (in.Available() < kHeaderSize) break;
            const int64_t count = ReadBE16(in.Data() + 24);
            // With three entries the descriptors end at 26 + 12 * 3 = 62. Until all 62 bytes are
            // there nothing is consumed, and the next call starts again from the count.
            const int64_t headerEnd = kHeaderSize + kDescriptorSize * count;
            if (in.Available() < headerEnd) break;
            as_count = 0;
            for (int64_t i = 0; i < count; ++i) {
                const uint8_t* d = in.Data() + kHeaderSize + kDescriptorSize * i;
                const uint32_t id = ReadBE32(d);
                if (!IsKept(id)) continue;
                if (as_count == kMaxEntries) {
                    result = kErrNotAppleSingle;  // more entries than the record can keep
                    break;
                }
                as_entries[as_count] = {id, ReadBE32(d + 4), ReadBE32(d + 8)};
                ++as_count;
            }
            // The break inside the loop left only the loop; this one leaves the case.
            if (result != 1) break;
            // The stream cannot go back, so entries are handled by position, whatever order the
            // descriptors have.
            std::sort(as_entries, as_entries + as_count,
                      [](const auto& a, const auto& b) { return a.offset < b.offset; });
            // Entries lie after the descriptors, one after another, never overlapping.
            uint64_t end = static_cast<uint64_t>(headerEnd);
            for (int i = 0; i < as_count; ++i) {
                const auto e = as_entries[i];
                const bool small = e.id != kDataFork && e.id != kResourceFork;
                // Small entries are collected whole before use, so their size is limited here. The
                // comment limit also bounds the copy into as_comment later.
                if (e.offset < end || (small && e.length > kMaxSmallEntry) ||
                    (e.id == kComment && e.length > kMaxComment)) {
                    result = kErrNotAppleSingle;
                    break;
                }
                end = uint64_t(e.offset) + e.length;
                // The sum is 64-bit so that it cannot wrap: offset 0xFFFFFFF0 with length 0x20
                // gives 0x100000010 and is refused. This keeps the 32-bit as_offset in range for
                // every entry.
                if (end > 0xFFFFFFFFu) {
                    result = kErrNotAppleSingle;
                    break;
                }
            }
            if (result != 1) break;
            consume(headerEnd);
            as_entry = 0;
            phase = kNextEntry;
            progress = true;
            break;
        }
        case kNextEntry: {
            if (as_entry >= as_count) {
                if (in.Available() > 0) {
                    result = kErrNotAppleSingle;  // data after the last entry
                    break;
                }
                if (!file_created) {  // no fork entry: nothing to make
                    decoding = 0;
                    phase = kDone;
                    result = 0;
                    break;
                }
                // Dates, comment and Finder information are applied only now, so they count even
                // when stored after the forks.
                download_output::FinalInfo final;
                if (have_finder_info) {
                    std::copy(std::begin(finder_info), std::end(finder_info), final.finderInfo.begin());
                    final.extendedFinderInfo = ext_finder_info;
                }
                if (have_dates) {
                    final.createDate = as_create;
                    final.modifyDate = as_modify;
                }
                if (have_comment) final.comment = Utilities::FromMacRoman(as_comment);
                result = download_output::FinishDecodedFile(*this, Slot::Main, final, finished, kDone);
                break;
            }
            const auto e = as_entries[as_entry];  // a copy: the block is packed
            // The gap before an entry may arrive in pieces. At 62 with the entry at 100, skipping
            // 20 bytes moves as_offset to 82, and the next call skips the other 18.
            if (as_offset < e.offset) {
                const int64_t skipped = in.Skip(e.offset - as_offset);
                as_offset += static_cast<uint32_t>(skipped);
                if (as_offset < e.offset) break;
            }
            if (e.length == 0) {
                ++as_entry;
                progress = true;
                break;
            }
            if (e.id == kDataFork || e.id == kResourceFork) {
                if (OSErr error = createFile(); error != 0) {
                    result = error;
                    break;
                }
                decoding = 1;
                if (OSErr error = download_output::OpenFork(*this, Slot::Main, e.id == kDataFork); error != 0) {
                    result = error;
                    break;
                }
                data_left = e.length;
                phase = kForkEntry;
            } else {
                phase = kSmallEntry;
            }
            progress = true;
            break;
        }
        case kSmallEntry: {
            const auto e = as_entries[as_entry];
            if (in.Available() < e.length) break;
            const uint8_t* p = in.Data();
            switch (e.id) {
            case kRealName: {
                // A longer name is cut to 31 bytes, but consume below still passes over the
                // entry's full length.
                const uint32_t n = std::min<uint32_t>(e.length, 31);
                as_name[0] = static_cast<uint8_t>(n);
                std::memcpy(as_name + 1, p, n);
                have_name = 1;
                break;
            }
            case kFinderInfo:
                // Cleared first, so an entry shorter than 32 bytes leaves zeros in the rest. The
                // first 16 bytes are the basic information, the next 16 the extended.
                std::fill(std::begin(finder_info), std::end(finder_info), 0);
                std::fill(std::begin(ext_finder_info), std::end(ext_finder_info), 0);
                std::memcpy(finder_info, p, std::min<uint32_t>(e.length, 16));
                if (e.length > 16) std::memcpy(ext_finder_info, p + 16, std::min<uint32_t>(e.length - 16, 16));
                download_output::CleanFinderFlags(finder_info);
                have_finder_info = 1;
                break;
            case kFileInfo:
            case kFileDates:
                if (e.length >= 12) {
                    // Dates before 2000 are stored as negative numbers, and the unsigned addition
                    // wraps to the right value: 0xFFFFFFFF, one second before 2000, becomes
                    // 3029529599.
                    const uint32_t shift = e.id == kFileDates ? kSeconds1904To2000 : 0;
                    as_create = ReadBE32(p) + shift;
                    as_modify = ReadBE32(p + 4) + shift;
                    as_backup = ReadBE32(p + 8) + shift;
                    have_dates = 1;
                }
                break;
            case kComment:
                std::memset(as_comment, 0, sizeof as_comment);
                std::memcpy(as_comment, p, e.length);
                // The comment is later read as a NUL-terminated string, so one with a NUL inside
                // is dropped whole, not cut short.
                have_comment = std::memchr(as_comment, 0, e.length) == nullptr && e.length > 0 ? 1 : 0;
                break;
            default: break;
            }
            consume(e.length);
            ++as_entry;
            phase = kNextEntry;
            progress = true;
            break;
        }
        case kForkEntry: {
            const int64_t left = data_left;
            // Never more than the fork still needs, so the bytes of the following entry stay in
            // the input.
            const int64_t n = std::min(left, in.Available());
            if (n > 0) {
                if (OSErr error = download_output::Write(*this, Slot::Main, in.Data(), n); error != 0) {
                    result = error;
                    break;
                }
                consume(n);
                data_left = left - n;
            }
            // A fork of 1000 bytes with 400 available writes those, leaves 600 in data_left and
            // waits in this phase.
            if (data_left > 0) break;
            // Both forks go through the same slot, so this one is closed before the next entry can
            // open the other.
            if (OSErr error = download_output::CloseFork(*this, Slot::Main); error != 0) {
                result = error;
                break;
            }
            ++as_entry;
            phase = kNextEntry;
            progress = true;
            break;
        }
        default:
            result = kErrNotAppleSingle;
            break;
        }
    }
    // Runs after errors as well as success, and its own error replaces the result of the loop.
    if (OSErr error = in.Keep(); error != 0) return error;
    return result;
}
