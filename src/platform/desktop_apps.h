// Applications as the desktop knows them: desktop entries (the .desktop
// files in the applications folders of the XDG data folders), each named by
// its desktop-file id, and the default handlers of address schemes
// ("x-scheme-handler/<scheme>") and file types kept in mimeapps.list.
//
// Launching hands the application its files and addresses as separate
// arguments: no shell ever reads a file name or an address. Use: find an
// entry (DesktopAppWithId, DesktopAppFromFile, AllDesktopApps, the default
// handlers), then LaunchDesktopApp or OpenURI.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DesktopApp {
    // The desktop-file id ("ludra.desktop"); empty when looking the id up
    // does not lead to this file (an entry outside the applications folders,
    // or one that another entry of the same id hides).
    std::string id;
    std::filesystem::path file;
    std::string name;      // Name=, in the user's language
    std::string iconName;  // Icon=: a theme icon's name or an image's path
    std::string creator;   // X-Ludra-Creator=: a four-character creator code, or empty
    // Every key of the [Desktop Entry] group ("Name[de]" included), unescaped.
    std::map<std::string, std::string> keys;
};

enum class DesktopStatus {
    Ok,
    NotFound,    // no application fits
    NoSuchFile,  // the file an address names does not exist
    Failed,
};

struct DesktopResult {
    DesktopStatus status = DesktopStatus::Ok;
    std::string message;

    bool ok() const { return status == DesktopStatus::Ok; }
};

// The entry in the file, read afresh; nothing when the file is missing, its
// name does not end in ".desktop", or it is not an application entry the
// desktop would offer (not Type=Application, Hidden=true, or an Exec= or
// TryExec= program that is not installed).
std::optional<DesktopApp> DesktopAppFromFile(const std::filesystem::path& file);
std::optional<DesktopApp> DesktopAppWithId(const std::string& id);
// Every application entry the desktop knows (NoDisplay=true ones included),
// in the order of the data folders.
std::vector<DesktopApp> AllDesktopApps();

// The application that opens the address: the default handler of its
// scheme, or for a file: address the default application of the file's type.
DesktopResult DefaultDesktopAppForURI(const std::string& uri, std::optional<DesktopApp>& app);
std::optional<DesktopApp> DefaultDesktopAppForScheme(const std::string& scheme);
// The MIME type the desktop gives names with the extension (no dot);
// empty when it knows none.
std::string MimeTypeForExtension(const std::string& extension);
// The default application for files of the MIME type.
std::optional<DesktopApp> DefaultDesktopAppForType(const std::string& mimeType);
// Every application that opens the address (of its scheme, or for a file:
// address of the file's type), the default one first. NoSuchFile for a
// file: address of a missing file; Failed for a text with no scheme.
DesktopResult DesktopAppsForURI(const std::string& uri, std::vector<DesktopApp>& apps);
// Every application for files of the MIME type, the default one first.
std::vector<DesktopApp> DesktopAppsForType(const std::string& mimeType);
// The entry's MimeType= list holds the MIME type or one of its parents (and
// theirs, in the MIME database): the application takes such files.
bool DesktopAppAcceptsType(const DesktopApp& app, const std::string& mimeType);
// Changes whenever a list of default applications (mimeapps.list in the
// configuration and applications folders) is written, added or removed:
// what the defaults were read from, to compare with a later stamp.
std::string DesktopDefaultsStamp();
// Writes the user's mimeapps.list.
DesktopResult SetDefaultDesktopAppForScheme(const std::string& scheme, const std::string& id);

// Starts the application with the addresses (file: addresses reach an
// application that takes file names as their paths).
DesktopResult LaunchDesktopApp(const DesktopApp& app, const std::vector<std::string>& uris);
// The address in its default application; NotFound when none handles it.
DesktopResult OpenURI(const std::string& uri);

}  // namespace platform
