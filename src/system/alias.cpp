// Alias records and their resolution.
//
// Record layout (all numbers big-endian):
//
//   bytes  content
//   4      "LdAl"
//   2      version, 1
//   2      flags: 0x0001 the item is a folder, 0x0002 the birth time is known
//   8      device
//   8      inode
//   8      birth time, seconds since 1970 (signed)
//   4      birth time, nanoseconds
//   8      size of the data fork in bytes
//   8      modification time, seconds since 1970 (signed)
//   4      length P of the path
//   P      the item's absolute path
#include "system/alias.h"

#include "system/alias_stream.h"
#include "system/file_ref_internal.h"

#include <dirent.h>

#include <algorithm>
#include <deque>
#include <string_view>

namespace Utilities {

namespace {

constexpr char kMagic[4] = {'L', 'd', 'A', 'l'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kFolderFlag = 0x0001;
constexpr uint16_t kBirthTimeFlag = 0x0002;
constexpr size_t kFixedSize = 4 + 2 + 2 + 8 + 8 + 8 + 4 + 8 + 8 + 4;
// An item is searched for by its identity in the nearest existing folder
// above its old place and in the folders above that, up to this many levels
// and looking at no more than this many entries: enough for the moves people
// make, bounded so that a missing item cannot make a resolution walk a whole
// volume.
constexpr int kSearchLevels = 3;
constexpr size_t kSearchBudget = 5000;

struct AliasRecord {
    std::string path;
    FileIdentity identity;
    bool isFolder = false;
    uint64_t size = 0;
    int64_t modificationTime = 0;
};

void Append(std::vector<uint8_t>& bytes, uint64_t value, size_t width)
{
    for (size_t i = width; i-- > 0;) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> Encode(const AliasRecord& record)
{
    std::vector<uint8_t> bytes(kMagic, kMagic + 4);
    const bool hasBirth = record.identity.birthSeconds != 0 || record.identity.birthNanoseconds != 0;
    Append(bytes, kVersion, 2);
    Append(bytes, (record.isFolder ? kFolderFlag : 0) | (hasBirth ? kBirthTimeFlag : 0), 2);
    Append(bytes, record.identity.device, 8);
    Append(bytes, record.identity.inode, 8);
    Append(bytes, static_cast<uint64_t>(record.identity.birthSeconds), 8);
    Append(bytes, record.identity.birthNanoseconds, 4);
    Append(bytes, record.size, 8);
    Append(bytes, static_cast<uint64_t>(record.modificationTime), 8);
    Append(bytes, record.path.size(), 4);
    bytes.insert(bytes.end(), record.path.begin(), record.path.end());
    return bytes;
}

// Reads big-endian fields, checking what remains before taking bytes.
class RecordReader {
public:
    explicit RecordReader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    std::optional<uint64_t> Number(size_t width)
    {
        if (width > mBytes.size() - mOffset) return std::nullopt;
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) value = value << 8 | mBytes[mOffset++];
        return value;
    }

    std::optional<std::string> Text(size_t length)
    {
        if (length > mBytes.size() - mOffset) return std::nullopt;
        std::string text(mBytes.begin() + static_cast<std::ptrdiff_t>(mOffset),
                         mBytes.begin() + static_cast<std::ptrdiff_t>(mOffset + length));
        mOffset += length;
        return text;
    }

    bool AtEnd() const { return mOffset == mBytes.size(); }

private:
    const std::vector<uint8_t>& mBytes;
    size_t mOffset = 0;
};

std::optional<AliasRecord> Decode(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kFixedSize || !std::equal(kMagic, kMagic + 4, bytes.begin())) return std::nullopt;
    RecordReader reader(bytes);
    (void)reader.Number(4);
    auto version = reader.Number(2);
    auto flags = reader.Number(2);
    auto device = reader.Number(8);
    auto inode = reader.Number(8);
    auto birthSeconds = reader.Number(8);
    auto birthNanoseconds = reader.Number(4);
    auto size = reader.Number(8);
    auto modification = reader.Number(8);
    auto pathLength = reader.Number(4);
    if (!version || *version != kVersion || !flags || !device || !inode || !birthSeconds || !birthNanoseconds ||
        !size || !modification || !pathLength) {
        return std::nullopt;
    }
    auto path = reader.Text(*pathLength);
    if (!path || !reader.AtEnd() || path->empty() || (*path)[0] != '/') return std::nullopt;
    AliasRecord record;
    record.path = std::move(*path);
    record.isFolder = (*flags & kFolderFlag) != 0;
    record.identity.device = *device;
    record.identity.inode = *inode;
    if (*flags & kBirthTimeFlag) {
        record.identity.birthSeconds = static_cast<int64_t>(*birthSeconds);
        record.identity.birthNanoseconds = static_cast<uint32_t>(*birthNanoseconds);
    }
    record.size = *size;
    record.modificationTime = static_cast<int64_t>(*modification);
    return record;
}

bool ReadStatus(const std::string& path, detail::ItemStatus& status)
{
    return detail::ReadItemStatus(path, status) == 0;
}

// Looks for the item of the identity in the folder's subtree, breadth
// first, never following a link or leaving the volume, and skipping the
// subtree already searched. Every entry looked at costs one of the budget.
std::optional<std::string> SearchSubtree(const std::string& top, const std::string& skip,
                                         const FileIdentity& identity, size_t& budget)
{
    std::deque<std::string> folders{top};
    while (!folders.empty() && budget > 0) {
        const std::string folder = std::move(folders.front());
        folders.pop_front();
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) continue;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            if (budget == 0) break;
            --budget;
            const std::string path = detail::JoinItemPath(folder, std::string(name));
            const bool mayBeFolder = entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN;
            if (entry->d_ino != identity.inode && !mayBeFolder) continue;
            detail::ItemStatus status;
            if (!ReadStatus(path, status)) continue;
            if (status.identity == identity) {
                ::closedir(listing);
                return path;
            }
            if (status.IsFolder() && status.identity.device == identity.device && path != skip) {
                folders.push_back(path);
            }
        }
        ::closedir(listing);
    }
    return std::nullopt;
}

// The item of the identity near the recorded path: in the nearest existing
// folder above it on the same volume, then in the folders above that.
std::optional<std::string> SearchNearby(const AliasRecord& record)
{
    std::string top = detail::FolderOfItemPath(record.path);
    detail::ItemStatus status;
    while (!(ReadStatus(top, status) && status.IsFolder() && status.identity.device == record.identity.device)) {
        if (top == "/") return std::nullopt;
        top = detail::FolderOfItemPath(top);
    }
    size_t budget = kSearchBudget;
    std::string searched;
    for (int level = 1;; ++level) {
        if (auto found = SearchSubtree(top, searched, record.identity, budget)) return found;
        if (budget == 0 || top == "/" || level == kSearchLevels) return std::nullopt;
        searched = top;
        top = detail::FolderOfItemPath(top);
        if (!ReadStatus(top, status) || status.identity.device != record.identity.device) return std::nullopt;
    }
}

}  // namespace

Alias::Alias() = default;

Alias::Alias(const FileRef& item)
{
    const CatalogInfo info = item.GetCatalogInfo();
    AliasRecord record;
    record.path = item.GetPath();
    record.identity = item.GetIdentity();
    record.isFolder = info.isFolder;
    record.size = info.dataLength;
    record.modificationTime = info.modificationTime;
    mRecord = Encode(record);
}

Alias::Alias(std::istream& stream) : mRecord(ReadAliasRecord(stream)) {}

Alias::Alias(std::vector<uint8_t> record) : mRecord(std::move(record)) {}

std::optional<FileRef> Alias::Resolve() const
{
    if (IsEmpty()) return std::nullopt;
    const std::optional<AliasRecord> record = Decode(mRecord);
    if (!record) return std::nullopt;
    detail::ItemStatus status;
    const bool pathExists = ReadStatus(record->path, status);
    if (pathExists && status.identity == record->identity) return FileRef(record->path, true);
    if (auto moved = SearchNearby(*record)) return FileRef(*moved, true);
    // The item itself is gone, but one of its kind has its place (a folder
    // made again, a file saved by replacing it).
    if (pathExists && status.IsFolder() == record->isFolder && !status.IsLink()) return FileRef(record->path, true);
    return std::nullopt;
}

Alias Alias::FromFolder(int16_t domain, OSType folderType, bool create)
{
    if (std::optional<FileRef> folder = TryFindFolder(domain, folderType, create)) return Alias(*folder);
    return Alias();
}

bool operator==(const Alias& a, const Alias& b)
{
    const std::optional<FileRef> first = a.Resolve();
    const std::optional<FileRef> second = b.Resolve();
    if (first && second) return SameFSRef(*first, *second);
    return first.has_value() == second.has_value();
}

}  // namespace Utilities
