// Creating local files and folders, and the replacement of an existing file
// by a newly written one.
#include "system/local_files.h"

#include "system/file_ref_internal.h"
#include "system/local_files_status.h"
#include "system/replacement_journal.h"
#include "system/transfer_names.h"

#include "core/text_conversion.h"
#include "platform/value.h"
#include "platform/file_descriptor.h"

#include <boost/lexical_cast.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

using Utilities::FileRef;
using Utilities::StatusFromCurrentFileException;
using Utilities::StatusFromErrno;

namespace {

constexpr OSErr kParamErr = -50;
constexpr OSErr kBadNameErr = -37;
constexpr OSErr kDuplicateNameErr = -48;
constexpr OSErr kFolderBusyErr = -47;
constexpr OSErr kNotUTF8Err = -8757;
constexpr OSErr kMemFullErr = -108;
// Names are taken between our look and our creation only by a race with
// another program; give up rather than loop for ever.
constexpr int kMaximumNameAttempts = 1000;
// Each transfer window writes one file at a time; more pending replacements
// than windows means callers that never finish or abandon theirs.
constexpr size_t kMaximumPendingReplacements = 256;

// A file made with replace, and the name of the file it is to replace in
// the same folder.
struct PendingReplacement {
    FileRef file;
    std::string replacedName;
};

std::vector<PendingReplacement>& PendingReplacements()
{
    static std::vector<PendingReplacement> pending;
    return pending;
}

// The list on disk follows the one in memory, for the next start-up.
void SaveReplacementJournal()
{
    std::vector<std::string> paths;
    for (const PendingReplacement& entry : PendingReplacements()) {
        try {
            paths.push_back(entry.file.GetPath());
        } catch (...) {
            // A file that has no path any more has nothing to tidy up.
        }
    }
    Utilities::detail::WriteReplacementJournal(paths);
}

// Makes room for one more: entries whose file has gone are dropped; false
// when the list is still full.
bool RoomForReplacement()
{
    auto& pending = PendingReplacements();
    if (pending.size() < kMaximumPendingReplacements) return true;
    std::erase_if(pending, [](const PendingReplacement& entry) {
        try {
            Utilities::detail::ItemStatus status;
            return Utilities::detail::ReadItemStatus(entry.file.GetPath(), status) != 0;
        } catch (...) {
            return true;
        }
    });
    return pending.size() < kMaximumPendingReplacements;
}

std::vector<PendingReplacement>::iterator FindReplacement(const FileRef& file)
{
    auto& pending = PendingReplacements();
    for (auto entry = pending.begin(); entry != pending.end(); ++entry) {
        if (Utilities::SameFSRef(entry->file, file)) return entry;
    }
    return pending.end();
}

OSErr CheckNewItemName(const char* name)
{
    if (name == nullptr) return kParamErr;
    if (!Utilities::IsValidUTF8(name, std::strlen(name))) return kNotUTF8Err;
    try {
        Utilities::CheckItemName(name);
    } catch (const boost::bad_lexical_cast&) {
        return kBadNameErr;  // longer than a Linux name
    } catch (...) {
        return StatusFromCurrentFileException();
    }
    return 0;
}

// Makes the item at the path, never through a link and never over an
// existing item: 0, or an errno value (EEXIST when the name is taken).
int MakeItem(const std::string& path, bool folder)
{
    if (folder) return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
    const platform::FileDescriptor made(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666));
    return made ? 0 : errno;
}

// The next free name for the one that is taken, through the rules that
// every new local item follows.
OSErr NextFreeName(const FileRef& folder, std::string& name)
{
    HFSUniStr255 record{};
    try {
        stringToHFSUniStr255(record, name);
    } catch (...) {
        return kBadNameErr;
    }
    if (OSErr status = uniquifyName(folder, record); status != 0) return status;
    try {
        name = Utilities::UniCharsToString(record.unicode, record.length, Utilities::encodingUTF8);
    } catch (...) {
        return StatusFromCurrentFileException();
    }
    return 0;
}

// Removes the item in the way of a replacing item: a folder only when it is
// empty, a file or link always.
OSErr RemoveItemInTheWay(const std::string& path)
{
    Utilities::detail::ItemStatus status;
    if (int error = Utilities::detail::ReadItemStatus(path, status); error != 0) return StatusFromErrno(error);
    const int result = status.IsFolder() ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    if (result == 0) return 0;
    return errno == ENOTEMPTY || errno == EEXIST ? kFolderBusyErr : StatusFromErrno(errno);
}

bool IsFolderAt(const std::string& path)
{
    Utilities::detail::ItemStatus status;
    return Utilities::detail::ReadItemStatus(path, status) == 0 && status.IsFolder();
}

// A new file with a hidden name of its own in the folder: 0 and its path.
OSErr MakeReplacingFile(const std::string& folderPath, std::string& path)
{
    for (int attempt = 0; attempt < kMaximumNameAttempts; ++attempt) {
        std::string name;
        try {
            name = Utilities::detail::kReplacingFilePrefix + platform::Uuid::CreateRandom()->text().substr(0, 8);
        } catch (...) {
            return StatusFromCurrentFileException();
        }
        path = Utilities::detail::JoinItemPath(folderPath, name);
        const int error = MakeItem(path, false);
        if (error == 0) return 0;
        if (error != EEXIST) return StatusFromErrno(error);
    }
    return kDuplicateNameErr;
}

OSErr SetTypeAndCreator(const FileRef& file, OSType creator, OSType fileType)
{
    try {
        FileRef typed = file;
        typed.SetCreatorAndType(creator, fileType);
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

// The steps that createFileWithTypeCreator and createFolder share: a new
// item under the name, or under a free one, or (with replace) in the place
// of the item in the way. replacing: set when a new file was made beside a
// file that it is to replace.
OSErr CreateItem(const FileRef& parent, const char* givenName, bool folder, bool replace,
                 std::optional<FileRef>& made, bool& replacing)
{
    replacing = false;
    if (OSErr status = CheckNewItemName(givenName); status != 0) return status;
    std::string folderPath;
    try {
        folderPath = parent.GetPath();
    } catch (...) {
        return StatusFromCurrentFileException();
    }
    std::string name = givenName;
    for (int attempt = 0; attempt < kMaximumNameAttempts; ++attempt) {
        std::string path = Utilities::detail::JoinItemPath(folderPath, name);
        int error = MakeItem(path, folder);
        if (error == EEXIST && replace) {
            if (folder || IsFolderAt(path)) {
                // Nothing is lost by removing an empty folder (or, for a new
                // folder, the file that the caller asked to replace).
                if (OSErr status = RemoveItemInTheWay(path); status != 0) return status;
                continue;
            }
            if (!RoomForReplacement()) return kMemFullErr;
            if (OSErr status = MakeReplacingFile(folderPath, path); status != 0) return status;
            replacing = true;
            error = 0;
        } else if (error == EEXIST) {
            if (OSErr status = NextFreeName(parent, name); status != 0) return status;
            continue;
        }
        if (error != 0) return StatusFromErrno(error);
        try {
            made = FileRef(path, false);
        } catch (...) {
            return StatusFromCurrentFileException();
        }
        if (replacing) {
            PendingReplacements().push_back({*made, name});
            SaveReplacementJournal();
        }
        return 0;
    }
    return kDuplicateNameErr;
}

}  // namespace

OSErr createFileWithTypeCreator(const FileRef& parent, const char* name, OSType creator, OSType fileType,
                                bool replace, std::optional<FileRef>& file)
{
    std::optional<FileRef> made;
    bool replacing = false;
    if (OSErr status = CreateItem(parent, name, false, replace, made, replacing); status != 0) return status;
    const OSErr status = SetTypeAndCreator(*made, creator, fileType);
    if (status != 0 && replacing) {
        // A half-made replacement is not left lying beside the file it was for.
        abandonReplacingFile(*made);
        return status;
    }
    file = made;
    return status;
}

OSErr finishReplacingFile(FileRef& file)
{
    const auto entry = FindReplacement(file);
    if (entry == PendingReplacements().end()) return 0;
    try {
        const std::string replacedPath =
            Utilities::detail::JoinItemPath(file.GetParent().GetPath(), entry->replacedName);
        Utilities::detail::ItemStatus status;
        if (Utilities::detail::ReadItemStatus(replacedPath, status) == 0) {
            FileRef replaced(replacedPath, false);
            replaced.ReplaceWith(file);
        } else {
            file.Rename(entry->replacedName);  // the old file went meanwhile
        }
    } catch (...) {
        return StatusFromCurrentFileException();
    }
    PendingReplacements().erase(entry);
    SaveReplacementJournal();
    return 0;
}

OSErr abandonReplacingFile(const FileRef& file)
{
    const auto entry = FindReplacement(file);
    if (entry == PendingReplacements().end()) return 0;
    OSErr status = 0;
    try {
        if (::unlink(file.GetPath().c_str()) != 0) status = StatusFromErrno(errno);
    } catch (...) {
        status = StatusFromCurrentFileException();
    }
    PendingReplacements().erase(entry);
    SaveReplacementJournal();
    return status;
}

OSErr createFolder(const FileRef& parent, const char* name, std::optional<FileRef>& folder, bool replace)
{
    std::optional<FileRef> made;
    bool replacing = false;
    if (OSErr status = CreateItem(parent, name, true, replace, made, replacing); status != 0) return status;
    folder = made;
    touchItem(*made);  // only so that file managers notice; its result does not matter
    return 0;
}

OSErr touchItem(const FileRef& item)
{
    try {
        const std::string path = item.GetPath();
        struct timespec times[2] = {};
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_nsec = UTIME_NOW;
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return StatusFromErrno(errno);
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

OSErr touchParentFolder(const FileRef& item)
{
    try {
        return touchItem(item.GetParent());
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}
