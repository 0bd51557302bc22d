// The 64-bit option word of a command: its bits, the encoders that build
// the download and upload parts from named switches, and the decoder that
// unpacks the upload part into a window. Command 16 reads the whole word
// as one value instead (not 0: protect data connections).
#pragma once

#include <cstdint>

struct TransferWindow;

namespace cmd_flag {
inline constexpr uint64_t edit_empty_when_missing = 0x1;
inline constexpr uint64_t edit_binary = 0x2;
inline constexpr uint64_t view_quick_look = 0x4;
inline constexpr uint64_t refresh = 0x8;
inline constexpr uint64_t view_quick_look_media = 0x10;
inline constexpr uint64_t edit_with_type_editor = 0x20;
inline constexpr uint64_t name_dialog_shown = 0x40;
inline constexpr uint64_t delete_without_dialog = 0x80;
inline constexpr uint64_t store_unique = 0x100;
inline constexpr uint64_t upload_mirror = 0x200;
inline constexpr uint64_t delete_strays = 0x400;
inline constexpr uint64_t remove_temp_folder = 0x800;
inline constexpr uint64_t parent_after_put = 0x1000;
inline constexpr uint64_t download_mirror = 0x2000;
inline constexpr uint64_t download_destructive = 0x4000;
inline constexpr uint64_t resume_upload = 0x8000;
inline constexpr uint64_t leave_window = 0x10000;
inline constexpr uint64_t double_click_dnld = 0x20000;
inline constexpr uint64_t get_dnld = 0x40000;
inline constexpr uint64_t gurl_dnld = 0x80000;
inline constexpr uint64_t ask_download_folder = 0x100000;
inline constexpr uint64_t quit_after_put = 0x200000;
inline constexpr int text_format_shift = 22;
inline constexpr int binary_format_shift = 27;
inline constexpr uint64_t no_quick_look = 0x100000000ULL;
inline constexpr uint64_t activate_application = 0x200000000ULL;
// A folder shortcut is opened: a folder the server will not enter may be
// the file the shortcut names, and is then downloaded.
inline constexpr uint64_t folder_shortcut = 0x400000000ULL;
}  // namespace cmd_flag

// Destructive needs mirror, a mirror has no origin and at most one origin
// is set; a broken rule throws the failed assertion with its text.
uint64_t encode_download_args(bool mirror, bool destructive, bool double_click_dnld, bool get_dnld, bool gurl_dnld);
// Only the low five bits of each format code count.
uint64_t encode_upload_args(int text_format, int binary_format, bool store_unique, bool mirror, bool delete_strays,
                            bool remove_temp_folder, bool parent_after_put, bool resume_upload, bool quit_after_put);

// Writes each place that is given. A format field of 0 becomes the
// window's upload format, or without a window "DefaultBinaryUploadFormat";
// remove_temp_folder is also set for an archive binary format.
struct UploadArgPlaces {
    int16_t* text_format = nullptr;
    int16_t* binary_format = nullptr;
    bool* store_unique = nullptr;
    bool* mirror = nullptr;
    bool* delete_strays = nullptr;
    bool* remove_temp_folder = nullptr;
    bool* parent_after_put = nullptr;
    bool* resume_upload = nullptr;
    bool* quit_after_put = nullptr;
};
void decode_upload_args(TransferWindow* tw, uint64_t flags, const UploadArgPlaces& places);
