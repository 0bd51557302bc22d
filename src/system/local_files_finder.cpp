// Comments, the file managers, the Trash and the disk.
#include "system/local_files.h"

#include "system/local_files_status.h"
#include "system/trash.h"
#include "platform/xattr.h"

#include "core/text_conversion.h"
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using Utilities::FileRef;
using Utilities::StatusFromCurrentFileException;
using Utilities::StatusFromErrno;

namespace {

// The longest run of whole UTF-8 characters within limit bytes; bytes that
// are not UTF-8 are cut one by one.
size_t CutAtCharacter(const std::string& text, size_t limit)
{
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// Flushes what the descriptor's file holds to the disk; 0 or an errno value.
int SyncPath(const std::string& path, int extraFlags)
{
    const platform::FileDescriptor descriptor(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | extraFlags));
    if (!descriptor) return errno;
    return ::fsync(descriptor.get()) == 0 ? 0 : errno;
}

}  // namespace

OSErr setFinderComment(const FileRef& item, const char* comment)
{
    try {
        const std::string path = item.GetPath();
        const std::string text = comment != nullptr ? comment : "";
        int error = text.empty() ? platform::RemoveExtendedAttribute(path, kCommentAttribute)
                                 : platform::WriteExtendedAttribute(path, kCommentAttribute, text);
        if (text.empty() && error == ENODATA) error = 0;
        return error == 0 ? 0 : StatusFromErrno(error);
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

OSErr getFinderComment(const FileRef& item, char* buffer)
{
    buffer[0] = '\0';
    try {
        std::string comment;
        const int error = platform::ReadExtendedAttribute(item.GetPath(), kCommentAttribute, comment);
        // No comment, or a file system (or a link) that keeps none: no comment.
        if (error == ENODATA || error == EPERM || platform::IsAttributeUnsupported(error)) return 0;
        if (error != 0) return StatusFromErrno(error);
        const size_t length = CutAtCharacter(comment, kFinderCommentBufferSize - 1);
        std::memcpy(buffer, comment.data(), length);
        buffer[length] = '\0';
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

OSErr forceFinderUpdate(const FileRef&)
{
    return 0;
}

OSErr moveToTrash(const FileRef& item)
{
    try {
        Utilities::MoveItemToTrash(item.GetPath());
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

OSErr flushVolumeOf(const FileRef& item)
{
    try {
        const std::string path = item.GetPath();
        const bool folder = item.GetCatalogInfo().isFolder;
        // A link or a special file has no data of its own to flush; its
        // folder entry still does.
        if (int error = SyncPath(path, folder ? O_DIRECTORY : 0); error != 0 && error != ELOOP && error != ENXIO) {
            return StatusFromErrno(error);
        }
        if (path != "/") {
            if (int error = SyncPath(item.GetParent().GetPath(), O_DIRECTORY); error != 0) {
                return StatusFromErrno(error);
            }
        }
        return 0;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}
