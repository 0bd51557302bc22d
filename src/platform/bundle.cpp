/*
 * Finds localized texts and resource files by walking one ordered list of folders. The
 * environment's languages and the development region from Info.plist make up the list, which ends
 * with the resource folder itself. Nothing is read when a Bundle is constructed: State loads
 * Info.plist, the language order and each strings table on first need and then keeps them. The
 * free functions at the end work out the languages and the resource and helper locations.
 */
#include "platform/bundle.h"

#include "platform/property_list.h"
#include "platform/system_log.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kDefaultTable = "Localizable";
constexpr const char* kFallbackDevelopmentRegion = "en";

void LogBundleProblem(const std::string& message)
{
    SystemLog(kLogSubsystem, "bundle", LogLevel::Error, message);
}

// A language name as it appears in a folder name: letters, digits, '_' and
// '-' only, so that nothing from the environment can form a path.
bool IsLanguageName(std::string_view name)
{
    // An empty name would otherwise pass the loop and give a folder called just ".lproj".
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

// The first occurrence keeps its place, so a language named again later does not lose its rank.
void AppendOnce(std::vector<std::string>& list, const std::string& item)
{
    for (const auto& existing : list) {
        if (existing == item) return;
    }
    list.push_back(item);
}

// "de_DE.UTF-8@euro" -> "de_DE", "de-DE", "de".
void AppendLocaleLocalizations(std::vector<std::string>& list, std::string_view locale)
{
    // With neither '.' nor '@' present, find_first_of gives npos and substr keeps the whole name.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX" || !IsLanguageName(locale)) return;
    const size_t separator = locale.find_first_of("_-");
    if (separator == std::string_view::npos) {
        AppendOnce(list, std::string(locale));
        return;
    }
    // Only the first separator splits: "zh_Hant_TW" gives "zh_Hant_TW", "zh-Hant_TW" and "zh".
    const std::string language(locale.substr(0, separator));
    const std::string region(locale.substr(separator + 1));
    // "_DE" names no language and adds nothing, while "de_" adds just "de".
    if (language.empty()) return;
    if (!region.empty()) {
        AppendOnce(list, language + "_" + region);
        AppendOnce(list, language + "-" + region);
    }
    AppendOnce(list, language);
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Relative, and with no ".." step: the path stays inside the folder it is
// joined to.
bool StaysInside(const fs::path& relative)
{
    // The test is on the text alone, so "a/../b" is refused although it would end inside. An empty
    // path has no steps and passes.
    if (relative.has_root_path()) return false;
    for (const auto& step : relative) {
        if (step == "..") return false;
    }
    return true;
}

// An empty file gives an empty string, which callers can tell from the nullopt of a file that did
// not open.
std::optional<std::string> ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return contents.str();
}

using StringsTable = std::map<std::string, std::string>;

}  // namespace

// Each of the three cached things has its own guard. searchOrder() calls infoPlist() while inside
// its own call_once, so infoPlist() must never lead back to searchOrder(): entering a running
// call_once again on the same flag would deadlock.
struct Bundle::State {
    fs::path folder;

    std::once_flag infoOnce;
    DictionaryRef info;

    std::once_flag localizationsOnce;
    std::vector<std::string> localizations;  // folder names without ".lproj", best first

    std::mutex tablesLock;
    // Every strings file asked for, by path; empty when missing or malformed.
    std::map<fs::path, std::shared_ptr<const StringsTable>> tables;

    const DictionaryRef& infoPlist()
    {
        std::call_once(infoOnce, [this] {
            // An exception leaving call_once would keep the flag unset and repeat the read on the
            // next call. Caught here, a failed read is logged and settled once.
            try {
                const fs::path path = folder / "Info.plist";
                PropertyListResult result = ReadPropertyListFile(path);
                info = As<Dictionary>(result.value);
                if (!info) {
                    const std::string why = result ? "it is not a dictionary" : result.error;
                    LogBundleProblem("Cannot read " + path.string() + ": " + why);
                }
            } catch (const std::exception& e) {
                LogBundleProblem(std::string("Cannot read Info.plist: ") + e.what());
            }
            // Callers use the result without a null check, so a failed read must still leave a
            // dictionary.
            if (!info) info = Dictionary::Create();
        });
        return info;
    }

    const std::vector<std::string>& searchOrder()
    {
        // With LANG=de_DE.UTF-8, no other language variable and region "en", the order becomes
        // de_DE, de-DE, de, en, English, Base.
        std::call_once(localizationsOnce, [this] {
            localizations = PreferredLocalizations();
            std::string region = kFallbackDevelopmentRegion;
            // The region becomes part of a folder name, so a value that is no plain language name
            // is passed over and "en" stays.
            if (auto text = As<String>(infoPlist()->find("CFBundleDevelopmentRegion"));
                text && IsLanguageName(text->utf8())) {
                region = text->utf8();
            }
            AppendOnce(localizations, region);
            if (region == "en") AppendOnce(localizations, "English");
            if (region == "English") AppendOnce(localizations, "en");
            AppendOnce(localizations, "Base");
        });
        return localizations;
    }

    std::shared_ptr<const StringsTable> table(const fs::path& path)
    {
        // The lock is held through reading and parsing, so threads that want the same table at
        // once load it a single time. The shared pointer lets a caller use the table after the
        // lock is released.
        std::lock_guard lock(tablesLock);
        auto found = tables.find(path);
        if (found != tables.end()) return found->second;
        std::shared_ptr<const StringsTable> loaded;
        std::error_code ec;
        if (fs::exists(path, ec)) {
            if (auto bytes = ReadWholeFile(path)) {
                std::string why;
                if (auto parsed = ParseStringsTable(*bytes, &why)) {
                    loaded = std::make_shared<const StringsTable>(std::move(*parsed));
                } else {
                    LogBundleProblem("Strings table " + path.string() + " is malformed, " + why);
                }
            } else {
                LogBundleProblem("Cannot read strings table " + path.string());
            }
        }
        // A null result is stored too. A missing or malformed file is therefore not tried again,
        // and one added later goes unnoticed by this bundle.
        tables.emplace(path, loaded);
        return loaded;
    }

    // The folders to look in, localized ones first, the resource folder last.
    std::vector<fs::path> searchFolders()
    {
        std::vector<fs::path> folders;
        for (const auto& localization : searchOrder()) folders.push_back(folder / (localization + ".lproj"));
        folders.push_back(folder);
        return folders;
    }
};

Bundle& Bundle::Main()
{
    // Never destroyed: code that runs during exit may still look up texts.
    static Bundle* main = [] {
        // The variable is read on the first call only, and an empty value counts as unset.
        const std::string configured = EnvironmentValue("LUDRA_RESOURCE_DIR");
        return new Bundle(!configured.empty() ? fs::path(configured) : ResourceFolderBesideExecutable(ExecutablePath()));
    }();
    return *main;
}

Bundle::Bundle(fs::path resourceFolder) : mState(std::make_unique<State>())
{
    mState->folder = std::move(resourceFolder);
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
Bundle::~Bundle() = default;

const fs::path& Bundle::resourceFolder() const
{
    return mState->folder;
}

DictionaryRef Bundle::infoDictionary() const
{
    return mState->infoPlist();
}

std::optional<std::string> Bundle::infoString(const std::string& key) const
{
    if (auto text = As<String>(mState->infoPlist()->find(key))) return text->utf8();
    return std::nullopt;
}

std::string Bundle::identifier() const
{
    return infoString("CFBundleIdentifier").value_or("");
}

std::optional<std::string> Bundle::localizedString(const std::string& key, const std::string& table) const
{
    const std::string tableName = table.empty() ? kDefaultTable : table;
    // A '/' in the table name would let the lookup leave the folder being searched.
    if (tableName.find('/') != std::string::npos || tableName == "..") return std::nullopt;
    const std::string fileName = tableName + ".strings";
    // The fallback works per key: a text absent from the "de" table is still looked for in "en"
    // and the later folders.
    for (const auto& folder : mState->searchFolders()) {
        if (auto strings = mState->table(folder / fileName)) {
            if (auto found = strings->find(key); found != strings->end()) return found->second;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> Bundle::resourcePath(const std::string& name, const std::string& type,
                                             const std::string& subfolder) const
{
    if (name.empty() || name.find('/') != std::string::npos || name == "..") return std::nullopt;
    if (type.find('/') != std::string::npos || !StaysInside(subfolder)) return std::nullopt;
    std::string fileName = name;
    // "png" and ".png" both turn the name "logo" into "logo.png".
    if (!type.empty()) fileName += type.front() == '.' ? type : "." + type;
    for (const auto& folder : mState->searchFolders()) {
        // The subfolder is looked for inside each language folder, as in de.lproj/subfolder/name.
        // Unlike tables, results are not kept, so every call checks the disk again.
        fs::path candidate = folder / subfolder / fileName;
        std::error_code ec;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> PreferredLocalizations()
{
    std::vector<std::string> list;
    const std::string languages = EnvironmentValue("LANGUAGE");
    size_t start = 0;
    // "de:en" gives the pieces at 0 to 2 and 3 to 5, then start becomes 6 and the loop ends. An
    // empty variable makes one pass with an empty piece, which adds nothing.
    while (start <= languages.size()) {
        size_t end = languages.find(':', start);
        if (end == std::string::npos) end = languages.size();
        AppendLocaleLocalizations(list, std::string_view(languages).substr(start, end - start));
        start = end + 1;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string locale = EnvironmentValue(variable);
        if (!locale.empty()) {
            AppendLocaleLocalizations(list, locale);
            // The first variable that is set decides, even when it adds no language: LC_ALL=C
            // keeps LANG from being read.
            break;
        }
    }
    return list;
}

fs::path ExecutablePath()
{
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

fs::path ResourceFolderBesideExecutable(const fs::path& executable)
{
    const fs::path folder = executable.parent_path();
    // Normalising works on the text alone: /opt/bin/../share/ludra becomes /opt/share/ludra
    // without touching the disk.
    const fs::path installed = (folder / ".." / "share" / "ludra").lexically_normal();
    const fs::path inPlace = folder / "share" / "ludra";
    std::error_code ec;
    if (fs::is_directory(installed, ec)) return installed;
    if (fs::is_directory(inPlace, ec)) return inPlace;
    // This folder may not exist; lookups in it then simply find nothing.
    return installed;
}

std::optional<fs::path> HelperExecutablePath(const std::string& name)
{
    std::vector<fs::path> folders;
    if (const char* configured = getenv("LUDRA_HELPER_DIR"); configured && *configured)
        folders.emplace_back(configured);
    const fs::path folder = ExecutablePath().parent_path();
    folders.push_back(folder);
    folders.push_back((folder / ".." / "libexec" / "ludra").lexically_normal());
    std::error_code ec;
    // The error code keeps an unreadable or absent folder from throwing, so the search goes on to
    // the next one. Folders bearing the name are passed over.
    for (const fs::path& candidate : folders)
        if (fs::is_regular_file(candidate / name, ec))
            return candidate / name;
    return std::nullopt;
}

}  // namespace platform
