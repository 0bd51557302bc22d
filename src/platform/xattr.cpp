#include "platform/xattr.h"

#include <sys/xattr.h>

#include <cerrno>

namespace platform {

int ReadExtendedAttribute(const std::string& path, const char* name, std::string& value)
{
    value.clear();
    // Most attributes asked for are small: one call reads them, and only a
    // larger one is measured first.
    char small[256];
    if (const ssize_t read = ::lgetxattr(path.c_str(), name, small, sizeof small); read >= 0) {
        value.assign(small, static_cast<size_t>(read));
        return 0;
    }
    if (errno != ERANGE) return errno;
    for (;;) {
        ssize_t size = ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) return errno;
        std::string bytes(static_cast<size_t>(size), '\0');
        ssize_t read = ::lgetxattr(path.c_str(), name, bytes.data(), bytes.size());
        if (read >= 0) {
            bytes.resize(static_cast<size_t>(read));
            value = std::move(bytes);
            return 0;
        }
        if (errno != ERANGE) return errno;  // it grew meanwhile: measure again
    }
}

int ExtendedAttributeSize(const std::string& path, const char* name, size_t& size)
{
    const ssize_t measured = ::lgetxattr(path.c_str(), name, nullptr, 0);
    if (measured < 0) return errno;
    size = static_cast<size_t>(measured);
    return 0;
}

int WriteExtendedAttribute(const std::string& path, const char* name, std::string_view value)
{
    if (::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) != 0) return errno;
    return 0;
}

int RemoveExtendedAttribute(const std::string& path, const char* name)
{
    if (::lremovexattr(path.c_str(), name) != 0) return errno;
    return 0;
}

bool IsAttributeUnsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace platform
