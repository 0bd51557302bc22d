/*
 * Answers questions about MIME types from two sources: the shared database files, read once into
 * memory, and GIO, which is asked on each call for descriptions and icons. The first query for
 * registration, parents or extensions builds the in-memory database, and later ones share it
 * unchanged. Lists are merged across folders without duplicates, so the order in which folders are
 * read decides the order of the results.
 */
#include "platform/mime_database.h"

#include "platform/glib_holders.h"

#include <gio/gio.h>

#include <fstream>
#include <map>
#include <set>

namespace platform::mime {

namespace {

using glib::ObjectPtr;
using glib::TakeString;

// The folders that hold a "mime" database, most important first (the
// user's own folder overrides the system's).
std::vector<std::string> DatabaseFolders()
{
    // The order matters to the readers: entries from all folders are merged, and those of the
    // user's folder come first in each list.
    std::vector<std::string> folders;
    folders.push_back(std::string(g_get_user_data_dir()) + "/mime");
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir) {
        folders.push_back(std::string(*dir) + "/mime");
    }
    return folders;
}

struct Database {
    std::set<std::string> registered;
    std::map<std::string, std::vector<std::string>> parents;
    std::map<std::string, std::vector<std::string>> extensions;
};

// Keeps the first position of an item that is met again, which preserves the folders' precedence.
void AddUnique(std::vector<std::string>& list, const std::string& item)
{
    for (const std::string& present : list) {
        if (present == item) return;
    }
    list.push_back(item);
}

// "child parent" lines.
void ReadSubclasses(const std::string& file, Database& database)
{
    // A file that is absent leaves the stream failed, so the loop does not run and the folder adds
    // nothing.
    std::ifstream in(file);
    std::string child, parent;
    while (in >> child >> parent) {
        AddUnique(database.parents[child], parent);
    }
}

// "weight:type:glob[:flags]" lines; only "*.ext" globs name an extension.
void ReadGlobs(const std::string& file, Database& database)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t first = line.find(':');
        // For "50:text/x-csrc:*.c:cs" the colons are found at 2 and 14, the type is "text/x-csrc",
        // the glob is cut to "*.c" and the extension is "c". Without a first colon the second
        // search is skipped and the line is ignored.
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string type = line.substr(first + 1, second - first - 1);
        std::string glob = line.substr(second + 1);
        glob = glob.substr(0, glob.find(':'));
        if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0) continue;
        const std::string extension = glob.substr(2);
        // "*.tar.gz" gives "tar.gz", but a further wildcard, as in "*.[ch]", would not be a
        // literal extension.
        if (extension.find_first_of("*?[") != std::string::npos) continue;
        AddUnique(database.extensions[type], extension);
    }
}

const Database& TheDatabase()
{
    // A function-local static is initialised once, even when several threads arrive together.
    // Changes made to the files afterwards are not seen while the program runs.
    static const Database database = [] {
        Database made;
        GList* types = g_content_types_get_registered();
        for (GList* item = types; item != nullptr; item = item->next) {
            made.registered.insert(static_cast<const char*>(item->data));
        }
        g_list_free_full(types, g_free);
        for (const std::string& folder : DatabaseFolders()) {
            ReadSubclasses(folder + "/subclasses", made);
            ReadGlobs(folder + "/globs2", made);
        }
        return made;
    }();
    return database;
}

}  // namespace

bool IsRegistered(const std::string& mimeType)
{
    return TheDatabase().registered.count(mimeType) != 0;
}

// Parents listed in the database win; otherwise defaults apply, so an unlisted "text/x-foo" gets
// "text/plain" and an unlisted "image/x-foo" gets "application/octet-stream". The two root types
// are tested before the "text/" prefix, or "text/plain" would become its own parent and a walk up
// the ancestors would not end.
std::vector<std::string> Parents(const std::string& mimeType)
{
    const auto& parents = TheDatabase().parents;
    if (const auto found = parents.find(mimeType); found != parents.end()) return found->second;
    if (mimeType == "text/plain" || mimeType == "application/octet-stream") return {};
    if (mimeType.rfind("text/", 0) == 0) return {"text/plain"};
    if (mimeType.rfind("inode/", 0) == 0) return {};
    return {"application/octet-stream"};
}

std::vector<std::string> Extensions(const std::string& mimeType)
{
    const auto& extensions = TheDatabase().extensions;
    const auto found = extensions.find(mimeType);
    return found == extensions.end() ? std::vector<std::string>{} : found->second;
}

MimeTypeLook Look(const std::string& mimeType)
{
    MimeTypeLook look;
    look.mimeType = mimeType;
    look.description = TakeString(g_content_type_get_description(mimeType.c_str()));
    ObjectPtr<GIcon> icon(g_content_type_get_icon(mimeType.c_str()));
    if (icon && G_IS_THEMED_ICON(icon.get())) {
        for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon.get())); *name != nullptr;
             ++name) {
            // The symbolic variants are monochrome glyphs for menus, not file icons.
            const std::string text = *name;
            // "-symbolic" has 9 characters; the length test comes first because size() - 9 would
            // wrap around for shorter names and make compare throw.
            if (text.size() < 9 || text.compare(text.size() - 9, 9, "-symbolic") != 0) look.iconNames.push_back(text);
        }
    }
    const std::string generic = TakeString(g_content_type_get_generic_icon_name(mimeType.c_str()));
    // Added last, as the least specific choice, and only if the themed icon has not already listed
    // it.
    if (!generic.empty()) AddUnique(look.iconNames, generic);
    return look;
}

}  // namespace platform::mime
