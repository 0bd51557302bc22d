/*
 * Answers translation requests from two lists, the user's mappings and the built-in templates, and
 * keeps the user's list saved and shown. A lookup that only a template can answer makes a concrete
 * mapping and adds it to the user's list, so asking for a translation can change and save that
 * list. Public methods that touch the lists call Load first, directly or through FindMapping,
 * because UserCollection dereferences storage that is empty until then. Changes are made in
 * memory, then saved, then announced to the preferences window.
 */
#include "webmap/webview_mappings_controller.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/service_slot.h"
#include "core/services_alerts.h"
#include "model/protocol.h"

#include <boost/make_shared.hpp>

namespace {

Utilities::ServiceSlot<WebViewMappingsPreferences>& PreferencesSlot()
{
    return Utilities::StaticServiceSlot<WebViewMappingsPreferences, WebViewMappingsPreferences>();
}

}  // namespace

void InstallWebViewMappingsPreferences(std::shared_ptr<WebViewMappingsPreferences> preferences)
{
    PreferencesSlot().Install(std::move(preferences));
}

void RefreshPreferencesWebViewMappings()
{
    PreferencesSlot().Get()->RefreshPreferencesWebViewMappings();
}

Utilities::required_ptr<WebViewMappingsController> GetWebViewMappingsController()
{
    static const boost::shared_ptr<WebViewMappingsController> controller =
        boost::make_shared<WebViewMappingsController>();
    return controller;
}

void WebViewMappingsController::Load()
{
    // Each member is assigned only after its factory returns, so an exception leaves it empty for
    // a retry. The templates load first, and their failure also keeps the user's list from being
    // loaded in that call.
    if (!mBuiltInStorage) mBuiltInStorage = WebViewMappingCollectionSavedData::FromBuiltIns();
    if (!mUserStorage) mUserStorage = WebViewMappingCollectionSavedData::FromUserPreferences();
}

WebViewMappingPtr WebViewMappingsController::FindMapping(const RemoteItemSpecConstPtr& location, bool direction)
{
    Load();
    if (WebViewMappingPtr own = UserCollection().FindForLocation(location, direction)) return own;
    WebViewMappingPtr templateMapping = mBuiltInStorage->GetCollection()->FindForLocation(location, direction);
    if (!templateMapping) return {};
    // A user name that cannot stand in the template's addresses gives no
    // concrete mapping: then the location has none.
    WebViewMappingPtr concrete = MatchWebViewMapping(*templateMapping, location, direction);
    if (!concrete) return {};
    // Once kept, the concrete mapping is found in the user's list by later lookups that it covers,
    // ahead of the templates.
    AddMapping(concrete);
    return concrete;
}

RemoteItemSpecPtr WebViewMappingsController::Translate(const RemoteItemSpecConstPtr& location, bool direction)
{
    WebViewMappingPtr mapping = FindMapping(location, direction);
    if (!mapping) return {};
    return TranslateThroughMapping(*mapping, location, nullptr, direction);
}

RemoteItemSpecConstPtr WebViewMappingsController::TranslateEnteredURL(const std::string& url,
                                                                      Utilities::TextEncodingList encodings)
{
    // The order decides: a text accepted as a server address is returned unchanged, and only one
    // refused here is tried as a web address.
    if (RemoteItemSpecPtr server = RemoteItemSpec::FromURL(url, encodings, SecurityOptionsOptionalPtr(), {})) {
        return server;
    }
    if (RemoteItemSpecPtr web = RemoteItemSpec::FromURL(url, encodings, SecurityOptionsOptionalPtr(), WebProtocols())) {
        return TranslateToServer(web);
    }
    return {};
}

void WebViewMappingsController::AddMapping(const WebViewMappingPtr& mapping)
{
    Load();
    Utilities::required_ptr<const WebViewMapping> added(mapping);
    if (UserCollection().FindEqual(*added)) return;
    UserCollection().Append(added);
    SaveUserMappings();
    RefreshPreferencesWebViewMappings();
}

void WebViewMappingsController::ReplaceMapping(const WebViewMappingPtr& old, const WebViewMappingPtr& replacement)
{
    Load();
    Utilities::required_ptr<const WebViewMapping> oldMapping(old);
    Utilities::required_ptr<const WebViewMapping> newMapping(replacement);
    // The reference stays valid throughout, since Load never replaces a storage once it is set.
    WebViewMappingCollection& collection = UserCollection();
    // Copies of the old mapping that stand before the old object itself.
    for (WebViewMappingPtr copy = collection.FindEqual(*oldMapping); copy && copy != old;
         copy = collection.FindEqual(*oldMapping)) {
        collection.EraseItem(copy);
        SaveUserMappings();
    }
    // Every copy of the new mapping, the old object too when its texts are
    // the new one's.
    for (WebViewMappingPtr copy = collection.FindEqual(*newMapping); copy; copy = collection.FindEqual(*newMapping)) {
        // Each turn erases the item just found, so the search restarts on a shorter list and the
        // loop ends. A replacement that is already listed is taken out here too and put back by
        // Replace below.
        collection.EraseItem(copy);
        SaveUserMappings();
    }
    collection.Replace(old, replacement);
    SaveUserMappings();
    RefreshPreferencesWebViewMappings();
}

WebViewMappingCollectionSavedDataPtr WebViewMappingsController::GetUserMappings()
{
    Load();
    // The caller gets the live record, not a copy. Edits made through it are not saved or
    // announced by this class until one of its own changes does so.
    return mUserStorage;
}

void WebViewMappingsController::SaveUserMappings()
{
    try {
        mUserStorage->Save();
        mSaveFailureShown = false;
    } catch (const Error& error) {
        LogCurrentException();
        if (!mSaveFailureShown) {
            // The flag is set before the alert runs, so a save that fails while the alert is open
            // is logged without raising a second one.
            mSaveFailureShown = true;
            RunErrorAlert(error.GetMessage(), error.GetExplanation());
        }
    }
}
