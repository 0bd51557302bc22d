// The private temporary folders, and the names of temporary items.
#include "system/temporary_items.h"

#include "system/file_status.h"

#include "core/base64.h"
#include "core/md5.h"
#include "platform/folders.h"
#include "platform/value.h"
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Utilities {

namespace {

namespace fs = std::filesystem;

// Makes the folder when missing (and create is set), then checks through a
// descriptor opened without following links that it is a folder of this
// user's that no one else may enter, making it so when it is only too open.
void MakePrivateFolder(const fs::path& folder, bool create)
{
    const std::string name = folder.string();
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ThrowFileError(errno, name);
    const platform::FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor) ThrowFileError(errno == ELOOP ? ENOTDIR : errno, name);
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) ThrowFileError(errno, name);
    // Someone else's folder could be watching what is put in it.
    if (status.st_uid != ::geteuid()) ThrowFileError(EACCES, name);
    if ((status.st_mode & 077) != 0 && ::fchmod(descriptor.get(), 0700) != 0) ThrowFileError(errno, name);
}

fs::path TemporaryDirectory()
{
    const char* variable = std::getenv("TMPDIR");
    if (variable != nullptr && variable[0] == '/') return variable;
    return "/tmp";
}

}  // namespace

FileRef FindTemporaryItemsFolder(OSType folderType, bool create)
{
    fs::path folder;
    switch (folderType) {
    case kTemporaryFolderType:
        folder = TemporaryDirectory() / ("ludra-" + std::to_string(::geteuid()));
        break;
    case kChewableItemsFolderType:
        try {
            folder = platform::RuntimeFolder();
        } catch (const std::system_error& error) {
            ThrowFileError(error.code().value());
        }
        break;
    case kTemporaryItemsInCacheDataFolderType:
        folder = platform::CacheFolder() / "Temporary Items";
        break;
    default: ThrowFileStatus(kFileNotFoundStatus);
    }
    MakePrivateFolder(folder, create);
    return FileRef(folder.string(), false);
}

std::string TemporaryItemLongName(const std::string& baseName)
{
    return "com.ludralabs.Ludra " + baseName + " " + platform::Uuid::CreateRandom()->text();
}

std::string TemporaryItemShortName(const std::string& longName)
{
    MD5Context context;
    MD5Init(context);
    MD5Update(context, reinterpret_cast<const unsigned char*>(longName.data()), static_cast<uint32_t>(longName.size()));
    unsigned char digest[16];
    MD5Final(digest, context);
    char text[Base64EncodedLength(sizeof digest)];
    size_t length = 0;
    Base64Encode(digest, sizeof digest, sizeof text, text, &length);
    std::string name(text, length);
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

}  // namespace Utilities
