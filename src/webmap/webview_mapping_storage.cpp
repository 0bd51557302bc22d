/*
 * Converts a mapping collection to and from its property-list form and ties it to the place it
 * came from. Reading goes from a property list through plain text pairs to parsed mappings, and
 * writing takes the same path backwards. A record from the user defaults remembers its key and
 * domain, which Save needs; a record of the built-in templates has neither and refuses to be
 * saved. The record shares its collection with whoever calls GetCollection, so edits made there
 * are what the next Save writes.
 */
#include "webmap/webview_mapping_storage.h"

#include "core/assertion.h"
#include "core/error.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "model/plist_iarchive.h"
#include "model/plist_oarchive.h"
#include "platform/bundle.h"
#include "platform/user_defaults.h"

#include <boost/make_shared.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/vector.hpp>

using boost::serialization::make_nvp;

namespace {

// One mapping as the archives see it: a dictionary of its two texts.
struct StoredMapping {
    std::string serverURL;
    std::string webURL;

    // One function serves both directions, since the & operator reads or writes according to the
    // archive. The two names are the keys of the stored dictionaries, so changing one cuts off the
    // lists already saved under it.
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Ludra URL", serverURL);
        archive & make_nvp("Web URL", webURL);
    }
};

Error SaveFailure(const std::string& reason)
{
    return Error(LocalizedString("The web address mappings could not be saved.",
                                 "Error message: the list of web address mappings was not written"),
                 reason);
}

}  // namespace

// object_serializable leaves out class version and type information, and track_never leaves out
// object tracking, so an entry is stored as just its two texts.
BOOST_CLASS_IMPLEMENTATION(StoredMapping, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(StoredMapping, boost::serialization::track_never)

WebViewMappingCollectionSavedData::WebViewMappingCollectionSavedData(EFormat format, std::string key,
                                                                     std::string domain,
                                                                     WebViewMappingCollectionPtr collection)
    : mFormat(format), mLocation(Location{std::move(key), std::move(domain)}), mCollection(std::move(collection))
{
    if (format != format_CFPreferences) {
        AssertionFailed("inFormat == format_CFPreferences", __func__, __FILE__, __LINE__);
    }
}

WebViewMappingCollectionSavedData::WebViewMappingCollectionSavedData(EFormat format,
                                                                     WebViewMappingCollectionPtr collection)
    : mFormat(format), mCollection(std::move(collection))
{
    // This constructor leaves mLocation empty, so it must not accept the writable format, for
    // which Save reads the key and domain.
    if (format != format_LudraBuiltins) {
        AssertionFailed("inFormat == format_LudraBuiltins", __func__, __FILE__, __LINE__);
    }
}

WebViewMappingCollectionPtr WebViewMappingCollectionSavedData::FromPropertyList(const platform::ValueRef& propertyList)
{
    if (!propertyList) AssertionFailed("inPropertyList", __func__, __FILE__, __LINE__);
    // All entries are decoded first and the collection is made last, so an entry that fails throws
    // before the caller gets a partial list.
    std::vector<StoredMapping> stored;
    Utilities::serialization::plist_iarchive archive(propertyList);
    archive >> make_nvp("Mappings", stored);

    const Utilities::TextEncodingList utf8(Utilities::encodingUTF8);
    std::vector<Utilities::required_ptr<const WebViewMapping>> mappings;
    mappings.reserve(stored.size());
    for (const StoredMapping& entry : stored) {
        // With generalize false the addresses keep the folders they were saved with. With true,
        // equal trailing folders would be dropped on each load, and a mapping could come to cover
        // more than the user entered.
        mappings.emplace_back(boost::make_shared<const WebViewMapping>(entry.serverURL, entry.webURL, utf8, false));
    }
    return boost::make_shared<WebViewMappingCollection>(std::move(mappings));
}

platform::ValueRef WebViewMappingCollectionSavedData::ToPropertyList(const WebViewMappingCollection& collection)
{
    std::vector<StoredMapping> stored;
    for (uint32_t i = 0; i < collection.Count(); ++i) {
        WebViewMappingPtr mapping = collection.Get(i);
        stored.push_back({mapping->GetServerURL(), mapping->GetWebURL()});
    }
    Utilities::serialization::plist_oarchive archive(Utilities::serialization::rep_Array);
    archive << make_nvp("Mappings", stored);
    return archive.GetPropertyList();
}

WebViewMappingCollectionSavedDataPtr WebViewMappingCollectionSavedData::FromCFPreferences(const std::string& key,
                                                                                         const std::string& domain)
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(domain);
    // A domain that cannot be read now still answers from what it holds.
    (void)defaults.synchronize();
    platform::ValueRef value = defaults.copyValue(key);
    if (!value) return {};
    return boost::make_shared<WebViewMappingCollectionSavedData>(format_CFPreferences, key, domain,
                                                                 FromPropertyList(value));
}

WebViewMappingCollectionSavedDataPtr WebViewMappingCollectionSavedData::FromUserPreferences()
{
    // Only a missing value leads to the empty collection below. A stored value that cannot be read
    // throws from FromCFPreferences instead, so it is not mistaken for an empty list that a later
    // Save would write over it.
    if (auto stored = FromCFPreferences(kWebViewMappingsKey, platform::kApplicationDomain)) return stored;
    return boost::make_shared<WebViewMappingCollectionSavedData>(format_CFPreferences, kWebViewMappingsKey,
                                                                 platform::kApplicationDomain,
                                                                 boost::make_shared<WebViewMappingCollection>());
}

WebViewMappingCollectionSavedDataPtr WebViewMappingCollectionSavedData::FromBuiltIns()
{
    platform::DictionaryRef info = platform::Bundle::Main().infoDictionary();
    // Without an info dictionary the value stays empty, which is a failed assertion in
    // FromPropertyList: unlike the user's list, the templates have no empty fallback.
    platform::ValueRef value = info ? info->find(kDefaultWebViewMappingsInfoKey) : platform::ValueRef();
    return boost::make_shared<WebViewMappingCollectionSavedData>(format_LudraBuiltins, FromPropertyList(value));
}

WebViewMappingCollectionSavedData::EFormat WebViewMappingCollectionSavedData::OutputFormat() const
{
    if (IsReadOnlyFormat()) AssertionFailed("not IsReadOnlyFormat()", __func__, __FILE__, __LINE__);
    return format_CFPreferences;
}

void WebViewMappingCollectionSavedData::Save()
{
    // Called for its check alone: it stops a read-only record before mLocation, which is empty
    // there, is dereferenced.
    OutputFormat();
    SaveToCFPreferences(mCollection.get_shared(), mLocation->key, mLocation->domain);
}

WebViewMappingCollectionSavedDataPtr WebViewMappingCollectionSavedData::SaveToCFPreferences(
    WebViewMappingCollectionPtr collection, const std::string& key, const std::string& domain)
{
    Utilities::required_ptr<WebViewMappingCollection> held(collection);
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(domain);
    // Setting the value and synchronizing can fail separately, and each failure gets its own
    // explanation. When synchronize reports an error, the defaults object has already taken the
    // new value.
    if (!defaults.setValue(key, ToPropertyList(*held))) {
        ThrowWithBacktrace(SaveFailure(LocalizedString("The list holds a value a preferences file cannot keep.",
                                          "Error explanation: a mapping could not be written as a property list")));
    }
    if (std::error_code error = defaults.synchronize()) ThrowWithBacktrace(SaveFailure(error.message()));
    // The new record shares the caller's collection and does not copy it. Save ignores the result
    // because it already is such a record.
    return boost::make_shared<WebViewMappingCollectionSavedData>(format_CFPreferences, key, domain, collection);
}
