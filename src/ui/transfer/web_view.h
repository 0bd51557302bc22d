// Opening the web pages of a transfer window's entries in the browser, and
// the sheet that sets up or edits the web address mapping of its folder.
// What they need of the mappings, the browser and the confirmation goes
// through WebViewServices, which tests replace.
#pragma once

#include "model/remote_item_spec.h"
#include "webmap/webview_mapping.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QWidget;
struct TransferWindow;

class WebViewServices {
public:
    virtual ~WebViewServices() = default;
    // The program's mappings, server to web.
    virtual WebViewMappingPtr FindMapping(const RemoteItemSpecConstPtr& location);
    virtual RemoteItemSpecPtr Translate(const RemoteItemSpecConstPtr& location);
    virtual void ShowMappingEditorSheet(QWidget* parent, const std::string& prompt, const std::string& explanation,
                                        const std::optional<std::string>& serverURL,
                                        const std::optional<std::string>& webURL, WebViewMappingPtr mapping,
                                        std::vector<RemoteItemSpecPtr> itemsToViewAfterwards);
    // Hands the address to the browser.
    virtual void OpenURL(const std::string& address);
    // Asks on the window; `confirmed` runs on OK only.
    virtual void Confirm(QWidget* parent, const std::string& message, std::function<void()> confirmed);
};

WebViewServices& GetWebViewServices();
// None: the program's own again. The caller keeps it alive while installed.
void InstallWebViewServices(WebViewServices* services);

// Whether a mapping translates the window's folder, or every one of the
// entries at `rows` (listing indexes, 1-based).
bool HasWebViewMapping(TransferWindow* tw, const std::set<int>& rows);
// The web page of each entry at `rows` (the folder when none), in order;
// asks first from 10 items on; when one has no web address, none opens and
// the mapping sheet comes up with every item.
void OpenInWebView(TransferWindow* tw, const std::set<int>& rows);
void ShowWebViewMappingSheet(TransferWindow* tw, std::vector<RemoteItemSpecPtr> itemsToViewAfterwards);
// True for the http and https addresses a browser is given.
bool IsWebAddress(const std::string& address);
