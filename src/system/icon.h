// An icon as the desktop draws it: a name from the freedesktop icon theme (or
// of one of the program's own images), with an optional badge drawn over it.
// Icons are plain values; the windows turn them into pixels.
//
// Use: Icon(creator, type) for the system's icon of a pair of codes,
// LoadBundleIcon for the program's images, CompositeIcons to add a badge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Utilities {

// A four-character code such as 'ftps', most significant byte first.
using FourCharCode = uint32_t;

constexpr FourCharCode MakeFourCharCode(const char (&text)[5])
{
    return (FourCharCode(uint8_t(text[0])) << 24) | (FourCharCode(uint8_t(text[1])) << 16) |
           (FourCharCode(uint8_t(text[2])) << 8) | FourCharCode(uint8_t(text[3]));
}

class Icon {
public:
    // The system's icon for a creator and type code; throws OSError when the
    // system has none for them.
    Icon(FourCharCode creator, FourCharCode type);
    // The theme's icon of that name.
    explicit Icon(std::string themeName);
    // The first of the theme's icons that the theme has, most specific
    // first (the names must not be empty).
    explicit Icon(const std::vector<std::string>& themeNames);

    // The icon's name in the icon theme, or the program image's name.
    const std::string& Name() const { return mName; }
    // The names to try, in order, when the theme lacks Name().
    const std::vector<std::string>& FallbackNames() const { return mFallbacks; }
    // True when Name() is one of the program's own images (share/ludra/images).
    bool IsProgramImage() const { return mProgramImage; }
    // The theme name of the badge drawn over the icon; empty when none.
    const std::string& BadgeName() const { return mBadge; }

    friend bool operator==(const Icon&, const Icon&) = default;

private:
    friend Icon CompositeIcons(const Icon& base, const Icon& badge);
    friend Icon LoadBundleIcon(FourCharCode creator, FourCharCode type, const std::string& resourceName);

    std::string mName;
    std::vector<std::string> mFallbacks;
    bool mProgramImage = false;
    std::string mBadge;
};

// The base icon with the badge drawn over it.
Icon CompositeIcons(const Icon& base, const Icon& badge);

// The program's image of that name, registered under the creator and type.
Icon LoadBundleIcon(FourCharCode creator, FourCharCode type, const std::string& resourceName);

}  // namespace Utilities
