/*
 * Decides from an ActionContext whether an action is enabled, which title it shows and which
 * variant a toolbar button stands for. ActionEnabled looks the action's name up in a table of
 * small predicates, most of them built on the context's own tests of the window state. Those tests
 * differ on purpose-relevant points: some compare exact states, others go by the state's kind, and
 * PowerUserAsync loosens several of them. Nothing here changes the window, so the answers are only
 * as current as the context passed in.
 */
#include "ui/transfer/action_validation.h"

#include "core/localized_string.h"
#include "engine/window/window_states.h"

#include <map>

namespace {

// These match the context's authentication value: SSH rules out sending FTP commands, and TLS is
// required for switching encryption.
constexpr int32_t kSSHAuthentication = 3;
constexpr int32_t kTLSAuthentication = 4;

// Compares two exact states, whereas QuietKind goes by kind and so also accepts a connection that
// is being kept alive.
bool Idle(int state) { return state == WindowState::IDLE || state == WindowState::IDLE_DISC; }

// Accepts the same three kinds that RefreshButtonEnabled turns on unconditionally, but takes no
// account of PowerUserAsync: "sendFTPcommands" stays off in a busy window even with that
// preference.
bool QuietKind(int state)
{
    const EStateKind kind = state_kind(state);
    return kind == kind_ClosedAfterIdle || kind == kind_Idle || kind == kind_KeepAlive;
}

using Rule = bool (*)(const ActionContext&);

// Filled once, on first use. The predicates must not capture anything, because only then do the
// lambdas convert to the plain function pointer Rule. A name assigned twice would keep its last
// rule.
const std::map<std::string, Rule>& Rules()
{
    static const std::map<std::string, Rule> rules = [] {
        std::map<std::string, Rule> table;
        auto actWithEntries = [](const ActionContext& c) { return c.CanAct() && c.NonEmpty(); };
        for (const char* name : {"get", "getAs", "deleteSelected", "delete"}) table[name] = actWithEntries;
        auto act = [](const ActionContext& c) { return c.CanAct(); };
        for (const char* name : {"getOther", "getOtherAs", "editOther", "newFolder", "deleteOther", "goToFolder",
                                 "mirror", "home", "refresh"})
            table[name] = act;
        // Stricter than `act`: while a connection is kept alive CanAct holds, but Ready does not
        // unless PowerUserAsync is on.
        auto ready = [](const ActionContext& c) { return c.Ready(); };
        table["put"] = ready;
        table["viewVerboseFileList"] = ready;
        table["refreshButton"] = [](const ActionContext& c) { return RefreshButtonEnabled(c.state, c.powerUserAsync); };
        table["goBack"] = [](const ActionContext& c) { return c.CanAct() && c.canGoBack; };
        table["quicklook"] = [](const ActionContext& c) {
            // An open panel enables the item by itself, since the action then closes it and needs
            // neither entries nor an idle window.
            return c.quickLookShowing || (c.NonEmpty() && !c.AnyFolder() && c.CanAct());
        };
        auto filesOnly = [](const ActionContext& c) { return c.NonEmpty() && !c.AnyFolder() && c.CanAct(); };
        for (const char* name : {"editWith", "editWithSubmenu", "viewAsText"}) table[name] = filesOnly;
        // Entries are not required, unlike for "editWith": with none selected the action starts a
        // new text file.
        table["edit"] = [](const ActionContext& c) { return !c.AnyFolder() && c.CanAct(); };
        // In a busy window without PowerUserAsync, two selected files still pass through AllFiles,
        // while a file and a folder together have to wait until the window is free.
        table["getInfo"] = [](const ActionContext& c) { return c.NonEmpty() && (c.Free() || c.AllFiles()); };
        auto listed = [](const ActionContext& c) { return c.listed; };
        table["webview"] = listed;
        table["webviewEdit"] = listed;
        table["openFolder"] = [](const ActionContext& c) {
            return c.entryCount == 1 && (c.entries.folder || c.entries.alias) && c.CanAct();
        };
        table["goToParent"] = [](const ActionContext& c) { return c.hasParent && c.CanAct(); };
        table["sendFTPcommands"] = [](const ActionContext& c) {
            return c.authentication != kSSHAuthentication && QuietKind(c.state);
        };
        // A window that is already stopping is of another kind, so a second stop is not offered.
        table["stopRemoteOperation"] = [](const ActionContext& c) {
            const EStateKind kind = state_kind(c.state);
            return kind == kind_Receiving || kind == kind_Other;
        };
        // Free also holds when not connected, so encryption can be switched before a connection
        // exists.
        table["toggleEncryption"] = [](const ActionContext& c) {
            return c.Free() && c.authentication == kTLSAuthentication;
        };
        table["newShortcut"] = [](const ActionContext& c) { return Idle(c.state); };
        table["saveShortcut"] = [](const ActionContext& c) { return c.Connected(); };
        return table;
    }();
    return rules;
}

}  // namespace

bool ActionContext::Connected() const { return state != WindowState::NOT_CONNECTED; }

bool ActionContext::Ready() const { return Connected() && (powerUserAsync || Idle(state)); }

// Unlike Ready, this accepts a window without a connection; with PowerUserAsync it holds in every
// state.
bool ActionContext::Free() const { return powerUserAsync || Idle(state) || state == WindowState::NOT_CONNECTED; }

// Shares the refresh button's test, so a change there shifts every rule built on CanAct.
bool ActionContext::CanAct() const { return RefreshButtonEnabled(state, powerUserAsync); }

bool RefreshButtonEnabled(int state, bool powerUserAsync)
{
    switch (state_kind(state)) {
    case kind_NotConnected: return false;
    case kind_ClosedAfterIdle:
    case kind_Idle:
    case kind_KeepAlive: return true;
    case kind_Stopping:
    case kind_Receiving:
    case kind_Other: return powerUserAsync;
    }
    return false;  // a state of no kind
}

// The result is the name of a regular action, whose own rule and title then apply. With Option and
// Shift both held, "getFromToolbar" becomes "getOtherAs", but "editFromToolbar" becomes "editWith"
// because Option wins. WebView ignores Shift, and Delete ignores Option.
std::string ActionForModifiers(const std::string& action, bool option, bool shift)
{
    if (action == "getFromToolbar") return option ? (shift ? "getOtherAs" : "getAs") : (shift ? "getOther" : "get");
    if (action == "editFromToolbar") return option ? "editWith" : (shift ? "editOther" : "edit");
    if (action == "webviewFromToolbar") return option ? "webviewEdit" : "webview";
    if (action == "deleteFromToolbar") return shift ? "deleteOther" : "deleteSelected";
    return action;
}

bool ActionEnabled(const std::string& action, const ActionContext& context)
{
    // Without a window everything is off, including names that have no rule.
    if (!context.hasWindow) return false;
    const auto rule = Rules().find(action);
    return rule == Rules().end() || rule->second(context);
}

std::string CopyWebTitle(bool several)
{
    return several ? LocalizedString("Copy Web Addresses", "Copy command for several items")
                   : LocalizedString("Copy Web Address", "Copy command for one item");
}

std::string CopyServerTitle(bool several)
{
    return several ? LocalizedString("Copy Ludra Addresses", "Copy command for several items")
                   : LocalizedString("Copy Ludra Address", "Copy command for one item");
}

std::string ActionTitle(const std::string& action, const ActionContext& context)
{
    if (action == "get") return LocalizedString("Get", "Get command");
    if (action == "getAs") return LocalizedString("Get As…", "Get command");
    if (action == "getOther") return LocalizedString("Get Other…", "Get command");
    if (action == "getOtherAs") return LocalizedString("Get Other As…", "Get command");
    if (action == "quicklook")
        return context.quickLookShowing ? LocalizedString("Close Quick Look", "Quick Look command")
                                        : LocalizedString("Quick Look", "Quick Look command");
    if (action == "edit")
        return context.NonEmpty() ? LocalizedString("Edit", "Edit command")
                                  : LocalizedString("Edit New Text File…", "Edit command");
    if (action == "webview")
        return context.mapped ? LocalizedString("WebView", "WebView command")
                              : LocalizedString("WebView…", "WebView command");
    // A count of 0 takes the plural title as well.
    if (action == "deleteSelected")
        return context.entryCount == 1 ? LocalizedString("Delete Item…", "Delete command")
                                       : LocalizedString("Delete Items…", "Delete command");
    if (action == "toggleEncryption")
        return context.authentication == kTLSAuthentication && context.dataChannelProtected
                   ? LocalizedString("Disable Encryption", "Encryption command")
                   : LocalizedString("Enable Encryption", "Encryption command");
    if (action == "saveShortcut") {
        // Nothing selected, or one folder: a droplet.
        const bool droplet = context.entryCount == 0 || (context.entryCount == 1 && context.entries.folder);
        return droplet ? LocalizedString("Save Droplet Shortcut…", "Save shortcut command")
                       : LocalizedString("Save Shortcut…", "Save shortcut command");
    }
    return {};
}
