// Names, kinds, look-ups, dates, type and creator of local items.
#include "system/local_files.h"

#include "system/file_ref_internal.h"
#include "system/local_files_status.h"

#include "core/text_conversion.h"

#include <cstring>

using Utilities::FileRef;
using Utilities::StatusFromCurrentFileException;

namespace {

constexpr OSErr kBadNameErr = -37;
// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kMacToUnixSeconds = 2082844800;

OSErr ReadName(const FileRef& item, std::string& name)
{
    try {
        name = item.GetName();
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

// The item of that name in the folder when it is of the wanted kind. A link
// is not followed: it is found as what it is, a file.
bool FindItem(const FileRef& parent, const char* name, bool wantFolder, std::optional<FileRef>* found)
{
    if (name == nullptr || !Utilities::IsValidUTF8(name, std::strlen(name))) return false;
    try {
        // A missing item is the common answer (every file of a new download
        // is looked up first): it is found out without an exception.
        const std::optional<FileRef> item = parent.TryGetChild(name, false);
        if (!item || item->GetCatalogInfo().isFolder != wantFolder) return false;
        if (found != nullptr) *found = item;
        return true;
    } catch (...) {
        // Not found, or not a name: the answer is no either way.
        return false;
    }
}

}  // namespace

OSErr getItemName(const FileRef& item, char* buffer)
{
    std::string name;
    if (OSErr status = ReadName(item, name); status != 0) return status;
    if (name.size() >= kItemNameBufferSize) return kBadNameErr;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
}

OSErr getItemNamePascal(const FileRef& item, unsigned char* counted)
{
    std::string name;
    if (OSErr status = ReadName(item, name); status != 0) return status;
    if (name.size() > 255) return kBadNameErr;
    counted[0] = static_cast<unsigned char>(name.size());
    std::memcpy(counted + 1, name.data(), name.size());
    return 0;
}

std::string describeFSRef(const FileRef& item)
{
    std::string name;
    // Log lines only: no trace report for an item that has gone.
    try {
        name = item.GetName();
    } catch (...) {
        return "<FSRef \xC2\xABUnknown\xC2\xBB>";
    }
    return "<FSRef " + name + ">";
}

bool isCopyProtected(const FileRef&)
{
    return false;
}

OSErr itemOrParentIfFolder(const FileRef& item, std::optional<FileRef>& result)
{
    try {
        std::optional<FileRef> answer = item.GetCatalogInfo().isFolder ? item.GetParent() : item;
        result = std::move(answer);
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

bool findSubfolder(const FileRef& parent, const char* name, std::optional<FileRef>* found)
{
    return FindItem(parent, name, true, found);
}

bool findFile(const FileRef& parent, const char* name, std::optional<FileRef>* found)
{
    return FindItem(parent, name, false, found);
}

std::optional<LocalFileFacts> readLocalFileFacts(const std::string& folderPath, const char* name)
{
    if (name == nullptr || !Utilities::IsValidUTF8(name, std::strlen(name))) return std::nullopt;
    try {
        Utilities::CheckItemName(name);
    } catch (...) {
        return std::nullopt;  // not a name, so no item of the folder
    }
    const std::string path = Utilities::detail::JoinItemPath(folderPath, name);
    Utilities::detail::ItemStatus status;
    if (Utilities::detail::ReadItemStatus(path, status) != 0 || status.IsFolder()) return std::nullopt;
    FinderInfoBytes info{};
    if (Utilities::detail::ReadFinderInfo(path, status.IsLink(), info) != 0) return std::nullopt;
    LocalFileFacts facts;
    facts.dataLength = status.IsRegularFile() ? status.size : 0;
    facts.contentModTime = status.modificationSeconds + kMacToUnixSeconds;
    facts.fileType = Utilities::detail::FinderInfoType(info);
    facts.creator = Utilities::detail::FinderInfoCreator(info);
    return facts;
}

bool sameFSRef(const FileRef& first, const FileRef& second)
{
    return Utilities::SameFSRef(first, second);
}

int64_t getContentModTime(const FileRef& item)
{
    try {
        return item.GetModificationTime() + kMacToUnixSeconds;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

OSErr setItemDates(const FileRef& item, int64_t macSeconds)
{
    try {
        FileRef dated = item;
        dated.SetModificationTime(macSeconds - kMacToUnixSeconds);
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

OSStatus getItemTypeAndCreator(const FileRef& item, OSType& fileType, OSType& creator)
{
    try {
        const OSType type = item.GetType();
        const OSType itemCreator = item.GetCreator();
        fileType = type;
        creator = itemCreator;
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}
