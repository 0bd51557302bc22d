/*
 * Packs the named switches of downloads and uploads into the 64-bit option word and unpacks the
 * upload part again. Switches are single bits, while the two upload formats are five-bit fields
 * above them, at bits 22 to 26 and 27 to 31. The download encoder rejects contradictory switches
 * first; the upload encoder accepts any mix, and decode_upload_args fills in a default where a
 * format field is 0.
 */
#include "engine/commands/command_flags.h"

#include "core/assertion.h"
#include "engine/window/transfer_window.h"
#include "prefs/preferences_table.h"
#include "transfer/format_codes.h"

namespace {

void Check(bool condition, const char* text)
{
    // The function name in the failure is fixed text, so this helper fits the download encoder
    // alone.
    if (!condition) AssertionFailed(text, "encode_download_args", __FILE__, __LINE__);
}

// With shift 22, a word holding 5 << 22 gives 5; the mask drops the binary field and higher bits.
int16_t FormatField(uint64_t flags, int shift) { return int16_t((flags >> shift) & 31); }

}  // namespace

uint64_t encode_download_args(bool mirror, bool destructive, bool double_click_dnld, bool get_dnld, bool gurl_dnld)
{
    // The rules are tested before any bit is set. A destructive mirror passes and gives 0x2000 |
    // 0x4000 = 0x6000; destructive alone fails here.
    Check(!(!mirror && destructive), "!(!mirror and destructive)");
    Check(!(mirror && double_click_dnld), "!(mirror and double_click_dnld)");
    Check(!(mirror && get_dnld), "!(mirror and get_dnld)");
    Check(!(mirror && gurl_dnld), "!(mirror and gurl_dnld)");
    Check(!(double_click_dnld && get_dnld), "!(double_click_dnld and get_dnld)");
    Check(!(get_dnld && gurl_dnld), "!(get_dnld and gurl_dnld)");
    Check(!(double_click_dnld && gurl_dnld), "!(double_click_dnld and gurl_dnld)");
    uint64_t flags = 0;
    if (mirror) flags |= cmd_flag::download_mirror;
    if (destructive) flags |= cmd_flag::download_destructive;
    if (double_click_dnld) flags |= cmd_flag::double_click_dnld;
    if (get_dnld) flags |= cmd_flag::get_dnld;
    if (gurl_dnld) flags |= cmd_flag::gurl_dnld;
    return flags;
}

uint64_t encode_upload_args(int text_format, int binary_format, bool store_unique, bool mirror, bool delete_strays,
                            bool remove_temp_folder, bool parent_after_put, bool resume_upload, bool quit_after_put)
{
    // The codes are widened before the shift because a binary code of 16 or more reaches bit 31,
    // past the range of a signed int. The mask keeps a large code out of the neighbouring bits: 33
    // is stored as 1, and 32 as 0, which the decoder reads as no choice.
    uint64_t flags = (uint64_t(text_format & 31) << cmd_flag::text_format_shift) |
                     (uint64_t(binary_format & 31) << cmd_flag::binary_format_shift);
    if (store_unique) flags |= cmd_flag::store_unique;
    if (mirror) flags |= cmd_flag::upload_mirror;
    if (delete_strays) flags |= cmd_flag::delete_strays;
    if (remove_temp_folder) flags |= cmd_flag::remove_temp_folder;
    if (parent_after_put) flags |= cmd_flag::parent_after_put;
    if (resume_upload) flags |= cmd_flag::resume_upload;
    if (quit_after_put) flags |= cmd_flag::quit_after_put;
    return flags;
}

void decode_upload_args(TransferWindow* tw, uint64_t flags, const UploadArgPlaces& places)
{
    auto defaultFormat = [tw]() -> int16_t {
        if (tw != nullptr) return int16_t(CommandToFormatCode(tw->upload_format));
        return DefaultBinaryUploadFormat.Get();
    };
    int16_t text = FormatField(flags, cmd_flag::text_format_shift);
    int16_t binary = FormatField(flags, cmd_flag::binary_format_shift);
    // Text and binary share one default, so a word with both fields 0 gives the same code twice.
    if (text == 0) text = defaultFormat();
    if (binary == 0) binary = defaultFormat();
    auto put = [](bool* place, bool value) {
        if (place != nullptr) *place = value;
    };
    if (places.text_format != nullptr) *places.text_format = text;
    if (places.binary_format != nullptr) *places.binary_format = binary;
    put(places.store_unique, (flags & cmd_flag::store_unique) != 0);
    put(places.mirror, (flags & cmd_flag::upload_mirror) != 0);
    put(places.delete_strays, (flags & cmd_flag::delete_strays) != 0);
    // Uses the binary code after the default was filled in, so an archive format that comes from
    // the window's setting also sets this switch.
    put(places.remove_temp_folder, (flags & cmd_flag::remove_temp_folder) != 0 || IsArchiveFormatCode(binary));
    put(places.parent_after_put, (flags & cmd_flag::parent_after_put) != 0);
    put(places.resume_upload, (flags & cmd_flag::resume_upload) != 0);
    put(places.quit_after_put, (flags & cmd_flag::quit_after_put) != 0);
}
