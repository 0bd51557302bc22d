// A droplet's settings: the server folder its dropped items go to, the
// upload format and whether to quit after uploading. They are kept as text
// in the droplet's attribute "user.com.ludralabs.Ludra.DropletShortcut.
// DestinationInfo" or, in an older droplet folder, in its "destination.txt":
// the destination line, then optionally the format and the quit flag, each
// after one or more line breaks (LF or CR). Text after what matches is
// ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr uint32_t kAutomaticUploadFormat = 9;

struct DropletDestination {
    std::string destination;  // empty when the text does not begin with one
    uint32_t format = kAutomaticUploadFormat;
    bool quit = false;
};

// The fields that match, read up to the text's first NUL; the others keep
// their defaults.
DropletDestination ParseDropletDestination(std::string_view text);

// The droplet's text: its attribute (at most 2047 bytes), else its
// destination resource; nothing when neither can be read.
std::optional<std::string> ReadDropletDestinationText(const std::filesystem::path& droplet);

// Whether the code is one of the upload formats (1 to 14).
bool IsUploadFormat(uint32_t format);
