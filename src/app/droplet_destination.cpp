/*
 * Fetches a droplet's settings text and, as a separate step, parses it into fields. The reader
 * tries the extended attribute first and falls back to a bundled resource, returning raw text that
 * may be malformed. The parser reports no error: whatever does not match leaves its default. It
 * does not check the format's range either; IsUploadFormat tests that.
 */
#include "app/droplet_destination.h"

#include "platform/bundle.h"
#include "platform/xattr.h"

#include <boost/spirit/include/classic_actor.hpp>
#include <boost/spirit/include/classic_chset.hpp>
#include <boost/spirit/include/classic_core.hpp>

#include <fstream>
#include <iterator>
#include <system_error>

namespace sp = boost::spirit::classic;

namespace {

constexpr char kDestinationAttribute[] = "user.com.ludralabs.Ludra.DropletShortcut.DestinationInfo";
constexpr size_t kMaxAttributeBytes = 2047;

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

DropletDestination ParseDropletDestination(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    DropletDestination fields;
    uint32_t quit = 0;
    bool quitRead = false;
    const bool read = true;  // the actor keeps a reference to it
    // Takes one or more digits. A number beyond 32 bits, such as 4294967296, does not match, so
    // its field keeps the default.
    const sp::uint_parser<uint32_t, 10, 1, -1> number;
    const sp::chset<char> lineBreak("\r\n");
    // Byte by byte, no spaces skipped: a number after a space ends the match.
    const auto breaks = +lineBreak;
    const auto destination = (+(sp::anychar_p - lineBreak))[sp::assign_a(fields.destination)];
    const auto format = number[sp::assign_a(fields.format)];
    const auto quitFlag = number[sp::assign_a(quit)][sp::assign_a(quitRead, read)];
    // Each part counts only after the one before it: "/in\n5\n1" gives "/in", 5 and quit, while
    // "/in\nx\n1" stops after "/in" and leaves format 9 and no quit.
    const auto grammar = destination >> !(breaks >> format >> !(breaks >> quitFlag >> !breaks));
    sp::parse(text.begin(), text.end(), grammar);
    fields.quit = quitRead && quit != 0;
    return fields;
}

std::optional<std::string> ReadDropletDestinationText(const std::filesystem::path& droplet)
{
    // The attribute of the droplet itself, through any link to it.
    std::error_code error;
    const std::filesystem::path item = std::filesystem::canonical(droplet, error);
    std::string value;
    // An oversized attribute is treated like an unreadable one, so the resource is tried next.
    if (!error && platform::ReadExtendedAttribute(item.string(), kDestinationAttribute, value) == 0 &&
        value.size() <= kMaxAttributeBytes) {
        return value;
    }
    // An older droplet keeps the text among its resources.
    if (!std::filesystem::is_directory(droplet, error)) return std::nullopt;
    const platform::Bundle bundle(droplet);
    const std::optional<std::filesystem::path> resource = bundle.resourcePath("destination", "txt");
    if (!resource) return std::nullopt;
    return ReadWholeFile(*resource);
}

bool IsUploadFormat(uint32_t format)
{
    return format >= 1 && format <= 14;
}
