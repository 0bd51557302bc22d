// Where a collection of web address mappings is kept: the user's own under
// "WebViewMappings" in the application's user defaults (writable), and the
// built-in templates under "com.ludralabs.DefaultWebViewMappings" in
// Info.plist (read-only). Both hold the same property-list form: an array
// holding one array of dictionaries with the texts "Ludra URL" and
// "Web URL".
//
// Use: FromUserPreferences or FromBuiltIns; edit GetCollection(); Save.
#pragma once

#include "platform/value.h"
#include "webmap/webview_mapping_collection.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* kWebViewMappingsKey = "WebViewMappings";
inline constexpr const char* kDefaultWebViewMappingsInfoKey = "com.ludralabs.DefaultWebViewMappings";

class WebViewMappingCollectionSavedData;
using WebViewMappingCollectionSavedDataPtr = boost::shared_ptr<WebViewMappingCollectionSavedData>;

class WebViewMappingCollectionSavedData {
public:
    enum EFormat : uint32_t {
        format_CFPreferences = 0,  // a key of a user-defaults domain; writable
        format_LudraBuiltins = 1,  // the built-in mappings of the bundle; read-only
    };

    // A key of a domain; the format must be format_CFPreferences.
    WebViewMappingCollectionSavedData(EFormat format, std::string key, std::string domain,
                                      WebViewMappingCollectionPtr collection);
    // The built-in mappings; the format must be format_LudraBuiltins.
    WebViewMappingCollectionSavedData(EFormat format, WebViewMappingCollectionPtr collection);

    // The stored form, both ways. Reading fails as a whole (the archive's
    // error, or RemoteItemSpec::URLParseError for an address) on any entry
    // that cannot be read.
    static WebViewMappingCollectionPtr FromPropertyList(const platform::ValueRef& propertyList);
    static platform::ValueRef ToPropertyList(const WebViewMappingCollection& collection);

    // The record of key in domain, or empty when the key has no value.
    static WebViewMappingCollectionSavedDataPtr FromCFPreferences(const std::string& key, const std::string& domain);
    // The user's mappings; an empty writable collection when none are stored.
    static WebViewMappingCollectionSavedDataPtr FromUserPreferences();
    static WebViewMappingCollectionSavedDataPtr FromBuiltIns();

    EFormat GetFormat() const { return mFormat; }
    bool IsReadOnlyFormat() const { return mFormat != format_CFPreferences; }
    WebViewMappingCollectionPtr GetCollection() const { return mCollection.get_shared(); }
    EFormat OutputFormat() const;

    // Writes the whole collection back. A read-only record is a failed
    // assertion before anything is written; a write that does not reach the
    // disk throws an Error naming the reason (the collection in memory stays).
    void Save();
    static WebViewMappingCollectionSavedDataPtr SaveToCFPreferences(WebViewMappingCollectionPtr collection,
                                                                    const std::string& key,
                                                                    const std::string& domain);

private:
    EFormat mFormat;
    struct Location {
        std::string key;
        std::string domain;
    };
    std::optional<Location> mLocation;
    Utilities::required_ptr<WebViewMappingCollection> mCollection;
};
