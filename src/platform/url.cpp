// Absolute URLs, and file URLs made from and turned back into local paths.
#include "platform/value.h"

#include <cstring>

namespace platform {

namespace {

// Plain range checks keep this to ASCII letters whatever the C locale is; bytes of a multi-byte
// UTF-8 character never pass.
bool IsAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives 0 to 15 for a hexadecimal digit of either case, and -1 for anything else, so callers test
// for a negative result before using it.
int HexValue(char c)
{
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsUnreserved(char c)
{
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Characters that may stand unencoded somewhere in a URL.
bool IsUrlCharacter(char c)
{
    // strchr also matches the terminating NUL of its list, so NUL is ruled out first. '%' is
    // missing from the list because Create checks it separately, together with its two digits.
    return IsUnreserved(c) || (c != '\0' && std::strchr(":/?#[]@!$&'()*+,;=", c) != nullptr);
}

// Characters a file URL's path keeps as they are; ';', '?', '#' and '%'
// would change how the URL is read, so they are encoded with the rest.
bool IsPlainPathCharacter(char c)
{
    return IsUnreserved(c) || (c != '\0' && std::strchr("/!$&'()*+,=:@", c) != nullptr);
}

// The length of "scheme" in "scheme:...", or 0 when the text has no scheme.
size_t SchemeLength(std::string_view text)
{
    if (text.empty() || !IsAlpha(text[0])) return 0;
    size_t i = 1;
    while (i < text.size() && (IsAlpha(text[i]) || IsDigit(text[i]) || text[i] == '+' || text[i] == '-' ||
                               text[i] == '.')) {
        ++i;
    }
    // The scan must stop exactly at a colon: "file:/a" gives 4, while "a/b:c" stops at the slash
    // and gives 0. A real scheme has at least one letter, so 0 is unambiguous.
    return (i < text.size() && text[i] == ':') ? i : 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// Checks nothing itself: Create and FromFilePath must pass text that begins with a scheme, which
// filePath relies on when it steps over the colon.
Url::Url(std::string text) : Object(ValueKind::Url), mText(std::move(text)) {}

UrlRef Url::Create(std::string_view text)
{
    size_t schemeLength = SchemeLength(text);
    if (schemeLength == 0) return {};
    for (size_t i = schemeLength + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // The length test comes first so that the two digits are read only when they exist:
            // "a:%4" is refused here. The extra step of 2 then skips the digits.
            if (text.size() - i < 3 || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) return {};
            i += 2;
        } else if (!IsUrlCharacter(c)) {
            return {};
        }
    }
    return UrlRef(new Url(std::string(text)));
}

UrlRef Url::FromFilePath(std::string_view path, bool isFolder)
{
    // An embedded NUL is refused here, matching filePath, which gives nothing for an encoded one.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos) return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "file://";
    for (char c : path) {
        if (IsPlainPathCharacter(c)) {
            text += c;
        } else {
            // A plain char may be negative, and shifting it would index outside kHex. As unsigned,
            // a space (0x20) becomes "%20" and the UTF-8 bytes C3 A9 become "%C3%A9".
            auto byte = static_cast<unsigned char>(c);
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        }
    }
    if (isFolder && text.back() != '/') text += '/';
    return UrlRef(new Url(std::move(text)));
}

std::string Url::scheme() const
{
    return mText.substr(0, SchemeLength(mText));
}

std::optional<std::string> Url::filePath() const
{
    size_t schemeLength = SchemeLength(mText);
    if (!EqualsIgnoringCase(std::string_view(mText).substr(0, schemeLength), "file")) return std::nullopt;
    std::string_view rest = std::string_view(mText).substr(schemeLength + 1);
    // The host part is optional: "file:/a" skips this block and still yields "/a".
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualsIgnoringCase(host, "localhost")) return std::nullopt;
        rest.remove_prefix(slash);
    }
    // Cutting happens before decoding, so an encoded "%3F" or "%23" stays part of the file name
    // instead of ending the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest[0] != '/') return std::nullopt;

    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (rest.size() - i < 3) return std::nullopt;
        int high = HexValue(rest[i + 1]), low = HexValue(rest[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        char decoded = static_cast<char>(high * 16 + low);
        // A NUL would cut the path short wherever it is used as a C string.
        if (decoded == '\0') return std::nullopt;
        path += decoded;
        i += 2;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace platform
