// The items of a folder: looking a name up, creating a file or folder, and
// finding a name that no item has yet.
#include "system/file_ref.h"

#include "system/file_ref_internal.h"
#include "system/file_status.h"
#include "system/name_extensions.h"
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/lexical_cast.hpp>

#include <cerrno>

namespace Utilities {

void CheckItemName(const std::string& name)
{
    // A name names one item of one folder: anything that a path would read
    // as a separator or as the folder itself or its parent is refused, so
    // that no name coming from a server or a user can reach outside the
    // folder. ':' is an ordinary character on Linux.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        ThrowFileStatus(kBadNameStatus);
    }
    (void)boost::lexical_cast<HFSUniStr255>(name);  // the length limits of a name
}

std::optional<FileRef> FileRef::TryGetChild(const std::string& name, bool resolveAlias) const
{
    const std::string path = ChildPath(name);
    detail::ItemStatus status;
    if (detail::ReadItemStatus(path, status) != 0) return std::nullopt;
    FileRef child(path, status.identity);
    if (resolveAlias) child.ResolveAliasFile();
    return child;
}

FileRef FileRef::Create(const std::string& name) const
{
    return CreateChild(name, false);
}

FileRef FileRef::CreateFolder(const std::string& name) const
{
    return CreateChild(name, true);
}

FileRef FileRef::CreateChild(const std::string& name, bool folder) const
{
    const std::string path = ChildPath(name);
    Locate();
    int result;
    if (folder) {
        result = ::mkdir(path.c_str(), 0777);
    } else {
        // O_EXCL never follows a link that has the name, so a planted link
        // cannot make this create a file somewhere else.
        result = platform::FileDescriptor(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666)) ? 0 : -1;
    }
    if (result == 0) {
        detail::ItemStatus status;
        if (int error = detail::ReadItemStatus(path, status); error != 0) ThrowFileError(error, path);
        return FileRef(path, status.identity);
    }
    if (errno != EEXIST) ThrowFileError(errno, path);
    // Callers go on to use the result as what they asked for: an item of
    // the other kind (or a link whose target is missing) is no answer.
    FileRef existing(*this, name, true);
    const detail::ItemStatus status = existing.Locate();
    if (folder ? status.IsFolder() : status.IsRegularFile()) return existing;
    ThrowFileStatus(kDuplicateNameStatus);
}

std::string FileRef::GetUniqueChildName(const std::string& name) const
{
    if (!TryGetChild(name)) return name;
    const std::string extension = GetNameExtension(name);
    const std::string stem = RemoveNameExtension(name);
    for (unsigned long long n = 1;; ++n) {
        std::string candidate = stem + " " + std::to_string(n);
        if (!extension.empty()) candidate = AddNameExtension(candidate, extension);
        if (!TryGetChild(candidate)) return candidate;
    }
}

}  // namespace Utilities
