// The one owner of the web address mappings of the running program: the
// built-in templates and the user's own mappings, loaded on first need.
// Every translation between server and web addresses asks it; it answers
// from the user's mappings first, then from a template, which it makes
// concrete for the location's user name and keeps among the user's
// mappings. It saves the user's list after every change and tells the
// preferences window to refresh its list.
#pragma once

#include "webmap/webview_mapping_storage.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

class WebViewMappingsController {
public:
    // Loads each storage that is not loaded yet. A failure reaches the
    // caller and leaves that storage unloaded, for the next call to retry.
    void Load();

    // The mapping that covers the location in the direction, or empty.
    WebViewMappingPtr FindMapping(const RemoteItemSpecConstPtr& location, bool direction);
    WebViewMappingPtr FindMapping(const RemoteItemSpecConstPtr& location)
    {
        return FindMapping(location, kServerToWeb);
    }

    RemoteItemSpecPtr Translate(const RemoteItemSpecConstPtr& location, bool direction);
    RemoteItemSpecPtr TranslateToWeb(const RemoteItemSpecConstPtr& location)
    {
        return Translate(location, kServerToWeb);
    }
    RemoteItemSpecPtr TranslateToServer(const RemoteItemSpecConstPtr& location)
    {
        return Translate(location, kWebToServer);
    }
    // A typed or pasted address: a server address as it stands, a web
    // address through the mappings, anything else empty.
    RemoteItemSpecConstPtr TranslateEnteredURL(const std::string& url, Utilities::TextEncodingList encodings);

    // Adds the mapping unless an equal one is listed (then nothing is saved
    // and nothing refreshed).
    void AddMapping(const WebViewMappingPtr& mapping);
    // Puts replacement in old's place, removing other copies of both.
    void ReplaceMapping(const WebViewMappingPtr& old, const WebViewMappingPtr& replacement);
    WebViewMappingCollectionSavedDataPtr GetUserMappings();

private:
    // Saves the user's list. A failure is logged and shown once, until a
    // save succeeds again; the list in memory stays as it is.
    void SaveUserMappings();
    WebViewMappingCollection& UserCollection() { return *mUserStorage->GetCollection(); }

    WebViewMappingCollectionSavedDataPtr mBuiltInStorage;
    WebViewMappingCollectionSavedDataPtr mUserStorage;
    bool mSaveFailureShown = false;
};

// The program's one controller, made on first call.
Utilities::required_ptr<WebViewMappingsController> GetWebViewMappingsController();

// What the mappings ask of the preferences window: to list the user's
// mappings again after a change. The window installs itself; until then
// the quiet default does nothing.
class WebViewMappingsPreferences {
public:
    virtual ~WebViewMappingsPreferences() = default;
    virtual void RefreshPreferencesWebViewMappings() {}
};
void InstallWebViewMappingsPreferences(std::shared_ptr<WebViewMappingsPreferences> preferences);
void RefreshPreferencesWebViewMappings();
