// Mirror documents: the small text file that keeps a mirror's settings (the
// two sides, the direction, whether strays are deleted, whether the mirror
// runs as soon as the document is opened), one setting per line.
//
// Use: MirrorDocumentText or WriteMirrorDocument to save the mirror window's
// settings; open_mirror_document to act on a document (start its mirror or
// show the mirror window seeded with it). ParseMirrorDocument is the reader
// underneath, for any bytes.
#pragma once

#include "model/item_access_spec.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A document is read up to this many bytes; what follows is ignored.
inline constexpr size_t kMirrorDocumentReadLimit = 16384;
// The longest address (as rendered with its password) a document may hold.
inline constexpr size_t kMirrorDocumentURLLimit = 509;
// Finder type and creator of a mirror document, and its name extension.
inline constexpr uint32_t kMirrorDocumentType = 0x4C4D7272;     // 'LMrr'
inline constexpr uint32_t kMirrorDocumentCreator = 0x4C645261;  // 'LdRa'
inline constexpr std::string_view kMirrorDocumentExtension = "ludraMirror";

// One remote side as read: the address text (with a password only when the
// document held one) and its legacy security pair.
struct MirrorDocumentLocation {
    std::string url;  // empty: none was read
    uint8_t authentication = 0;
    bool encrypt = false;
};

struct MirrorDocument {
    std::optional<std::filesystem::path> folder;  // the local folder, when it exists
    bool folder_not_found = false;                // a PATH line named no folder
    MirrorDocumentLocation first;                 // "URL "
    MirrorDocumentLocation second;                // "URL2 "
    std::optional<bool> left_to_right;            // "UPLOAD" / "DOWNLOAD"
    bool delete_strays = false;
    bool start_at_once = false;  // "NOPROMPT"
};

// Reads the settings from the text (callers hand at most the first
// kMirrorDocumentReadLimit bytes). A line ends at a CR or a LF; a CR LF pair
// thus ends one line and leaves an empty one, which matches nothing.
MirrorDocument ParseMirrorDocument(std::string_view text);
// 0 when the document names what a mirror needs; paramErr (-50) otherwise,
// also for an address longer than kMirrorDocumentURLLimit.
int32_t CheckMirrorDocument(const MirrorDocument& document);
bool MirrorDocumentAddressTooLong(const MirrorDocument& document);

// What the mirror window saves. The left side is the local folder when
// `leftFolder` is set, else the location `left`.
struct MirrorDocumentSettings {
    std::optional<std::filesystem::path> leftFolder;
    ItemAccessSpecConstPtr left;
    ItemAccessSpecConstPtr right;
    bool leftToRight = true;
    bool deleteStrays = false;
    bool startAtOnce = false;
};

// The document's bytes: every line ends with a CR; addresses never carry a
// password (the keychain keeps passwords).
std::string MirrorDocumentText(const MirrorDocumentSettings& settings);
// Writes the document (created, or replaced in one step) with its type and
// creator. Raises OSError when it cannot be written; the old file then stays.
void WriteMirrorDocument(const std::filesystem::path& file, const MirrorDocumentSettings& settings);

// Reads the document and acts on it: 0 when its mirror was started or the
// mirror window shown; the file's error, paramErr for a document that lacks
// what a mirror needs, or the status of a command that could not start.
// Only a mirror that deletes nothing starts without the window: with
// "DELETESTRAYS" the user sees the window and starts it there.
// A document with an address too long to keep whole, or one that would
// start a mirror between sides that are not apart (MirrorSidesAreApart), is
// refused with paramErr and `refusal` (when given) gets the sentence that
// tells the user why, naming the document.
int32_t open_mirror_document(const std::filesystem::path& document, std::string* refusal = nullptr);
