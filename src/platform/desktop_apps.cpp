/*
 * Turns GLib's desktop entries into self-contained DesktopApp values, launches them and sets
 * default handlers. Lookups by id, scheme, type or address end in the GAppInfo overload of
 * Describe, which goes through DesktopAppFromFile to load the entry's file again; the
 * GDesktopAppInfo overload then copies the fields out. The results hold no GLib objects, so they
 * outlive the lookup but can go stale, and LaunchDesktopApp therefore loads the file once more.
 * Nothing is cached here between calls: a caller that keeps results can compare two values of
 * DesktopDefaultsStamp to learn whether the defaults may have changed.
 */
#include "platform/desktop_apps.h"

#include "platform/child_spawn.h"
#include "platform/glib_holders.h"
#include "platform/mime_database.h"

#include <gio/gdesktopappinfo.h>

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kEntryGroup = "Desktop Entry";
constexpr const char* kCreatorKey = "X-Ludra-Creator";

using glib::ErrorHolder;
using glib::ObjectPtr;
using glib::TakeString;

bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    // The error overload makes a path that cannot be examined count as a different file instead of
    // throwing.
    return fs::equivalent(a, b, error);
}

// The applications folders in which ids are looked up, the user's first.
std::vector<fs::path> ApplicationFolders()
{
    // The order matters: the user's folder comes before the system's, and IdOfFile stops at the
    // first folder that contains the file.
    std::vector<fs::path> folders{fs::path(g_get_user_data_dir()) / "applications"};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir) {
        folders.push_back(fs::path(*dir) / "applications");
    }
    return folders;
}

// The id by which the desktop finds this file: its path below an
// applications folder with '/' turned into '-'; empty when that id leads
// to another file or to none. Paths are compared as written, so that an
// entry that is a link keeps the id of its own place.
std::string IdOfFile(const fs::path& file)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error).lexically_normal();
    if (error) return {};
    for (const fs::path& folder : ApplicationFolders()) {
        const fs::path base = fs::absolute(folder, error).lexically_normal();
        if (error) continue;
        // For /usr/share/applications/kde/viewer.desktop below /usr/share/applications this gives
        // kde/viewer.desktop, and the id becomes kde-viewer.desktop. A result that starts with
        // ".." lies outside the folder.
        const fs::path relative = absolute.lexically_relative(base);
        if (relative.empty() || *relative.begin() == "..") continue;
        std::string id = relative.generic_string();
        for (char& c : id) {
            if (c == '/') c = '-';
        }
        ObjectPtr<GDesktopAppInfo> found(g_desktop_app_info_new(id.c_str()));
        // Looking the id up again proves that it leads here. If the user's folder has an entry of
        // the same id, GLib finds that one first, the files differ, and the system's entry gets an
        // empty id.
        if (found && SameFile(g_desktop_app_info_get_filename(found.get()), file)) return id;
        return {};
    }
    return {};
}

std::map<std::string, std::string> EntryKeys(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    const glib::KeyFilePtr keyFile(g_key_file_new());
    // Without KEEP_TRANSLATIONS GLib would drop the translated keys of other languages, and names
    // such as "Name[de]" would be lost. A file that cannot be loaded gives an empty map.
    if (g_key_file_load_from_file(keyFile.get(), file.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr)) {
        gsize count = 0;
        const glib::StrvPtr names(g_key_file_get_keys(keyFile.get(), kEntryGroup, &count, nullptr));
        for (gsize i = 0; names && i < count; ++i) {
            const char* name = names.get()[i];
            gchar* value = g_key_file_get_string(keyFile.get(), kEntryGroup, name, nullptr);
            // When the unescaped reading fails, the raw text is taken instead, so that a badly
            // written value does not make its key vanish from the map.
            if (value == nullptr) value = g_key_file_get_value(keyFile.get(), kEntryGroup, name, nullptr);
            if (value != nullptr) keys[name] = TakeString(value);
        }
    }
    return keys;
}

// Copies everything out of info, which stays the caller's. DesktopAppFromFile calls this overload
// with a freshly loaded entry; the GAppInfo overload below does not come here directly.
std::optional<DesktopApp> Describe(GDesktopAppInfo* info)
{
    const char* filename = g_desktop_app_info_get_filename(info);
    if (filename == nullptr) return std::nullopt;
    // The desktop's index of entries may lag behind the disk.
    std::error_code error;
    if (!fs::exists(filename, error)) return std::nullopt;
    DesktopApp app;
    app.file = filename;
    app.id = IdOfFile(app.file);
    const char* name = g_app_info_get_name(G_APP_INFO(info));
    app.name = name != nullptr ? name : "";
    app.iconName = TakeString(g_desktop_app_info_get_string(info, "Icon"));
    app.creator = TakeString(g_desktop_app_info_get_string(info, kCreatorKey));
    app.keys = EntryKeys(app.file);
    return app;
}

// Accepts null, so the default-handler lookups can pass on whatever GLib gave them. The call to
// DesktopAppFromFile cannot loop back: that function passes a GDesktopAppInfo pointer and so picks
// the other overload.
std::optional<DesktopApp> Describe(GAppInfo* info)
{
    if (info == nullptr || !G_IS_DESKTOP_APP_INFO(info)) return std::nullopt;
    // Read afresh from its file, which may have changed since it was indexed.
    return DesktopAppFromFile(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
}

}  // namespace

std::optional<DesktopApp> DesktopAppFromFile(const fs::path& file)
{
    // Application entries are named so; any other file (a program, say) is
    // not read as one.
    if (file.extension() != ".desktop") return std::nullopt;
    ObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(file.c_str()));
    if (!info) return std::nullopt;
    return Describe(info.get());
}

std::optional<DesktopApp> DesktopAppWithId(const std::string& id)
{
    if (id.empty()) return std::nullopt;
    ObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new(id.c_str()));
    if (!info) return std::nullopt;
    // The cast chooses the overload that reads the entry's file again; without it the other
    // Describe would be called.
    return Describe(G_APP_INFO(info.get()));
}

std::vector<DesktopApp> AllDesktopApps()
{
    std::vector<DesktopApp> apps;
    GList* all = g_app_info_get_all();
    for (GList* link = all; link != nullptr; link = link->next) {
        // An entry whose file has gone or no longer loads is left out, so the result may be
        // shorter than GLib's list.
        if (auto app = Describe(static_cast<GAppInfo*>(link->data))) apps.push_back(std::move(*app));
    }
    // The list owns a reference to each element, so both are released here. This must come after
    // the loop, which only borrows the elements.
    g_list_free_full(all, g_object_unref);
    return apps;
}

DesktopResult DefaultDesktopAppForURI(const std::string& uri, std::optional<DesktopApp>& app)
{
    // Cleared first, so that no failure leaves an earlier answer behind. An Ok result means that
    // app holds a value; OpenURI relies on this when it dereferences it.
    app.reset();
    ObjectPtr<GFile> file(g_file_new_for_uri(uri.c_str()));
    ErrorHolder error;
    ObjectPtr<GAppInfo> handler(g_file_query_default_handler(file.get(), nullptr, &error.error));
    if (handler) {
        app = Describe(handler.get());
        return app ? DesktopResult{} : DesktopResult{DesktopStatus::NotFound, "the handler's entry is gone"};
    }
    if (error.error != nullptr && g_error_matches(error.error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) {
        return {DesktopStatus::NoSuchFile, error.message()};
    }
    // No handler for the scheme, and no type to look one up by.
    return {DesktopStatus::NotFound, error.message()};
}

std::optional<DesktopApp> DefaultDesktopAppForScheme(const std::string& scheme)
{
    ObjectPtr<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
    return Describe(handler.get());
}

std::string MimeTypeForExtension(const std::string& extension)
{
    // A slash would make the guess work on another file name: "a/b" would give "file.a/b", whose
    // last part is just "b".
    if (extension.empty() || extension.find('/') != std::string::npos) return {};
    const std::string name = "file." + extension;
    gboolean uncertain = FALSE;
    // Only the name is judged, as no data is passed: "pdf" is asked as "file.pdf", and no such
    // file need exist.
    const std::string type = TakeString(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
    // GIO's answer for a name it knows nothing about.
    if (type.empty() || g_content_type_is_unknown(type.c_str())) return {};
    return TakeString(g_content_type_get_mime_type(type.c_str()));
}

std::optional<DesktopApp> DefaultDesktopAppForType(const std::string& mimeType)
{
    if (mimeType.empty()) return std::nullopt;
    // FALSE also admits applications that take only local paths and no addresses.
    ObjectPtr<GAppInfo> handler(g_app_info_get_default_for_type(mimeType.c_str(), FALSE));
    return Describe(handler.get());
}

DesktopResult DesktopAppsForURI(const std::string& uri, std::vector<DesktopApp>& apps)
{
    apps.clear();
    std::string type;
    const std::string scheme = TakeString(g_uri_parse_scheme(uri.c_str()));
    if (scheme.empty()) return {DesktopStatus::Failed, "not an address"};
    if (scheme == "file") {
        ObjectPtr<GFile> file(g_file_new_for_uri(uri.c_str()));
        ErrorHolder error;
        // A file's content type comes from the file itself, so it must exist; the other schemes
        // need no such query.
        ObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                    G_FILE_QUERY_INFO_NONE, nullptr, &error.error));
        if (!info) return {DesktopStatus::NoSuchFile, error.message()};
        const char* contentType = g_file_info_get_content_type(info.get());
        if (contentType != nullptr) type = contentType;
    } else {
        // Handlers of schemes are registered as if the scheme were a type: "mailto:someone" is
        // looked up as x-scheme-handler/mailto.
        type = "x-scheme-handler/" + scheme;
    }
    // Ok with an empty list is a valid answer: the address was understood, but no application
    // takes it.
    if (!type.empty()) apps = DesktopAppsForType(type);
    return {};
}

std::vector<DesktopApp> DesktopAppsForType(const std::string& mimeType)
{
    std::vector<DesktopApp> apps;
    // The default handler first (GIO's list puts the recommended ones
    // first, which need not be the default), then the others.
    ObjectPtr<GAppInfo> handler(g_app_info_get_default_for_type(mimeType.c_str(), FALSE));
    if (auto app = Describe(handler.get())) apps.push_back(std::move(*app));
    GList* all = g_app_info_get_all_for_type(mimeType.c_str());
    for (GList* link = all; link != nullptr; link = link->next) {
        auto* info = static_cast<GAppInfo*>(link->data);
        // GIO's list can hold the default handler too; it was already dealt with above and must
        // not appear twice.
        if (handler && g_app_info_equal(info, handler.get())) continue;
        if (auto app = Describe(info)) apps.push_back(std::move(*app));
    }
    g_list_free_full(all, g_object_unref);
    return apps;
}

bool DesktopAppAcceptsType(const DesktopApp& app, const std::string& mimeType)
{
    const auto listed = app.keys.find("MimeType");
    if (listed == app.keys.end()) return false;
    std::set<std::string> accepted;
    std::string item;
    // The added ';' closes the last item, so "text/plain;text/html" yields both types although it
    // has no final separator. A list that does end in ';' only gives an empty item, which is
    // dropped.
    for (char c : listed->second + ";") {
        if (c == ';') {
            if (!item.empty()) accepted.insert(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // The type, then its parents and theirs, each asked once.
    std::vector<std::string> pending{mimeType};
    std::set<std::string> seen;
    while (!pending.empty()) {
        const std::string type = pending.back();
        pending.pop_back();
        // A type can be reached through several parents; skipping those already seen saves work
        // and ends the loop even if the parents form a circle.
        if (!seen.insert(type).second) continue;
        if (accepted.count(type) != 0) return true;
        for (const std::string& parent : mime::Parents(type)) pending.push_back(parent);
    }
    return false;
}

std::string DesktopDefaultsStamp()
{
    // The configuration folders come first, then the applications folders. The fixed order of
    // folders and names keeps the stamp equal while the files stay the same.
    std::vector<fs::path> folders{fs::path(g_get_user_config_dir())};
    for (const gchar* const* dir = g_get_system_config_dirs(); *dir != nullptr; ++dir) folders.emplace_back(*dir);
    for (const fs::path& applications : ApplicationFolders()) folders.push_back(applications);
    std::vector<std::string> names{"mimeapps.list"};
    if (const char* desktops = g_getenv("XDG_CURRENT_DESKTOP")) {
        std::string list = desktops;
        for (size_t start = 0; start <= list.size();) {
            // Without a further ':' find gives npos, which min cuts to the text's length; start
            // then passes the end and the loop stops. "ubuntu:GNOME" adds ubuntu-mimeapps.list and
            // gnome-mimeapps.list.
            const size_t end = std::min(list.find(':', start), list.size());
            std::string desktop = list.substr(start, end - start);
            for (char& c : desktop) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (!desktop.empty()) names.push_back(desktop + "-mimeapps.list");
            start = end + 1;
        }
    }
    std::string stamp;
    for (const fs::path& folder : folders) {
        for (const std::string& name : names) {
            const fs::path list = folder / name;
            std::error_code error;
            const auto written = fs::last_write_time(list, error);
            // A missing list adds no line, so its later creation or removal changes the stamp.
            if (error) continue;
            // The size also shows a rewrite that leaves the time unchanged but alters the length.
            const auto size = fs::file_size(list, error);
            stamp += list.string() + '\t' + std::to_string(written.time_since_epoch().count()) + '\t' +
                     std::to_string(error ? 0 : size) + '\n';
        }
    }
    return stamp;
}

DesktopResult SetDefaultDesktopAppForScheme(const std::string& scheme, const std::string& id)
{
    // The id is resolved before anything is written, so an unknown id leaves the defaults as they
    // are.
    ObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new(id.c_str()));
    if (!info) return {DesktopStatus::NotFound, "no application has the id " + id};
    const std::string type = "x-scheme-handler/" + scheme;
    ErrorHolder error;
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), type.c_str(), &error.error)) {
        return {DesktopStatus::Failed, error.message()};
    }
    return {};
}

namespace {

// Runs in the child between fork and exec (see child_spawn.h).
void ResetSignalsInLaunchedChild(gpointer /*unused*/)
{
    // GLib's setup function takes a data pointer, which is not needed here. Anything added must be
    // async-signal-safe, since the child may have been forked from a program with several threads.
    ResetSignalsInChild();
}

}  // namespace

DesktopResult LaunchDesktopApp(const DesktopApp& app, const std::vector<std::string>& uris)
{
    // Loaded by file and not by id, so an entry with an empty id can be launched too.
    ObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(app.file.c_str()));
    if (!info) return {DesktopStatus::NotFound, "the application's entry is gone: " + app.file.string()};
    GList* list = nullptr;
    // Prepending in reverse keeps the caller's order: for {a, b}, b goes in first and a is then
    // put before it.
    for (auto it = uris.rbegin(); it != uris.rend(); ++it) {
        list = g_list_prepend(list, const_cast<char*>(it->c_str()));
    }
    // The entry's command line is split into arguments by the desktop's
    // rules and each address is put in as one argument of its own; the
    // program is started directly, never through a shell.
    ErrorHolder error;
    const gboolean launched =
        g_desktop_app_info_launch_uris_as_manager(info.get(), list, nullptr, G_SPAWN_SEARCH_PATH,
                                                  ResetSignalsInLaunchedChild, nullptr, nullptr, nullptr, &error.error);
    // Frees only the links: the texts belong to uris, which outlives the launch call.
    g_list_free(list);
    if (!launched) return {DesktopStatus::Failed, error.message()};
    return {};
}

DesktopResult OpenURI(const std::string& uri)
{
    std::optional<DesktopApp> app;
    DesktopResult result = DefaultDesktopAppForURI(uri, app);
    if (!result.ok()) return result;
    return LaunchDesktopApp(*app, {uri});
}

}  // namespace platform
