// The XDG folders and the private run-time folder.
#include "platform/folders.h"
#include "platform/file_descriptor.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kProgramFolder = "ludra";

// An environment variable that holds an absolute path.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

fs::path HomeFolder()
{
    if (auto home = AbsoluteFromEnvironment("HOME")) return *home;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir);
    }
    return fs::path("/");
}

// Makes the folder and any missing parents, each with mode 0700. Failures
// are left for the caller's file operations to report.
void MakePrivateFolders(const fs::path& folder)
{
    fs::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

fs::path ProgramFolderIn(const char* variable, const char* fallbackUnderHome)
{
    fs::path base = AbsoluteFromEnvironment(variable).value_or(HomeFolder() / fallbackUnderHome);
    fs::path folder = base / kProgramFolder;
    MakePrivateFolders(folder);
    return folder;
}

[[noreturn]] void RefuseRuntimeFolder(const fs::path& folder, int error, const char* why)
{
    throw std::system_error(error, std::system_category(), "run-time folder " + folder.string() + " " + why);
}

}  // namespace

fs::path ConfigFolder()
{
    return ProgramFolderIn("XDG_CONFIG_HOME", ".config");
}

fs::path DataFolder()
{
    return ProgramFolderIn("XDG_DATA_HOME", ".local/share");
}

fs::path StateFolder()
{
    return ProgramFolderIn("XDG_STATE_HOME", ".local/state");
}

fs::path CacheFolder()
{
    return ProgramFolderIn("XDG_CACHE_HOME", ".cache");
}

fs::path LogsFolder()
{
    fs::path folder = StateFolder() / "Logs";
    MakePrivateFolders(folder);
    return folder;
}

fs::path RuntimeFolder()
{
    fs::path folder;
    struct stat base {};
    auto runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
    if (runtime && ::stat(runtime->c_str(), &base) == 0 && S_ISDIR(base.st_mode)) {
        folder = *runtime / kProgramFolder;
    } else {
        // Not "ludra-<uid>", which is the temporary items' folder when the
        // temporary folder is /tmp: what lives here (locks, sockets) would
        // otherwise sit among temporary items.
        folder = fs::path("/tmp") / (std::string(kProgramFolder) + "-run-" + std::to_string(::geteuid()));
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RefuseRuntimeFolder(folder, errno, "cannot be made");

    // Checked through a descriptor opened without following links, so that
    // what is checked is what is used.
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) RefuseRuntimeFolder(folder, errno, "is not a folder");
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) RefuseRuntimeFolder(folder, errno, "cannot be examined");
    if (status.st_uid != ::geteuid()) RefuseRuntimeFolder(folder, EPERM, "belongs to another user");
    if ((status.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) {
        RefuseRuntimeFolder(folder, errno, "cannot be made private");
    }
    return folder;
}

}  // namespace platform
