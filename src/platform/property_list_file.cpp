// Property-list files: whole-file reading and atomic replacement.
#include "platform/property_list.h"

#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// errno lasts only until another call changes it, so this is evaluated as an argument of
// FileFailure, before that function builds its strings and before the descriptor closes.
std::error_code LastError()
{
    return {errno, std::system_category()};
}

PropertyListResult FileFailure(const fs::path& path, std::error_code code)
{
    PropertyListResult result;
    result.code = code;
    result.error = "cannot read " + path.string() + ": " + code.message();
    return result;
}

}  // namespace

PropertyListResult ReadPropertyListFile(const fs::path& path)
{
    // O_NONBLOCK: opening a FIFO must not hang; regular files ignore it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return FileFailure(path, LastError());
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return FileFailure(path, LastError());
    if (S_ISDIR(status.st_mode)) return FileFailure(path, std::make_error_code(std::errc::is_a_directory));
    // The checks use the open descriptor, so they describe the same file that is read below even
    // if the path is replaced meanwhile. FIFOs and devices end here with invalid_argument.
    if (!S_ISREG(status.st_mode)) return FileFailure(path, std::make_error_code(std::errc::invalid_argument));

    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return FileFailure(path, LastError());
        }
        if (count == 0) break;
        // Bytes are counted as they arrive, not taken from st_size, so a file that grows during
        // the read still meets the limit. The test comes before the append: 4294967295 bytes pass,
        // one more fails.
        if (bytes.size() + static_cast<size_t>(count) > std::numeric_limits<uint32_t>::max()) {
            return FileFailure(path, std::make_error_code(std::errc::file_too_large));
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
    PropertyListResult result = ReadPropertyList(bytes);
    if (!result) result.error = path.string() + ": " + result.error;
    return result;
}

std::error_code WritePropertyListFile(const fs::path& path, const Object& value, PropertyListFormat format)
{
    // Serialising comes first, so a value that cannot be written in this format returns before the
    // links are resolved or the target is touched.
    auto bytes = WritePropertyList(value, format);
    if (!bytes) return std::make_error_code(std::errc::invalid_argument);
    // A file kept as a link (dotfiles in a repository) stays one: the new
    // contents replace the file the link names, beside it.
    fs::path target;
    if (auto error = ResolveLinks(path, target)) return error;
    return ReplaceFileAtomically(target, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace platform
