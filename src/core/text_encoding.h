// Text encodings: the encoding value, the named encodings, the ordered list of
// candidate encodings a decoder tries, and the table of encodings offered to
// the user for a server's names and commands. Nothing here converts text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Utilities {

// One string-encoding number of the platform's numbering (0 Mac Roman,
// 0x0201 ISO 8859-1, 0x08000100 UTF-8...), compared by value. Made from the
// bare number on purpose: preferences store encodings as unsigned numbers.
class TextEncoding {
public:
    constexpr TextEncoding(uint32_t value) : mValue(value) {}

    constexpr uint32_t value() const { return mValue; }
    friend constexpr bool operator==(TextEncoding, TextEncoding) = default;

private:
    uint32_t mValue;
};

inline constexpr TextEncoding encodingMacRoman{0};
inline constexpr TextEncoding encodingUTF8{0x08000100};
// UTF-16 units in the machine's byte order, no byte-order mark.
inline constexpr TextEncoding encodingUTF16{0x0100};
// Text of undetermined encoding; never the target of an encoding step.
inline constexpr TextEncoding encodingUnknown{0xFFFF};
// What is used in place of encodingUnknown.
inline constexpr TextEncoding encodingFallback = encodingMacRoman;

// The candidates tried in order when bytes are decoded; each encoding occurs
// once, at the place of its first occurrence.
class TextEncodingList {
public:
    TextEncodingList() = default;
    explicit TextEncodingList(TextEncoding only) : mEncodings{only} {}
    TextEncodingList(TextEncoding first, TextEncoding second);
    TextEncodingList(TextEncoding first, TextEncoding second, TextEncoding third);

    // Appends the encoding unless the list already holds it.
    void Add(TextEncoding encoding);

    size_t size() const { return mEncodings.size(); }
    bool empty() const { return mEncodings.empty(); }
    TextEncoding operator[](size_t index) const { return mEncodings[index]; }
    auto begin() const { return mEncodings.begin(); }
    auto end() const { return mEncodings.end(); }

    friend bool operator==(const TextEncodingList&, const TextEncodingList&) = default;
    // A list equals an encoding when that encoding is its only element.
    friend bool operator==(const TextEncodingList& list, TextEncoding encoding)
    {
        return list.mEncodings.size() == 1 && list.mEncodings.front() == encoding;
    }

private:
    std::vector<TextEncoding> mEncodings;
};

// Text that is UTF-8 when it decodes as UTF-8, Mac Roman otherwise. An inline
// variable, so it is built before any static object of a file that includes
// this header.
inline const TextEncodingList encodingsUTF8OrMacRoman{encodingUTF8, encodingMacRoman};

// One row of the table of encodings offered for server text: the encoding and
// the four-character tag that stands with it.
struct OfferedTextEncoding {
    uint32_t encoding;
    uint32_t tag;
};

// The 43 offered encodings in their stored order.
std::span<const OfferedTextEncoding> OfferedTextEncodings();

// True when the system can convert the encoding and it is one of the offered
// encodings; the validator of the "PreferredEncoding" preference.
bool IsAvailableTextEncoding(TextEncoding encoding);

}  // namespace Utilities
