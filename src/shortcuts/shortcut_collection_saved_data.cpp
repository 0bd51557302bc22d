/*
 * Keeps a shortcut list together with its stored form and its place, and picks the writer that
 * puts it back. Each of the three constructors takes one kind of place (a file, a user defaults
 * key, none) and asserts that the format belongs to that kind. Save relies on this pairing: it
 * asks OutputFormat first, then expects the matching kind in the location. The writers return new
 * saved data, which Save assigns over this object.
 */
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/assertion.h"

namespace {

using SavedData = ShortcutCollectionSavedData;

// The file and line reported are those of this helper, so the condition text and the function name
// passed in are what identify the failing caller.
void Check(bool condition, const char* text, const char* function)
{
    if (!condition) AssertionFailed(text, function, __FILE__, __LINE__);
}

// The formats whose constructor takes a file. Formats 4, 6 and 9 pass here too, although
// GetFileRef gives no file for them.
bool IsFileFormat(SavedData::EFormat format)
{
    switch (format) {
    case SavedData::format_LudraShortcutListXMLFile:
    case SavedData::format_LudraShortcutListFile:
    case SavedData::format_AnarchieBookmarkListFile:
    case SavedData::format_AnarchieBookmarkFile:
    case SavedData::format_ImportedInterarchyBookmarks:
    case SavedData::format_PreferencesFile:
    case SavedData::format_RecentConnectionsPreferencesFile: return true;
    default: return false;
    }
}

}  // namespace

ShortcutCollectionSavedData::ShortcutCollectionSavedData(EFormat format, Utilities::FileRef file,
                                                         ShortcutCollectionPtr collection,
                                                         ShortcutCollectionPreferencesPtr preferences)
    : mFormat(format), mLocation(std::move(file)), mCollection(std::move(collection)),
      mPreferences(std::move(preferences))
{
    Check(IsFileFormat(format), "false", __func__);
}

ShortcutCollectionSavedData::ShortcutCollectionSavedData(EFormat format, const std::string& key,
                                                         const std::string& domain, ShortcutCollectionPtr collection,
                                                         ShortcutCollectionPreferencesPtr preferences)
    : mFormat(format), mLocation(PreferencesKey{key, domain}), mCollection(std::move(collection)),
      mPreferences(std::move(preferences))
{
    Check(format == format_CFPreferences or format == format_RecentConnectionsCFPreferences,
          "inFormat == format_CFPreferences or inFormat == format_RecentConnectionsCFPreferences", __func__);
}

// The location is left at its first alternative, the empty one, so both the file and the key
// lookups on it find nothing.
ShortcutCollectionSavedData::ShortcutCollectionSavedData(EFormat format, ShortcutCollectionPtr collection,
                                                         ShortcutCollectionPreferencesPtr preferences)
    : mFormat(format), mCollection(std::move(collection)), mPreferences(std::move(preferences))
{
    Check(format == format_ImportedTransmitFavorites or format == format_LudraBuiltins,
          "inFormat == format_ImportedTransmitFavorites or inFormat == format_LudraBuiltins", __func__);
}

std::optional<Utilities::FileRef> ShortcutCollectionSavedData::GetFileRef() const
{
    // Compares by enum value, so it depends on formats 0 to 3 staying numbered first. A list of
    // format 6 holds a file but gets none here; GetLocation still returns it.
    if (mFormat > format_AnarchieBookmarkFile) return std::nullopt;
    if (const auto* file = std::get_if<Utilities::FileRef>(&mLocation)) return *file;
    return std::nullopt;
}

bool ShortcutCollectionSavedData::IsReadOnlyFormat() const
{
    // Lists the writable formats, so a format added to the enum is read-only until it is named
    // here. Format 1 counts as writable because OutputFormat turns it into format 0.
    return !(mFormat == format_LudraShortcutListXMLFile || mFormat == format_LudraShortcutListFile ||
             mFormat == format_CFPreferences || mFormat == format_RecentConnectionsCFPreferences);
}

ShortcutCollectionSavedData::EFormat ShortcutCollectionSavedData::OutputFormat() const
{
    Check(not IsReadOnlyFormat(), "not IsReadOnlyFormat()", __func__);
    return mFormat == format_LudraShortcutListFile ? format_LudraShortcutListXMLFile : mFormat;
}

void ShortcutCollectionSavedData::Save()
{
    const EFormat output = OutputFormat();
    ShortcutCollectionSavedDataPtr saved;
    if (output == format_RecentConnectionsCFPreferences || output == format_CFPreferences) {
        const auto* key = std::get_if<PreferencesKey>(&mLocation);
        Check(key != nullptr, "location is a key of the user defaults", __func__);
        // The writer for recent connections takes no preferences, unlike the other two.
        saved = output == format_CFPreferences
            ? SaveToCFPreferences(GetCollection(), GetPreferences(), key->key, key->domain)
            : SaveRecentConnectionsToCFPreferences(GetCollection(), key->key, key->domain);
    } else {
        const std::optional<Utilities::FileRef> file = GetFileRef();
        Check(bool(file), "location is a file", __func__);
        saved = SaveToPropertyListFile(GetCollection(), GetPreferences(), *file);
    }
    // The assignment comes last, so a writer that raises leaves the format, location and list as
    // they were. Afterwards a list read as format 1 has whatever format the writer returned.
    Check(bool(saved), "saved", __func__);
    *this = *saved;
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::Save(EFormat format, const Utilities::FileRef& file) const
{
    // Tests the format this list came from, not the one requested: a read-only list cannot be
    // copied out this way, even as format 0.
    Check(not IsReadOnlyFormat(), "not IsReadOnlyFormat()", __func__);
    if (format == format_LudraShortcutListXMLFile) return SaveToPropertyListFile(GetCollection(), GetPreferences(), file);
    if (format == format_LudraShortcutListFile) return SaveToLudraShortcutListFile(GetCollection(), GetPreferences(), file);
    AssertionFailed("false", __func__, __FILE__, __LINE__);
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::SaveToLudraShortcutListFile(
    const ShortcutCollectionPtr&, const ShortcutCollectionPreferencesPtr&, Utilities::FileRef)
{
    AssertionFailed("false", __func__, __FILE__, __LINE__);
}
