// The download dispatcher: detection of the format on the first 128 bytes,
// the text path with its line-end conversion and BinHex detection, and the
// binary path.
#include "transfer/downloader.h"

#include "prefs/preferences_table.h"
#include "transfer/binhex_alphabet.h"
#include "transfer/download_output.h"
#include "transfer/format_codes.h"

#include <algorithm>
#include <cstring>
#include <vector>

using download_output::Slot;

namespace {

// The length test comes first, because a short stream may leave fewer than four bytes to look at.
bool IsMacHostStart(const uint8_t* b, int64_t n)
{
    return n >= 4 && (b[0] == 0xFE || b[0] == 0xFF) && b[1] == 'M' && b[2] == 'a' && b[3] == 'c';
}

// The line-end style of "NewLineStyle": 1 CR, 2 LF, 3 CR LF; 0 unchanged.
int LineStyle()
{
    const short style = NewLineStyle.Get();
    return (style >= 1 && style <= 3) ? style : 0;
}

}  // namespace

OSErr Downloader::download(const void* data, int64_t length, uint64_t modTime, bool last, FinishedFiles& finished)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Refused before the count is changed, so a bad length cannot lower bytes_received.
    if (length < 0) return -50;
    bytes_received += length;
    if (modTime != 0) mod_time = modTime;
    // An empty last chunk still goes through: it settles the format of a short stream, writes out
    // what was held back and runs the end checks.
    if (length == 0 && !last) return 0;
    OSErr result = 0;
    if (first_chunk)
        result = detect_and_dispatch(bytes, length, last, finished);
    else
        result = dispatch(bytes, length, last, finished);
    if (last) result = end_of_stream(result);
    mLastResult = result;
    return result;
}

// Collects bytes until the sniff buffer is full or the stream ends, then replays them through the
// decoder. With chunks of 100 and 60 bytes, the first is only stored; the second gives 28 to fill
// the 128, and its other 32 are dispatched after the buffer.
OSErr Downloader::detect_and_dispatch(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished)
{
    const int64_t take = std::min<int64_t>(length, int64_t(sizeof sniff_buffer) - sniff_count);
    std::memcpy(sniff_buffer + sniff_count, bytes, static_cast<size_t>(take));
    sniff_count += static_cast<int32_t>(take);
    const uint8_t* rest = bytes + take;
    const int64_t restLength = length - take;
    if (sniff_count < int32_t(sizeof sniff_buffer) && !last) return 0;

    int16_t detected = binary ? kFormatBinary : kFormatText;
    // Only binary downloads are probed here. BinHex inside a text download is found later, line by
    // line, by text_lines.
    if (decode && binary) {
        auto& types = CurrentDownloadFileTypes();
        const int64_t n = sniff_count;
        // True only when the sniff buffer holds the entire stream.
        const bool whole = last && restLength == 0;
        // The first match wins, and a type whose AutoDecode setting is off is passed over even
        // when its header matches. The MacBinary test needs all 128 bytes, and the mark at byte
        // 102 then tells the two variants apart.
        if (types.AutoDecode("com.ludralabs.machost") && IsMacHostStart(sniff_buffer, n))
            detected = kFormatMacHost;
        else if (types.AutoDecode("com.ludralabs.applesingle") && IsAppleSingleHeader(sniff_buffer, n))
            detected = kFormatAppleSingle;
        else if (n >= 128 && types.AutoDecode("com.apple.macbinary-archive") &&
                 IsMacBinaryHeader(sniff_buffer, bytes_received, whole))
            detected = std::memcmp(sniff_buffer + 102, "mBIN", 4) == 0 ? kFormatMacBinaryIII : kFormatMacBinary;
    }
    format = detected;
    CurrentDownloadGlue().SetFormat(status, format);
    // From here on chunks go straight to dispatch, and save_state no longer refuses the download
    // for having no format.
    first_chunk = 0;
    // The decoder is told that this is the end only when nothing follows the buffer; otherwise it
    // would finish before the remaining bytes reach it.
    OSErr result = dispatch(sniff_buffer, sniff_count, last && restLength == 0, finished);
    // Both 0 and 1 let the rest through; only a negative result, an error, stops it.
    if (result >= 0 && restLength > 0) result = dispatch(rest, restLength, last, finished);
    return result;
}

OSErr Downloader::dispatch(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished)
{
    switch (format) {
    case kFormatText:
    case kFormatBinHex: return text_dnld(bytes, length, last, finished);
    case kFormatMacBinaryIII:
    case kFormatMacBinary2:
    case kFormatMacBinary: return mac_binary_dnld(bytes, length, last, finished);
    case kFormatBinary: return binary_dnld(bytes, length, last, finished);
    // This decoder and the next are not told about the last chunk. If they still want data then,
    // their result of 1 becomes an error in end_of_stream.
    case kFormatAppleSingle: return appsingle_dnld(bytes, length, finished);
    case kFormatMacHost: return mac_host_dnld(bytes, length, finished);
    default: return -50;
    }
}

OSErr Downloader::end_of_stream(OSErr result)
{
    // A result of 1 means that the decoder waits for more. At the end of the stream none will
    // come, so it turns into the error of the format.
    if (result == 1) {
        switch (format) {
        case kFormatMacBinaryIII: result = kErrMacBinaryIIIEndedEarly; break;
        case kFormatBinHex: result = kErrBinHexEndedEarly; break;
        case kFormatAppleSingle: result = kErrNotAppleSingle; break;
        case kFormatMacHost: result = kErrNotMacHost; break;
        case kFormatMacBinary2: result = kErrMacBinary2EndedEarly; break;
        case kFormatMacBinary: result = kErrMacBinaryEndedEarly; break;
        default: break;
        }
    }
    if (result == 0 && format == kFormatBinHex && decoding) result = kErrBinHexEndedEarly;
    // An earlier error is kept. Otherwise a download that wrote no bytes and has no valid folder
    // fails, and binhex_only picks the code.
    if (result >= 0 && bytes_written == 0 && !folder_valid)
        result = binhex_only ? kErrNothingWrittenDiscarded : kErrNothingWritten;
    return result;
}

// ---- Text ----

OSErr Downloader::write_text(const uint8_t* bytes, int64_t length)
{
    // With binhex_only the text around the BinHex data is dropped, and that counts as success.
    if (binhex_only || length <= 0) return 0;
    // The file is made with the first text to write, so a stream of nothing but BinHex lines
    // leaves no text file beside the decoded one.
    if (out_fork == 0) {
        if (OSErr error = download_output::CreateFile(*this, Slot::Main, {}, false); error != 0) return error;
        file_type = 0;
        file_creator = kPartialFileCreator;
        if (OSErr error = download_output::OpenFork(*this, Slot::Main, true); error != 0) return error;
    }
    return download_output::Write(*this, Slot::Main, bytes, length);
}

OSErr Downloader::text_dnld(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished)
{
    if (!in_buffer || !binhex_buffer) return -108;
    if (OSErr error = in_buffer->Append(bytes, length); error != 0) return error;
    // The buffer now starts with what the previous chunk held back. Converting that partial line a
    // second time changes nothing, since with a style set it holds no line end.
    const int style = LineStyle();
    const uint8_t* text = in_buffer->Data();
    const int64_t total = in_buffer->Length();
    // A CR at the very end may be the first half of a CR LF whose LF is in
    // the next chunk: it waits, so that the pair makes one line end.
    const bool holdCR = style != 0 && !last && total > 0 && text[total - 1] == '\r';
    const int64_t convert = total - (holdCR ? 1 : 0);

    std::vector<uint8_t> converted;
    // Only an estimate, with room for one added byte in eight: 800 bytes under CR LF reserve 902.
    // Text with shorter lines makes the vector grow.
    converted.reserve(static_cast<size_t>(convert) + (style == 3 ? static_cast<size_t>(convert) / 8 + 2 : 0));
    for (int64_t i = 0; i < convert; ++i) {
        const uint8_t c = text[i];
        if (style != 0 && (c == '\r' || c == '\n')) {
            // The LF of a pair is skipped, so under style 2 a CR LF gives one LF, while a lone CR
            // or a lone LF gives one as well.
            if (c == '\r' && i + 1 < convert && text[i + 1] == '\n') ++i;
            if (style == 1) converted.push_back('\r');
            else if (style == 2) converted.push_back('\n');
            else {
                converted.push_back('\r');
                converted.push_back('\n');
            }
        } else {
            converted.push_back(c);
        }
    }
    // The converted text is a separate copy, so text_lines may refill this buffer while it still
    // works on that copy.
    in_buffer->Consume(convert);  // leaves the held CR, if any

    OSErr result = 0;
    if (binhex_off || !decode) {
        partial_line = 0;
        result = write_text(converted.data(), static_cast<int64_t>(converted.size()));
    } else {
        result = text_lines(converted.data(), static_cast<int64_t>(converted.size()), last, finished);
    }
    // An empty text file is still a file: it is made at the end of the stream.
    if (result >= 0 && last && !out_file && !binhex_file && !binhex_only && out_fork == 0) {
        if (OSErr error = download_output::CreateFile(*this, Slot::Main, {}, false); error != 0) return error;
        file_type = 0;
        file_creator = kPartialFileCreator;
        if (OSErr error = download_output::OpenFork(*this, Slot::Main, true); error != 0) return error;
    }
    return result;
}

// Cuts converted text into lines, sends runs of BinHex lines to the BinHex
// decoder and everything else to the text file. A short last line without
// its line end may be the start of a BinHex line: it waits for the next chunk.
OSErr Downloader::text_lines(uint8_t* text, int64_t length, bool last, FinishedFiles& finished)
{
    const int style = LineStyle();
    const uint8_t endByte = style == 1 ? '\r' : '\n';
    // 64 characters and the line end, which is two bytes for CR LF. Such a line is cut at its LF,
    // so the CR counts as part of it.
    const int64_t fullLine = style == 3 ? 66 : 65;
    int64_t pos = 0;
    int64_t textStart = 0;   // start of text not yet written
    int64_t runStart = -1;   // start of the current run of BinHex lines
    const auto flushText = [&](int64_t end) -> OSErr {
        OSErr error = end > textStart ? write_text(text + textStart, end - textStart) : OSErr(0);
        textStart = end;
        return error;
    };
    // Moving textStart past the run keeps its bytes out of the text file. The decoder may return a
    // positive result, so callers stop only when it is negative.
    const auto flushRun = [&](int64_t end) -> OSErr {
        OSErr error = feed_binhex_run(text + runStart, end - runStart, finished);
        runStart = -1;
        textStart = end;
        return error;
    };
    // True inside a run of this chunk, or when the decoder still holds something from an earlier
    // one. IsBinHexLine then accepts lines that do not begin with a colon.
    const auto inBinHex = [&] {
        return runStart >= 0 || (format == kFormatBinHex && phase < 4 &&
                                 (decoding || binhex_fork != 0 || binhex_buffer->Length() > 0 || sixbit_state != 0));
    };
    while (pos < length) {
        const auto* found = static_cast<const uint8_t*>(std::memchr(text + pos, endByte, size_t(length - pos)));
        if (!found) break;
        const int64_t lineEnd = (found - text) + 1;
        const bool isBinHex = IsBinHexLine(text + pos, lineEnd - pos, inBinHex());
        if (isBinHex) {
            if (runStart < 0) {
                // Text in front of the run is written before the run is decoded, which keeps the
                // order of the stream.
                if (OSErr error = flushText(pos); error != 0) return error;
                runStart = pos;
                if (format != kFormatBinHex) {
                    format = kFormatBinHex;
                    CurrentDownloadGlue().SetFormat(status, format);
                }
            }
        } else if (runStart >= 0) {
            // The line that ended the run is not part of it: textStart now stands at its
            // beginning, so it goes out as text.
            if (OSErr error = flushRun(pos); error < 0) return error;
        }
        pos = lineEnd;
    }
    // What remains has no line end.
    const int64_t remainder = length - pos;
    // A run that reaches the end of the complete lines is decoded now, even if it goes on in the
    // next chunk; the decoder's own state then lets inBinHex carry on.
    if (runStart >= 0) {
        if (OSErr error = flushRun(pos); error < 0) return error;
    } else if (OSErr error = flushText(pos); error != 0) {
        return error;
    }
    partial_line = 0;
    if (remainder > 0) {
        // The closing line of BinHex data may come without a line end, so the last remainder is
        // tested as a line of its own.
        if (last && IsBinHexLine(text + pos, remainder, inBinHex())) {
            if (format != kFormatBinHex) {
                format = kFormatBinHex;
                CurrentDownloadGlue().SetFormat(status, format);
            }
            runStart = pos;
            if (OSErr error = flushRun(length); error < 0) return error;
        } else if (!last && remainder <= fullLine) {
            // Kept for the next chunk, in front of a held-back CR.
            std::vector<uint8_t> held(in_buffer->Data(), in_buffer->Data() + in_buffer->Length());
            // Assign replaces the contents, which is why the held CR was copied out first. A chunk
            // ending in "abc" and CR leaves those four bytes, and an LF opening the next chunk
            // completes the pair.
            if (OSErr error = in_buffer->Assign(text + pos, remainder); error != 0) return error;
            if (OSErr error = in_buffer->Append(held.data(), static_cast<int64_t>(held.size())); error != 0)
                return error;
            partial_line = static_cast<uint32_t>(remainder);
        } else if (OSErr error = flushText(length); error != 0) {
            return error;
        }
    }
    if (!last) return 1;
    // BinHex data that began and has not reached its end.
    if (format == kFormatBinHex && phase < 4 && (decoding || binhex_fork != 0 || binhex_buffer->Length() > 0))
        return 1;
    return 0;
}

bool IsBinHexLine(const uint8_t* line, int64_t length, bool inBinHex)
{
    const int64_t fullLength = NewLineStyle.Get() == 3 ? 66 : 65;
    if (length <= 0) return false;
    // Outside BinHex data only a full line that starts with a colon will do, which keeps ordinary
    // text from being taken for it.
    if (!inBinHex && (line[0] != ':' || length != fullLength)) return false;
    for (int64_t i = 0; i < length; ++i) {
        const uint8_t c = line[i];
        if (c == '\r' || c == '\n') {
            // A line end may stand at the last place or from index 64 on: in a 66-byte line the CR
            // is at 64 and the LF at 65.
            if (i == length - 1 || i >= 64) continue;
            return false;
        }
        if (c == ':') {
            if (i == 0) continue;
            // The end of the data: only line ends, spaces and dots may follow.
            for (int64_t j = i + 1; j < length; ++j)
                if (line[j] != '\r' && line[j] != '\n' && line[j] != ' ' && line[j] != '.') return false;
            // A line with the closing colon may have any length: "AB:" and a line end passes
            // inside BinHex data.
            return true;
        }
        if (BinHexValue(c) < 0) return false;
    }
    // Without a closing colon only a full line counts, so a short line of valid characters is
    // still text.
    return length == fullLength;
}

// ---- Binary ----

OSErr Downloader::binary_dnld(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished)
{
    // out_file stays set after its fork is closed, so testing both keeps a later call from
    // creating a second file. An empty stream reaches this too and gets an empty file.
    if (out_fork == 0 && !out_file) {
        if (OSErr error = download_output::CreateFile(*this, Slot::Main, {}, false); error != 0) return error;
        file_type = 0;
        file_creator = kPartialFileCreator;
        if (OSErr error = download_output::OpenFork(*this, Slot::Main, true); error != 0) return error;
    }
    if (OSErr error = download_output::Write(*this, Slot::Main, bytes, length); error != 0) return error;
    if (!last) return 1;
    // Closing writes out the staged bytes, so it must come before the file is handed on.
    if (OSErr error = download_output::CloseFork(*this, Slot::Main); error != 0) return error;
    return complete_and_hand_off(finished);
}
