// When each of a transfer window's actions is offered, and under which
// title: one context of facts about the window and the entries an action
// would work on, read when a menu opens or the toolbar is refreshed, and
// the rules that turn it into an answer. Pure functions over the context,
// so the rules are tested without windows.
#pragma once

#include "engine/window/transfer_window.h"

#include <string>

struct ActionContext {
    bool hasWindow = false;
    int state = 0;  // ludra_state
    bool powerUserAsync = false;
    int32_t authentication = 0;  // 3 SSH (SFTP), 4 TLS
    bool dataChannelProtected = false;
    bool listed = false;       // the folder's listing is (or was) there
    bool mapped = false;       // a web address mapping covers the folder or every entry
    bool hasParent = false;    // the folder shown has a folder above it
    bool canGoBack = false;    // the folder history holds two folders or more
    bool quickLookShowing = false;
    bool copyServerAddresses = false;  // "CopyLudraAddresses"
    SelectionSummary entries;  // the entries concerned
    int entryCount = 0;

    bool Connected() const;
    bool Ready() const;  // connected, and idle or "PowerUserAsync"
    bool Free() const;   // idle, not connected, or "PowerUserAsync"
    bool CanAct() const;  // by the state's kind
    bool NonEmpty() const { return entryCount > 0; }
    bool Multiple() const { return entryCount > 1; }
    bool AnyFolder() const { return entries.folder; }
    bool AllFiles() const { return entryCount > 0 && !entries.not_file; }
};

// The refresh button's enabled state for a window state (ludra_state): on
// when idle, idle-disconnected or keeping the connection alive; while
// stopping, retrying or busy only with "PowerUserAsync"; off when not
// connected.
bool RefreshButtonEnabled(int state, bool powerUserAsync);

// Whether `action` (an action's name, "get", "deleteSelected") is enabled.
// Unknown names are enabled: the window answers every action it lists.
bool ActionEnabled(const std::string& action, const ActionContext& context);
// The title the action's menu item shows now; empty keeps the table's.
std::string ActionTitle(const std::string& action, const ActionContext& context);
// The action a toolbar button stands for with Option (Alt here) and Shift
// held; every other action unchanged.
std::string ActionForModifiers(const std::string& action, bool option, bool shift);

// The titles of the copy items: web addresses or server addresses, one or
// several.
std::string CopyWebTitle(bool several);
std::string CopyServerTitle(bool several);
