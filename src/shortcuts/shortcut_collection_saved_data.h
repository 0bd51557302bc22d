// A shortcut list tied to where it came from and where it goes back to: a
// list file, a key of the user defaults, or nowhere (the built-ins). The
// format records the stored form; it decides whether and how Save writes
// the list back (formats 0, 1, 7 and 10 are writable; a list of format 1 is
// rewritten as format 0).
//
// The collection and preferences are shared with whoever asked for them:
// callers edit the live collection and then call Save. Every reader of a
// stored form and every writer returns saved data.
#pragma once

#include "platform/value.h"
#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_collection_preferences.h"
#include "system/file_ref.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

class ShortcutCollectionSavedData;
using ShortcutCollectionSavedDataPtr = boost::shared_ptr<ShortcutCollectionSavedData>;

class ShortcutCollectionSavedData {
public:
    enum EFormat : uint32_t {
        format_LudraShortcutListXMLFile = 0,   // property-list list file
        format_LudraShortcutListFile = 1,      // legacy text list file ('LLST')
        format_AnarchieBookmarkListFile = 2,
        format_AnarchieBookmarkFile = 3,       // 'AURL' location file
        format_ImportedInterarchyBookmarks = 4,
        format_ImportedTransmitFavorites = 5,
        format_PreferencesFile = 6,            // a list inside a preferences file
        format_CFPreferences = 7,              // the user defaults
        format_LudraBuiltins = 8,              // the application's built-ins
        format_RecentConnectionsPreferencesFile = 9,
        format_RecentConnectionsCFPreferences = 10,
    };

    // A key of the user defaults in an application domain.
    struct PreferencesKey {
        std::string key;
        std::string domain;
        bool operator==(const PreferencesKey&) const = default;
    };
    using Location = std::variant<std::monostate, Utilities::FileRef, PreferencesKey>;

    using Contents = std::pair<ShortcutCollectionPtr, ShortcutCollectionPreferencesPtr>;

    // Formats 0, 1, 2, 3, 4, 6 and 9.
    ShortcutCollectionSavedData(EFormat format, Utilities::FileRef file, ShortcutCollectionPtr collection,
                                ShortcutCollectionPreferencesPtr preferences);
    // Formats 7 and 10.
    ShortcutCollectionSavedData(EFormat format, const std::string& key, const std::string& domain,
                                ShortcutCollectionPtr collection, ShortcutCollectionPreferencesPtr preferences);
    // Formats 5 and 8.
    ShortcutCollectionSavedData(EFormat format, ShortcutCollectionPtr collection,
                                ShortcutCollectionPreferencesPtr preferences);

    EFormat GetFormat() const { return mFormat; }
    const Location& GetLocation() const { return mLocation; }
    ShortcutCollectionPtr GetCollection() const { return mCollection.get_shared(); }
    ShortcutCollectionPreferencesPtr GetPreferences() const { return mPreferences.get_shared(); }
    // The file of formats 0 to 3; none for the others.
    std::optional<Utilities::FileRef> GetFileRef() const;

    bool IsReadOnlyFormat() const;
    // The format Save writes (a failed assertion for a read-only format).
    EFormat OutputFormat() const;

    // Writes the list back to its location and takes over what the writer
    // returns; on failure nothing here changes.
    void Save();
    // Writes a copy in the format (0) to the file; this object is unchanged.
    ShortcutCollectionSavedDataPtr Save(EFormat format, const Utilities::FileRef& file) const;

    // ---- The property-list list file ----
    static platform::ValueRef ToPropertyList(const ShortcutCollectionPtr& collection,
                                             const ShortcutCollectionPreferencesPtr& preferences);
    // All or nothing: OSError -31001 when any of it does not read.
    static Contents FromPropertyList(const platform::ValueRef& propertyList);
    // The array form of the built-ins; the archive's failures pass unchanged.
    static Contents FromBuiltInPropertyList(const platform::ValueRef& propertyList);
    // OSError -31000 for a file that is not a property list, -31001 for one
    // that is not a shortcut list.
    static ShortcutCollectionSavedDataPtr FromPropertyListFile(const Utilities::FileRef& file);
    // Replaces the file in one step (the old one stays whole on failure),
    // marks it 'LLSX'/'LdRa' and stores the passwords in the keyring.
    static ShortcutCollectionSavedDataPtr SaveToPropertyListFile(const ShortcutCollectionPtr& collection,
                                                                 const ShortcutCollectionPreferencesPtr& preferences,
                                                                 Utilities::FileRef file);
    // The legacy text list is never written: a failed assertion.
    static ShortcutCollectionSavedDataPtr SaveToLudraShortcutListFile(const ShortcutCollectionPtr& collection,
                                                                      const ShortcutCollectionPreferencesPtr& preferences,
                                                                      Utilities::FileRef file);

    // ---- The user's list in the user defaults, and the built-ins ----
    static ShortcutCollectionSavedDataPtr FromUserPreferences();
    // Empty when the key has no value. A value that does not read is first
    // copied to "<key>.Rescued.<seconds since 1970>"; entries that fail on
    // their own are left out (each logged, the user told once).
    static ShortcutCollectionSavedDataPtr FromCFPreferences(const std::string& key, const std::string& domain);
    static ShortcutCollectionSavedDataPtr FromBuiltIns();
    // Raises when the domain cannot be written or a password not stored.
    static ShortcutCollectionSavedDataPtr SaveToCFPreferences(const ShortcutCollectionPtr& collection,
                                                              const ShortcutCollectionPreferencesPtr& preferences,
                                                              const std::string& key, const std::string& domain);
    // ---- Files the user opens ----
    // By the Finder type ('AURL', 'LLST', 'ALST'), else by the exact, lower-case
    // extension "plist", else as a property-list list file.
    static ShortcutCollectionSavedDataPtr FromFile(Utilities::FileRef file);
    // The list under "Shortcuts v2", else "Shortcuts", of a preferences file:
    // OSError -31000 for a file that is not a property list, an Error naming
    // the file when it holds no list.
    static ShortcutCollectionSavedDataPtr FromOldPreferencesFile(Utilities::FileRef file);
    // Always an Error: bookmark lists of another client are not read.
    static ShortcutCollectionSavedDataPtr FromAnarchieBookmarkListFile(Utilities::FileRef file);
    // The tab-separated list of earlier versions (format 1); the Error of a
    // damaged file when it does not parse to its end. A line whose address
    // does not parse is left out with a line on standard error.
    static ShortcutCollectionSavedDataPtr FromLudraShortcutListFile(const Utilities::FileRef& file);
    // A bookmark file (format 3); a single bookmark takes the file's display
    // name. Bookmarks whose address does not parse are left out silently.
    static ShortcutCollectionSavedDataPtr FromAnarchieBookmarkFile(const Utilities::FileRef& file);

    // ---- The recent connections ----
    static ShortcutCollectionSavedDataPtr FromRecentConnectionsCFPreferences(const std::string& key,
                                                                             const std::string& domain);
    static ShortcutCollectionSavedDataPtr FromRecentConnectionsPreferencesFile(const Utilities::FileRef& file);
    static ShortcutCollectionSavedDataPtr SaveRecentConnectionsToCFPreferences(const ShortcutCollectionPtr& collection,
                                                                               const std::string& key,
                                                                               const std::string& domain);

private:
    EFormat mFormat;
    Location mLocation;
    Utilities::required_ptr<ShortcutCollection> mCollection;
    Utilities::required_ptr<ShortcutCollectionPreferences> mPreferences;
};

// Writes the property-list form into the file: marked and with the passwords
// in the keyring like SaveToPropertyListFile, and likewise replacing the
// file in one step.
void SaveShortcutListFile(const ShortcutCollectionPtr& collection, const ShortcutCollectionPreferencesPtr& preferences,
                          Utilities::FileRef file);
