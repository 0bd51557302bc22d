// The format an upload is sent in when it is chosen automatically, the size
// a file will have once encoded, the limits of the Macintosh formats, and
// the name a file is put under for its outgoing type.
#include "core/error.h"
#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "system/fork.h"
#include "system/name_extensions.h"
#include "system/resource_map.h"
#include "transfer/format_codes.h"
#include "transfer/upload_services.h"
#include "transfer/uploader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t kLargestMacForkSize = 0x7FFFFFFF;  // forks must stay below 2^31
constexpr size_t kLongestMacName = 31;

// The formats that carry both forks and the Macintosh name. Only these are subject to the fork
// size and name limits below.
bool IsMacintoshFormat(int16_t format)
{
    return format == kFormatMacBinaryIII || format == kFormatBinHex || format == kFormatAppleSingle ||
           format == kFormatMacBinary;
}

// Resources that say nothing about the file: what the Finder, editors and
// archivers leave behind. Types ignored whole:
constexpr std::array<uint32_t, 9> kIgnoredTypes = {
    FourCharCode("ScFS"), FourCharCode("ckid"), FourCharCode("MPSR"), FourCharCode("BBST"), FourCharCode("MWBB"),
    FourCharCode("unit"), FourCharCode("usro"), FourCharCode("vers"), FourCharCode("8BIM")};

// Packs four characters with the first in the highest byte, so "icns" gives 0x69636E73. The string
// must have at least four characters, as the length is not checked.
uint32_t CodeOf(const char* code)
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// Types whose resources are insignificant only at these ids.
struct InsignificantIds {
    uint32_t type;
    std::vector<int16_t> ids;
};

// Built once, at the first call, and not changed afterwards, so pointers into it stay valid.
const std::vector<InsignificantIds>& TypesTestedById()
{
    static const std::vector<InsignificantIds> table = [] {
        std::vector<InsignificantIds> t;
        for (const char* type : {"DPos", "WPos", "pref", "styl", "SiZE", "CRLF", "Un*x", "MoDE"})
            t.push_back({CodeOf(type), {128}});
        // All of these are ignored at the single id -16455; an 'icns' resource with id 128 still
        // counts as significant.
        for (const char* type : {"ICN#", "icl4", "icl8", "icm#", "icm4", "icm8", "ics#", "ics4", "ics8", "icns",
                                 "ich#", "ich4", "ich8", "ih32", "il32", "is32", "h8mk", "l8mk", "s8mk", "badg"})
            t.push_back({CodeOf(type), {-16455}});
        t.push_back({FourCharCode("STR "), {-16397, -16396, 256}});
        t.push_back({FourCharCode("STR#"), {256}});
        t.push_back({FourCharCode("PAGE"), {256}});
        t.push_back({FourCharCode("TEXT"), {128, 256, 1002}});
        t.push_back({FourCharCode("JyPs"), {1026}});
        t.push_back({FourCharCode("ANPA"), {10000}});
        t.push_back({FourCharCode("ddRL"), {1000}});
        for (const char* type : {"blkx", "plst", "pnot"})
            t.push_back({CodeOf(type), {0}});
        return t;
    }();
    return table;
}

// nullptr means that the type has no id rule, which makes any resource of it significant unless
// the preview names it.
const InsignificantIds* TestedById(uint32_t type)
{
    for (const auto& entry : TypesTestedById())
        if (entry.type == type) return &entry;
    return nullptr;
}

// The caller must make sure that four bytes follow at; nothing is checked here.
uint32_t ReadBE32(std::span<const uint8_t> bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

// The resource that the preview resource ('pnot' 0) names: bytes 10 to 13
// its type, 14 and 15 its id. Either byte order is accepted, as writers of
// both have been seen; the one that names a resource of the map wins.
std::optional<std::pair<uint32_t, int16_t>> PreviewResource(const Utilities::ResourceMap& map)
{
    const auto preview = map.find(FourCharCode("pnot"), 0);
    // Bytes up to index 15 are read below, so a shorter resource names nothing.
    if (!preview || preview->size() < 16) return std::nullopt;
    const uint32_t typeBE = ReadBE32(*preview, 10);
    const auto idBE = static_cast<int16_t>((uint16_t((*preview)[14]) << 8) | (*preview)[15]);
    const uint32_t typeLE = __builtin_bswap32(typeBE);
    const auto idLE = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(idBE)));
    // Id bytes 80 00 read as -32768 in big-endian order and as 128 in little-endian order. The
    // swapped reading is taken only if the map lacks the first and has the second; when neither is
    // found, the big-endian reading is returned.
    if (!map.find(typeBE, idBE) && map.find(typeLE, idLE)) return std::make_pair(typeLE, idLE);
    return std::make_pair(typeBE, idBE);
}

// Whether the map holds a resource worth keeping; writes the transcript line for the first one.
bool HasSignificantResource(const Utilities::ResourceMap& map)
{
    const auto preview = PreviewResource(map);
    for (const auto& [type, id] : map.resources()) {
        if (std::find(kIgnoredTypes.begin(), kIgnoredTypes.end(), type) != kIgnoredTypes.end()) continue;
        const InsignificantIds* byId = TestedById(type);
        // The preview excuses one resource, not its whole type. If it names 'PICT' 128, that one
        // is skipped, but 'PICT' 129 passes both tests below and is reported with its id.
        const bool previewType = preview && preview->first == type;
        if (byId == nullptr && !previewType) {
            tprintf("%s resource detected, file will be encoded\n", Utilities::FourCharCodeToString(type).c_str());
            return true;
        }
        if (preview && *preview == std::make_pair(type, id)) continue;
        if (byId != nullptr && std::find(byId->ids.begin(), byId->ids.end(), id) != byId->ids.end()) continue;
        tprintf("%s (%d) resource detected, file will be encoded\n", Utilities::FourCharCodeToString(type).c_str(),
                int(id));
        return true;
    }
    return false;
}

}  // namespace

// On failure both sizes are 0 and the error stays in status. Size estimates can use the zeros as
// they are, while the automatic choice has to look at status first.
UploadForkSizes read_upload_fork_sizes(const Utilities::FileRef& file)
{
    UploadForkSizes sizes;
    sizes.status = getForkSizes(file, sizes.dataSize, sizes.rsrcSize);
    if (sizes.status != 0) sizes.dataSize = sizes.rsrcSize = 0;
    return sizes;
}

// For a caller that has already read the catalog information, as the walk has; the result follows
// the same rules as above.
UploadForkSizes read_upload_fork_sizes(const Utilities::CatalogInfo& catalog, const std::string& path)
{
    UploadForkSizes sizes;
    sizes.status = getForkSizes(catalog, path, sizes.dataSize, sizes.rsrcSize);
    if (sizes.status != 0) sizes.dataSize = sizes.rsrcSize = 0;
    return sizes;
}

// A file whose type cannot be found is sent raw: the failure is logged and does not reach the
// caller.
std::string automatic_upload_type(const Utilities::FileRef& file)
{
    std::string fileType;
    try {
        fileType = CurrentUploadFileTypes().TypeForLocalFile(file);
    } catch (...) {
        LogCurrentException();
        return "public.data";
    }
    return automatic_upload_type(file, fileType, read_upload_fork_sizes(file));
}

// MacBinary is chosen only when the settings ask to preserve resources, the resource fork holds
// something significant, and both the fork sizes and the name fit the format. Everything else,
// errors included, ends as plain data or as the type the settings give.
std::string automatic_upload_type(const Utilities::FileRef& file, const std::string& fileType,
                                  const UploadForkSizes& sizes)
{
    try {
        const std::string outgoing = CurrentUploadFileTypes().GetOutgoingType(fileType);
        // Any other type is final, so the fork sizes and the resource fork do not matter to it.
        if (outgoing != kResourcePreservingType) return outgoing;
        // Thrown to reach the handler below, which logs the error and falls back to plain data.
        if (sizes.status != 0) ThrowWithBacktrace(OSError(sizes.status));
        if (sizes.rsrcSize == 0) return "public.data";
        const std::string fork = Utilities::ReadResourceFork(file);
        auto map = Utilities::ResourceMap::Parse(std::vector<uint8_t>(fork.begin(), fork.end()));
        if (!map) ThrowWithBacktrace(OSError(-199));  // mapReadErr: not a resource map
        if (!HasSignificantResource(*map)) return "public.data";
        // A file that breaks the MacBinary limits goes out as its data fork alone. An explicitly
        // chosen MacBinary format is instead refused by begin_upload() for the same file.
        return fork_sizes_fit_format(sizes, kFormatMacBinaryIII) && name_fits_format(file, kFormatMacBinaryIII)
                   ? "com.apple.macbinary-archive"
                   : "public.data";
    } catch (...) {
        LogCurrentException();
        return "public.data";
    }
}

void choose_upload_format(const Utilities::FileRef& file, int16_t& format)
{
    // Set first, because the early return below leaves it as the answer.
    format = kFormatBinary;
    try {
        std::optional<Utilities::FileRef> target = Utilities::FileRef::TryMake(file);
        if (!target) return;
        // The type and forks of the alias's target decide, not those of the alias file.
        target->ResolveAliasFile();
        format = static_cast<int16_t>(AbstractTypeToFormatCode(AbstractType(automatic_upload_type(*target))));
    } catch (...) {
        LogCurrentException();
        format = kFormatBinary;
    }
}

int64_t encoded_upload_size(const Utilities::FileRef& file, int16_t format, int16_t textEol)
{
    return encoded_upload_size(read_upload_fork_sizes(file), format, textEol);
}

// Unreadable sizes estimate as an empty file: such a file fails in the preflight.
int64_t encoded_upload_size(const UploadForkSizes& sizes, int16_t format, int16_t textEol)
{
    const uint64_t dataSize = sizes.dataSize;
    const uint64_t rsrcSize = sizes.rsrcSize;
    const auto d = static_cast<int64_t>(dataSize);
    const auto r = static_cast<int64_t>(rsrcSize);
    // Forks are padded to whole 128-byte blocks: 1000 becomes 1024, 1024 stays, and 0 stays 0.
    auto roundedTo128 = [](uint64_t size) { return int64_t(uint32_t((size + 127) / 128 * 128)); };
    switch (format) {
    case kFormatText:
    case kFormatText2:
        // An estimate, as the line ends are not counted: CR LF output is taken to grow by one
        // fortieth, so 4000 bytes give 4100.
        return textEol == 3 ? d + d / 40 : d;
    case kFormatMacBinaryIII:
    case kFormatMacBinary:
        // A 128-byte header and the two padded forks: 1000 and 300 bytes give 128 + 1024 + 384 =
        // 1536.
        return 128 + roundedTo128(dataSize) + roundedTo128(rsrcSize);
    case kFormatBinary:
    case kFormatStuffItX:
    case kFormatGzip:
    case kFormatZip:
    case kFormatTarGzip:
        return d;
    case kFormatBinHex:
        // Works in whole groups, as the integer division drops the rest: 1000 bytes of data and no
        // resource fork give 1282 / 48 = 26 groups, and 26 * 66 + 49 = 1765.
        return ((d + r + 282) / 48) * 66 + 49;
    case kFormatAppleSingle:
        return d + r + 392;
    default:
        return 0;
    }
}

bool fork_sizes_fit_format(const Utilities::FileRef& file, int16_t format)
{
    // Answers without reading the file when the format has no limit.
    if (!IsMacintoshFormat(format)) return true;
    return fork_sizes_fit_format(read_upload_fork_sizes(file), format);
}

bool fork_sizes_fit_format(const UploadForkSizes& sizes, int16_t format)
{
    // Unreadable sizes pass here, so that preflight_upload() can report the file's own error and
    // not a size error.
    if (!IsMacintoshFormat(format) || sizes.status != 0) return true;
    return sizes.dataSize <= kLargestMacForkSize && sizes.rsrcSize <= kLargestMacForkSize;
}

bool name_fits_format(const Utilities::FileRef& file, int16_t format)
{
    if (!IsMacintoshFormat(format)) return true;
    try {
        // Counts bytes, not characters: an accented letter that UTF-8 stores in two bytes uses up
        // two of the 31. A name that cannot be read passes.
        return file.GetName().size() <= kLongestMacName;
    } catch (...) {
        LogCurrentException();
        return true;
    }
}

// Tries three rules in order: the outgoing type's own extension, then the rules for plain text,
// then the file type's extension for raw data. extension is written only where a rule applies, so
// the caller should pass it in empty.
std::string outgoing_upload_name(const std::string& name, const std::string& outgoingType,
                                 const std::string& fileType, std::string& extension)
{
    auto& types = CurrentUploadFileTypes();
    const bool appendOutgoing = types.GetAppendOutgoingExtension(outgoingType);
    const std::string outgoingExtension = types.GetExtension(outgoingType);
    const bool nameHasExtension = !Utilities::GetNameExtension(name).empty();
    if (appendOutgoing && !outgoingExtension.empty()) {
        extension = outgoingExtension;
        return Utilities::AddNameExtension(name, outgoingExtension);
    }
    // Reached for text only when the outgoing type has no extension of its own. A text file that
    // has an extension keeps it, one without gets its own type's or else the plain-text one, and a
    // file that is not text has its extension replaced.
    if (outgoingType == "public.text" && appendOutgoing) {
        if (types.ConformsTo(fileType, "public.text")) {
            if (!nameHasExtension) {
                std::string own = types.GetExtension(fileType);
                if (own.empty()) own = types.GetExtension("public.plain-text");
                extension = own;
                return Utilities::ReplaceNameExtension(name, own);
            }
        } else {
            extension = types.GetExtension("public.plain-text");
            return Utilities::ReplaceNameExtension(name, extension);
        }
    }
    // Raw data says nothing about the content, so here the setting and the extension come from the
    // file's own type, and a name that already has an extension is left alone.
    if (outgoingType == "public.data" && types.GetAppendOutgoingExtension(fileType)) {
        const std::string own = types.GetExtension(fileType);
        if (!own.empty() && !nameHasExtension) {
            extension = own;
            return Utilities::AddNameExtension(name, own);
        }
    }
    return name;
}
