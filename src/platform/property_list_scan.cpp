// Nesting and size checks on property-list bytes, ahead of the parser.
#include "platform/property_list_scan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::property_list_scan {

size_t MaxExpandedNodes(size_t byteCount)
{
    constexpr size_t kFloor = size_t{1} << 18;
    return byteCount > kFloor / 4 ? byteCount * 4 : kFloor;
}

namespace {

bool IsTagEnd(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the text at position starts with the word as a whole tag name.
bool StartsTag(std::string_view xml, size_t position, std::string_view name)
{
    return xml.compare(position, name.size(), name) == 0 && position + name.size() < xml.size() &&
           IsTagEnd(xml[position + name.size()]);
}

// The position just after the terminator, or the end of the text.
size_t SkipPast(std::string_view xml, size_t position, std::string_view terminator)
{
    size_t found = xml.find(terminator, position);
    return found == std::string_view::npos ? xml.size() : found + terminator.size();
}

}  // namespace

std::string CheckXmlStructure(std::string_view xml, size_t maxNesting)
{
    // XML cannot hold NUL, and the parser would cut a key short at one.
    if (xml.find('\0') != std::string_view::npos) return "XML property list holds a NUL byte";
    // Only <array> and <dict> nest. Comments, CDATA sections, processing
    // instructions and declarations are skipped so that tags inside them do
    // not count; a closing tag never takes the depth below zero.
    size_t depth = 0;
    size_t i = 0;
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        std::string_view rest = xml.substr(i);
        if (rest.substr(0, 4) == "<!--") {
            i = SkipPast(xml, i + 4, "-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            i = SkipPast(xml, i + 9, "]]>");
        } else if (rest.substr(0, 2) == "<?") {
            i = SkipPast(xml, i + 2, "?>");
        } else if (rest.substr(0, 2) == "<!") {
            i = SkipPast(xml, i + 2, ">");
        } else if (StartsTag(xml, i + 1, "array") || StartsTag(xml, i + 1, "dict")) {
            size_t close = xml.find('>', i);
            if (close == std::string_view::npos) return {};  // the parser reports the truncation
            if (xml[close - 1] != '/' && ++depth > maxNesting) return "nested too deeply";
            i = close + 1;
        } else if (StartsTag(xml, i + 1, "/array") || StartsTag(xml, i + 1, "/dict")) {
            if (depth > 0) --depth;
            i += 2;
        } else {
            ++i;
        }
    }
    return {};
}

namespace {

// A big-endian unsigned number of 1 to 8 bytes.
uint64_t ReadBigEndian(std::string_view bytes, size_t offset, size_t width)
{
    uint64_t value = 0;
    for (size_t k = 0; k < width; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[offset + k]);
    return value;
}

struct BinaryLayout {
    std::string_view bytes;
    size_t offsetSize = 0;
    size_t refSize = 0;
    uint64_t objectCount = 0;
    uint64_t topObject = 0;
    uint64_t offsetTable = 0;
};

constexpr size_t kHeaderSize = 8;   // "bplist00"
constexpr size_t kTrailerSize = 32;

std::string ReadTrailer(std::string_view bytes, BinaryLayout& layout)
{
    if (bytes.size() < kHeaderSize + 1 + kTrailerSize) return "binary property list too short";
    size_t trailer = bytes.size() - kTrailerSize;
    layout.bytes = bytes;
    layout.offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    layout.refSize = static_cast<unsigned char>(bytes[trailer + 7]);
    layout.objectCount = ReadBigEndian(bytes, trailer + 8, 8);
    layout.topObject = ReadBigEndian(bytes, trailer + 16, 8);
    layout.offsetTable = ReadBigEndian(bytes, trailer + 24, 8);
    if (layout.offsetSize < 1 || layout.offsetSize > 8 || layout.refSize < 1 || layout.refSize > 8) {
        return "bad binary property list trailer";
    }
    if (layout.objectCount == 0 || layout.topObject >= layout.objectCount) return "bad binary property list trailer";
    // The offset table must lie between the header and the trailer; dividing
    // first keeps the product from overflowing.
    if (layout.offsetTable < kHeaderSize || layout.offsetTable > trailer ||
        layout.objectCount > (trailer - layout.offsetTable) / layout.offsetSize) {
        return "bad binary property list offset table";
    }
    return {};
}

// An object's marker: its kind in the high nibble, and its count, which
// for 15 and more follows as an integer object (0x1n and 2^n bytes).
struct ObjectHeader {
    unsigned kind = 0;
    uint64_t count = 0;
    size_t contents = 0;  // byte position just after the marker and count
};

std::string ReadObjectHeader(const BinaryLayout& layout, uint64_t object, ObjectHeader& header)
{
    uint64_t offset = ReadBigEndian(layout.bytes, layout.offsetTable + object * layout.offsetSize, layout.offsetSize);
    if (offset < kHeaderSize || offset >= layout.offsetTable) return "object outside the object area";
    unsigned char marker = static_cast<unsigned char>(layout.bytes[offset]);
    header.kind = marker >> 4;
    header.count = marker & 0x0F;
    header.contents = offset + 1;
    // Only strings, data and containers carry a count; others use the
    // nibble for their width.
    bool counted = header.kind == 0x4 || header.kind == 0x5 || header.kind == 0x6 || header.kind == 0xA ||
                   header.kind == 0xC || header.kind == 0xD;
    if (counted && header.count == 0x0F) {
        size_t position = header.contents;
        if (position >= layout.offsetTable) return "truncated object count";
        unsigned char intMarker = static_cast<unsigned char>(layout.bytes[position]);
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return "bad object count";
        size_t width = size_t{1} << (intMarker & 0x0F);
        if (layout.offsetTable - position - 1 < width) return "truncated object count";
        header.count = ReadBigEndian(layout.bytes, position + 1, width);
        header.contents = position + 1 + width;
    }
    return {};
}

// The references of a container object, or none for other objects.
struct Children {
    size_t first = 0;   // byte position of the first reference
    uint64_t count = 0;
    uint64_t keys = 0;  // how many of them, at the start, are a dictionary's keys
};

std::string ReadChildren(const BinaryLayout& layout, uint64_t object, Children& children)
{
    ObjectHeader header;
    if (auto problem = ReadObjectHeader(layout, object, header); !problem.empty()) return problem;
    children = Children{};
    if (header.kind != 0xA && header.kind != 0xC && header.kind != 0xD) return {};  // arrays, sets, dictionaries
    if (header.kind == 0xD && header.count > UINT64_MAX / 2) return "container too large";
    uint64_t references = header.kind == 0xD ? header.count * 2 : header.count;  // keys, then values
    if (references > (layout.offsetTable - header.contents) / layout.refSize) {
        return "container runs past the object area";
    }
    children.first = header.contents;
    children.count = references;
    children.keys = header.kind == 0xD ? header.count : 0;
    return {};
}

// The parser gives keys to its callers as C strings and aborts on a key
// holding NUL, so such keys are refused here. Keys are ASCII (0x5) or UTF-16
// (0x6) strings; anything else the parser itself refuses.
std::string CheckKey(const BinaryLayout& layout, uint64_t object)
{
    ObjectHeader header;
    if (auto problem = ReadObjectHeader(layout, object, header); !problem.empty()) return problem;
    if (header.kind != 0x5 && header.kind != 0x6) return {};
    const size_t unit = header.kind == 0x5 ? 1 : 2;
    if (header.count > (layout.offsetTable - header.contents) / unit) return "key runs past the object area";
    for (uint64_t i = 0; i < header.count; ++i) {
        size_t position = header.contents + i * unit;
        if (ReadBigEndian(layout.bytes, position, unit) == 0) return "dictionary key holds NUL";
    }
    return {};
}

}  // namespace

std::string CheckBinaryStructure(std::string_view bytes, size_t maxNesting, size_t maxNodes)
{
    BinaryLayout layout;
    if (auto problem = ReadTrailer(bytes, layout); !problem.empty()) return problem;

    // A depth-first walk from the top object with an explicit stack. Each
    // object's height and expanded size are kept once known, so shared
    // objects are walked once; an object met again while still open is a
    // cycle.
    enum : uint8_t { Unvisited, Open, Done };
    std::vector<uint8_t> state(layout.objectCount, Unvisited);
    std::vector<bool> keyChecked(layout.objectCount, false);
    std::vector<uint32_t> height(layout.objectCount, 0);
    std::vector<size_t> nodes(layout.objectCount, 0);
    struct Frame {
        uint64_t object;
        Children children;
        uint64_t next;
    };
    std::vector<Frame> stack;

    auto open = [&](uint64_t object) -> std::string {
        Children children;
        if (auto problem = ReadChildren(layout, object, children); !problem.empty()) return problem;
        state[object] = Open;
        height[object] = 1;
        nodes[object] = 1;
        stack.push_back({object, children, 0});
        if (stack.size() > maxNesting + 1) return "nested too deeply";
        return {};
    };
    if (auto problem = open(layout.topObject); !problem.empty()) return problem;

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.count) {
            state[frame.object] = Done;
            uint64_t finished = frame.object;
            stack.pop_back();
            if (!stack.empty()) {
                uint64_t parent = stack.back().object;
                height[parent] = std::max(height[parent], height[finished] + 1);
                nodes[parent] = std::min(nodes[parent] + nodes[finished], maxNodes + 1);
            }
            continue;
        }
        uint64_t child = ReadBigEndian(bytes, frame.children.first + frame.next * layout.refSize, layout.refSize);
        bool isKey = frame.next < frame.children.keys;
        ++frame.next;
        if (child >= layout.objectCount) return "reference to a missing object";
        if (isKey && !keyChecked[child]) {
            if (auto problem = CheckKey(layout, child); !problem.empty()) return problem;
            keyChecked[child] = true;
        }
        if (state[child] == Open) return "container contains itself";
        if (state[child] == Done) {
            uint64_t parent = frame.object;
            height[parent] = std::max(height[parent], height[child] + 1);
            nodes[parent] = std::min(nodes[parent] + nodes[child], maxNodes + 1);
            if (height[parent] > maxNesting + 1) return "nested too deeply";
        } else if (auto problem = open(child); !problem.empty()) {
            return problem;
        }
    }
    if (height[layout.topObject] > maxNesting + 1) return "nested too deeply";
    if (nodes[layout.topObject] > maxNodes) return "expands to too many objects";
    return {};
}

}  // namespace platform::property_list_scan
