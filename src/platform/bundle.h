// The program's bundle: the resource folder with Info.plist, strings tables
// under <language>.lproj/ and other resources.
//
// The folder is $LUDRA_RESOURCE_DIR when set, else share/ludra beside the
// executable's folder (../share/ludra from bin/, or share/ludra in the
// executable's own folder). Info.plist and strings tables are read once and
// kept; every operation is safe from any thread.
#pragma once

#include "platform/value.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Bundle {
public:
    static Bundle& Main();
    // A bundle over another resource folder (tests, other applications).
    explicit Bundle(std::filesystem::path resourceFolder);
    ~Bundle();

    const std::filesystem::path& resourceFolder() const;

    // Info.plist as a dictionary (empty when missing or unreadable).
    DictionaryRef infoDictionary() const;
    // A text value of Info.plist, such as "CFBundleIdentifier".
    std::optional<std::string> infoString(const std::string& key) const;
    std::string identifier() const;  // "CFBundleIdentifier"

    // The localized text of key in table ("Localizable" when empty), or
    // nothing when no table of the preferred languages has it. Languages are
    // tried in order: PreferredLocalizations(), the development region
    // (CFBundleDevelopmentRegion, "en" when missing; "en" also as "English"),
    // "Base", then the resource folder itself. A malformed table counts as
    // missing (and is logged once).
    std::optional<std::string> localizedString(const std::string& key, const std::string& table = {}) const;

    // The path of a resource "name.type" (type may be empty), looked up in
    // the localized folders first, then the resource folder; nothing when
    // missing, or when name or subfolder would lead outside the bundle.
    std::optional<std::filesystem::path> resourcePath(const std::string& name, const std::string& type,
                                                      const std::string& subfolder = {}) const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Parses the classic strings-table text ("key" = "value"; with /* */ and //
// comments, \" \\ \n \t \r \U escapes, UTF-8 or UTF-16 with a byte-order mark).
// Nothing when the text is malformed; whyMalformed then tells where and why.
std::optional<std::map<std::string, std::string>> ParseStringsTable(std::string_view bytes,
                                                                    std::string* whyMalformed = nullptr);

// The .lproj folder names (without ".lproj") of the user's languages, best
// first, from LANGUAGE (a colon-separated list), then the first set of
// LC_ALL, LC_MESSAGES and LANG: "de_DE.UTF-8" gives "de_DE", "de-DE", "de".
// The C and POSIX locales name no language.
std::vector<std::string> PreferredLocalizations();

// The executable's own path (/proc/self/exe); empty when unknown.
std::filesystem::path ExecutablePath();

// The resource folder of an installed or built executable: ../share/ludra
// from its folder, else share/ludra inside its folder, whichever exists
// (the first when neither does).
std::filesystem::path ResourceFolderBesideExecutable(const std::filesystem::path& executable);

// The path of the helper program `name` that runs on the application's
// behalf: in $LUDRA_HELPER_DIR when set, else beside the executable (a build
// tree), else in ../libexec/ludra from the executable's folder (installed);
// nothing when it is in none of them.
std::optional<std::filesystem::path> HelperExecutablePath(const std::string& name);

}  // namespace platform
