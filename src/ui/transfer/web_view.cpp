/*
 * Turns the selected rows of a transfer window, or its folder when no row is given, into web
 * addresses and opens them in the browser. OpenInWebView collects the items, asks first when there
 * are many, and passes them to OpenItems, which translates and checks the whole list before it
 * opens the first address. An item without a translation leads to ShowWebViewMappingSheet instead,
 * which takes the list along for viewing afterwards. Mappings, sheets, the question and the
 * browser are reached through GetWebViewServices, which returns the installed object or a built-in
 * one.
 */
#include "ui/transfer/web_view.h"

#include "core/error.h"
#include "core/localized_string.h"
#include "core/text_encoding.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "model/transfer_window_access.h"
#include "system/application_lookup.h"
#include "ui/alert_runners.h"
#include "ui/ludra_controller.h"
#include "ui/transfer/selected_item_specs.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/webmap/webview_sheet_controller.h"
#include "webmap/webview_mappings_controller.h"

#include <algorithm>
#include <cctype>

namespace {

// From this many items on, the user is asked first.
constexpr size_t kConfirmItemCount = 10;
constexpr int32_t kParamErr = -50;

// Returns a reference to the pointer itself, so that InstallWebViewServices can assign through it
// and GetWebViewServices reads the same slot. Null means nothing is installed.
WebViewServices*& Installed()
{
    static WebViewServices* services = nullptr;
    return services;
}

std::string AddressText(const RemoteItemSpecConstPtr& spec)
{
    return spec->GetURLString(Utilities::encodingUTF8, false, false);
}

std::string Replace(std::string text, const std::string& value)
{
    // Fills the first %1% and leaves a text without one unchanged: with the value "12", "view %1%
    // items" becomes "view 12 items".
    if (const size_t at = text.find("%1%"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// Null when the window yields no folder location, so callers test the result before they use it.
RemoteItemSpecConstPtr FolderOf(TransferWindow* tw)
{
    ItemAccessSpecPtr folder = Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(tw, true);
    return folder ? folder->GetRemoteItemSpec() : RemoteItemSpecConstPtr();
}

std::vector<RemoteItemSpecPtr> ItemsToView(TransferWindow* tw, const std::set<int>& rows)
{
    std::vector<RemoteItemSpecPtr> items;
    if (rows.empty()) {
        // The item lists hold pointers to non-const specs, while the access specs hand out const
        // ones; hence the cast here and below.
        if (RemoteItemSpecConstPtr folder = FolderOf(tw))
            items.push_back(boost::const_pointer_cast<RemoteItemSpec>(folder));
        return items;
    }
    for (const ItemAccessSpecPtr& spec : Deprecated::ItemAccessSpecsForSelectedTransferWindowItems(tw, rows))
        items.push_back(boost::const_pointer_cast<RemoteItemSpec>(spec->GetRemoteItemSpec()));
    return items;
}

QWidget* WindowOf(TransferWindow* tw) { return ControllerOf(tw); }

void OpenItems(TransferWindow* tw, const std::vector<RemoteItemSpecPtr>& items)
{
    WebViewServices& services = GetWebViewServices();
    // The addresses are gathered first and opened in a separate loop at the end. If item 3 of 5
    // has no translation, nothing has been opened yet, not even the first two.
    std::vector<std::string> addresses;
    for (const RemoteItemSpecPtr& item : items) {
        RemoteItemSpecPtr web = services.Translate(item);
        if (!web) {
            // Every item goes to the sheet, not just the one that failed, because none of them has
            // been shown so far.
            ShowWebViewMappingSheet(tw, items);
            return;
        }
        addresses.push_back(AddressText(web));
    }
    // A mapping may name any scheme; only web pages go to the browser.
    for (const std::string& address : addresses) {
        if (!IsWebAddress(address)) {
            ReportCommandError(tw, kParamErr,
                               Replace(LocalizedString("\"%1%\" is not a web address.",
                                                       "WebView error: the mapping gave no http or https address"),
                                       address));
            return;
        }
    }
    for (const std::string& address : addresses) services.OpenURL(address);
}

}  // namespace

WebViewMappingPtr WebViewServices::FindMapping(const RemoteItemSpecConstPtr& location)
{
    return GetWebViewMappingsController()->FindMapping(location);
}

RemoteItemSpecPtr WebViewServices::Translate(const RemoteItemSpecConstPtr& location)
{
    return GetWebViewMappingsController()->TranslateToWeb(location);
}

void WebViewServices::ShowMappingEditorSheet(QWidget* parent, const std::string& prompt,
                                             const std::string& explanation,
                                             const std::optional<std::string>& serverURL,
                                             const std::optional<std::string>& webURL, WebViewMappingPtr mapping,
                                             std::vector<RemoteItemSpecPtr> itemsToViewAfterwards)
{
    ShowWebViewMappingEditorSheet64(parent, prompt, explanation, true, serverURL, webURL, true, mapping, false, true,
                                    std::move(itemsToViewAfterwards));
}

void WebViewServices::OpenURL(const std::string& address) { Utilities::OpenURL(address); }

void WebViewServices::Confirm(QWidget* parent, const std::string& message, std::function<void()> confirmed)
{
    LudraController::ConfirmAlertSheet(parent, message, std::nullopt, LocalizedString("OK", "OK button title"),
                                       LocalizedString("Cancel", "Cancel button title"), std::nullopt,
                                       std::move(confirmed), nullptr);
}

WebViewServices& GetWebViewServices()
{
    // Built on the first call and kept as the fallback, which serves again once null is installed.
    static WebViewServices services;
    return Installed() != nullptr ? *Installed() : services;
}

void InstallWebViewServices(WebViewServices* services) { Installed() = services; }

bool IsWebAddress(const std::string& address)
{
    std::string scheme = address.substr(0, address.find(':'));
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return address.find(':') != std::string::npos && (scheme == "http" || scheme == "https");
}

bool HasWebViewMapping(TransferWindow* tw, const std::set<int>& rows)
{
    RemoteItemSpecConstPtr folder = FolderOf(tw);
    if (!folder) return false;
    WebViewServices& services = GetWebViewServices();
    // A folder that translates settles the answer, whatever is selected. The rows are looked at
    // one by one just when the folder itself does not translate.
    if (services.Translate(folder)) return true;
    if (rows.empty() || !tw->file_list) return false;
    // Entry by entry, so that a large selection stops at its first
    // unmapped entry.
    CodedFFname entry;
    for (const int row : rows) {
        // A row the listing cannot supply is passed over and does not turn the answer to false.
        if (!tw->file_list->Get(row, entry)) continue;
        ItemAccessSpecPtr spec =
            Deprecated::ItemAccessSpecForTransferWindowItem(tw, entry.name, entry.code == FOLDER_FF_CODE, true);
        if (!spec || !services.Translate(spec->GetRemoteItemSpec())) return false;
    }
    return true;
}

void OpenInWebView(TransferWindow* tw, const std::set<int>& rows)
{
    if (!FolderOf(tw)) return;
    std::vector<RemoteItemSpecPtr> items = ItemsToView(tw, rows);
    // Nine items open at once; ten bring up the question.
    if (items.size() < kConfirmItemCount) {
        OpenItems(tw, items);
        return;
    }
    // The answer may come after the window has closed, so the callback keeps the id and looks the
    // window up again; if the lookup gives null, nothing opens. The items are captured by copy, so
    // a later change of the selection does not alter what was confirmed.
    const uint32_t id = tw->window_id;
    GetWebViewServices().Confirm(
        WindowOf(tw),
        Replace(LocalizedString("Are you sure you want to view %1% items in your web browser?",
                                "Confirm WebView of many transfer window file list items; %1% is the number of items"),
                std::to_string(items.size())),
        [id, items] {
            if (TransferWindow* window = TransferWindowFromID(id)) OpenItems(window, items);
        });
}

void ShowWebViewMappingSheet(TransferWindow* tw, std::vector<RemoteItemSpecPtr> itemsToViewAfterwards)
{
    RemoteItemSpecConstPtr folder = FolderOf(tw);
    if (!folder) return;
    WebViewServices& services = GetWebViewServices();
    WebViewMappingPtr mapping = services.FindMapping(folder);
    const std::string serverURL = AddressText(folder);
    // With no mapping, the sheet gets the folder's address, no web address and a null mapping.
    // Otherwise it gets the mapping found, together with the folder's present web address.
    if (!mapping) {
        services.ShowMappingEditorSheet(
            WindowOf(tw),
            LocalizedString("WebView setup for %1%",
                            "WebView mapping editor sheet new mapping prompt with known Ludra address; %1% == server "
                            "name"),
            LocalizedString("You are setting up WebView for %1%. Before you can use WebView with this server, you "
                            "need to specify the corresponding web address once:",
                            "WebView mapping editor sheet new mapping prompt with known Ludra address; %1% == server "
                            "name or the folder folder name on the server server name"),
            serverURL, std::nullopt, WebViewMappingPtr(), std::move(itemsToViewAfterwards));
        return;
    }
    // Stays empty when the folder has a mapping but Translate gives nothing for it.
    std::optional<std::string> webURL;
    if (RemoteItemSpecPtr web = services.Translate(folder)) webURL = AddressText(web);
    services.ShowMappingEditorSheet(
        WindowOf(tw),
        LocalizedString("Edit the WebView entry for %1%", "WebView mapping editor sheet edit mapping prompt; %1% == "
                                                          "server name"),
        LocalizedString("You are editing the WebView entry for %1%. Please specify the corresponding web address:",
                        "WebView mapping editor sheet edit mapping prompt; %1% == server name or the folder folder "
                        "name on server name"),
        serverURL, webURL, mapping, std::move(itemsToViewAfterwards));
}
