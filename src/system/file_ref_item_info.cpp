// What the desktop says about an item: its kind flags, Finder codes and
// extension, and the application that opens it.
#include "system/file_ref.h"
#include "system/file_ref_internal.h"

#include "platform/desktop_apps.h"

#include <unistd.h>

namespace Utilities {

namespace {

// A file that DesktopAppFromFile accepts counts without execute permission; other regular files
// need it. The regular-file test has to come first, since access also succeeds for a folder that
// may be searched and follows a link to its target.
bool IsApplicationFile(const std::string& path, const detail::ItemStatus& status)
{
    if (!status.IsRegularFile()) return false;
    if (platform::DesktopAppFromFile(path)) return true;
    return ::access(path.c_str(), X_OK) == 0;
}

// A mount point: its device differs from its folder's, or it is the root.
bool IsVolume(const std::string& path, const detail::ItemStatus& status)
{
    if (!status.IsFolder()) return false;
    const std::string folder = detail::FolderOfItemPath(path);
    // The root has no folder above it to compare devices with, so it is answered here.
    if (folder == path) return true;
    detail::ItemStatus parent;
    return detail::ReadItemStatus(folder, parent) == 0 && parent.identity.device != status.identity.device;
}

std::optional<std::string> ExtensionOf(const std::string& name)
{
    // The last dot decides: "a.tar.gz" gives "gz", while ".profile" (dot at 0) and "name."
    // (nothing after the dot) have no extension.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    return name.substr(dot + 1);
}

}  // namespace

ItemInfo FileRef::GetItemInfo(uint32_t requestMask) const
{
    const detail::ItemStatus status = Locate();
    const std::string name = GetName();
    ItemInfo info;
    if ((requestMask & (kLSRequestBasicFlagsOnly | kLSRequestAppTypeFlags | kLSRequestAllFlags)) != 0) {
        if (status.IsRegularFile()) info.flags |= kLSItemInfoIsPlainFile;
        if (status.IsFolder()) info.flags |= kLSItemInfoIsContainer;
        if (status.IsLink()) info.flags |= kLSItemInfoIsSymlink | kLSItemInfoIsAliasFile;
        if (IsApplicationFile(mPath, status)) info.flags |= kLSItemInfoIsApplication;
        const FinderInfoBytes finderInfo = ReadFinderInfo();
        // Bytes 8 and 9 join high byte first: 0x12 and 0x34 make 0x1234.
        const uint16_t finderFlags = uint16_t(finderInfo[8] << 8 | finderInfo[9]);
        if ((!name.empty() && name[0] == '.') || (finderFlags & kIsInvisible) != 0) {
            info.flags |= kLSItemInfoIsInvisible;
        }
        if (IsVolume(mPath, status)) info.flags |= kLSItemInfoIsVolume;
    }
    // A folder keeps the default codes even when they are asked for. Each getter reads the
    // attribute anew.
    if ((requestMask & kLSRequestTypeCreator) != 0 && !status.IsFolder()) {
        info.fileType = GetType();
        info.creator = GetCreator();
    }
    if ((requestMask & kLSRequestExtension) != 0) info.extension = ExtensionOf(name);
    return info;
}

std::optional<FileRef> FileRef::GetApplication(uint32_t /*roles*/) const
{
    Locate();
    std::optional<platform::DesktopApp> app;
    // The outcome is judged by app alone: left empty, it means that no application was found.
    platform::DefaultDesktopAppForURI(GetURLString(), app);
    if (!app) return std::nullopt;
    FileRef application(app->file.string(), true);
    return application;
}

}  // namespace Utilities
