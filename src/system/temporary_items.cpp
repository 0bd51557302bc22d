// Making temporary items: four attempts in the folders of the table below,
// each with a new long name and, when the long name is refused, its short
// form; every failed attempt is written to the transcript.
#include "system/temporary_items.h"

#include "system/file_ref_internal.h"
#include "system/file_status.h"

#include "core/assertion.h"
#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace Utilities {

namespace {

constexpr int32_t kBadNameStatus = -37;
constexpr int32_t kParamStatus = -50;
constexpr int kLastAttempt = 3;

constexpr std::array<OSType, 4> kFileFolderTypes = {kTemporaryFolderType, kChewableItemsFolderType,
                                                    kTemporaryItemsInCacheDataFolderType, kChewableItemsFolderType};
constexpr std::array<OSType, 4> kFolderFolderTypes = {kChewableItemsFolderType, kTemporaryFolderType,
                                                      kTemporaryItemsInCacheDataFolderType, kChewableItemsFolderType};

// The transcript's words for the two kinds of item.
struct ItemKind {
    bool folder;
    const char* call;  // "Create" or "CreateFolder"
};

// A new item of that name in the folder, made only when no item has the
// name; the item's owner alone may use it.
FileRef MakeItem(const FileRef& folder, const std::string& name, bool makeFolder)
{
    // A name holding '/' would make a path; the short name never does.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
        ThrowWithBacktrace(OSError(kBadNameStatus));
    }
    const std::string path = detail::JoinItemPath(folder.GetPath(), name);
    if (makeFolder) {
        if (::mkdir(path.c_str(), 0700) != 0) ThrowFileError(errno, path);
    } else {
        const platform::FileDescriptor made(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!made) ThrowFileError(errno, path);
    }
    return FileRef(path, false);
}

// The item under the short form of the refused long name; nothing when that
// fails too before the last attempt (the last one raises).
std::optional<FileRef> MakeWithShortName(const FileRef& folder, const std::string& longName, ItemKind kind,
                                         int attempt)
{
    const std::string shortName = TemporaryItemShortName(longName);
    try {
        return MakeItem(folder, shortName, kind.folder);
    } catch (const OSError& error) {
        tprintf("temporaryFolder.%s(shortName = %s) error: %d attempt: %d\n", kind.call, shortName.c_str(),
                static_cast<int>(error.GetCode()), attempt);
        if (attempt == kLastAttempt) RethrowWithBacktrace();
    } catch (...) {
        tprintf("temporaryFolder.%s(shortName = %s) non-OSError error attempt: %d\n", kind.call, shortName.c_str(),
                attempt);
        if (attempt == kLastAttempt) RethrowWithBacktrace();
    }
    return std::nullopt;
}

// Makes the item unless the one made before is still there.
void CreateTemporaryItem(std::optional<FileRef>& item, const std::string& baseName,
                         const std::array<OSType, 4>& folderTypes, const std::optional<FileRef>& besideItem,
                         ItemKind kind)
{
    if (item && FileRef::TryMake(*item)) return;
    for (int attempt = 0; attempt <= kLastAttempt; ++attempt) {
        const std::string longName = TemporaryItemLongName(baseName);
        // A folder that cannot be found or made ends the attempts at once.
        const FileRef folder =
            besideItem ? besideItem->GetParent() : FindTemporaryItemsFolder(folderTypes[attempt], true);
        try {
            item = MakeItem(folder, longName, kind.folder);
            return;
        } catch (const OSError& error) {
            const int32_t code = error.GetCode();
            tprintf("temporaryFolder.%s(%s) error: %d attempt: %d\n", kind.call, longName.c_str(),
                    static_cast<int>(code), attempt);
            if (code == kBadNameStatus || code == kParamStatus) {
                if (std::optional<FileRef> made = MakeWithShortName(folder, longName, kind, attempt)) {
                    item = std::move(made);
                    return;
                }
            } else if (attempt == kLastAttempt) {
                RethrowWithBacktrace();
            }
        } catch (...) {
            tprintf("temporaryFolder.%s(%s) non-OSError error attempt: %d\n", kind.call, longName.c_str(), attempt);
            if (attempt == kLastAttempt) RethrowWithBacktrace();
        }
    }
}

void DeleteTemporaryItem(std::optional<FileRef>& item) noexcept
{
    if (!item) return;
    try {
        DeleteObjectRecursively(&*item);
    } catch (...) {
        LogCurrentException();
    }
    item.reset();
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& baseName, int16_t volume) : mBaseName(baseName), mVolume(volume) {}

TemporaryFile::TemporaryFile(const std::string& baseName, const FileRef& replacedItem)
    : mBaseName(baseName), mVolume(kOnAppropriateDisk), mReplacedItem(replacedItem)
{
}

TemporaryFile::~TemporaryFile()
{
    DeleteTemporaryItem(mItem);
}

void TemporaryFile::Create()
{
    CreateTemporaryItem(mItem, mBaseName, kFileFolderTypes, mReplacedItem, {false, "Create"});
}

FileRef& TemporaryFile::Get()
{
    Create();
    if (!mItem) AssertionFailed("this->is_initialized()", __func__, __FILE__, __LINE__);
    return *mItem;
}

void TemporaryFile::Release()
{
    mItem.reset();
}

TemporaryFolder::TemporaryFolder(const std::string& baseName, int16_t volume) : mBaseName(baseName), mVolume(volume)
{
}

TemporaryFolder::~TemporaryFolder()
{
    DeleteTemporaryItem(mItem);
}

void TemporaryFolder::Create()
{
    CreateTemporaryItem(mItem, mBaseName, kFolderFolderTypes, std::nullopt, {true, "CreateFolder"});
}

FileRef& TemporaryFolder::Get()
{
    Create();
    if (!mItem) AssertionFailed("this->is_initialized()", __func__, __FILE__, __LINE__);
    return *mItem;
}

}  // namespace Utilities
