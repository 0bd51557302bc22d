#include "ui/transfer/window_actions.h"

#include "engine/browse/selection.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "ui/transfer/quit_question.h"
#include "ui/transfer/transfer_window_controller.h"

namespace {

bool Connected(const TransferWindowController& window)
{
    return window.Record() != nullptr && window.Record()->ludra_state != WindowState::NOT_CONNECTED;
}

bool Gated(const TransferWindowController& window) { return window.Record() != nullptr && window.AcceptsUserCommand(); }

bool GatedAndConnected(const TransferWindowController& window) { return Connected(window) && Gated(window); }

bool HasSelection(const TransferWindowController& window) { return window.SelectedItemCount() > 0; }

bool Always(const TransferWindowController&) { return true; }

bool RefreshEnabled(const TransferWindowController& window)
{
    return window.Record() != nullptr && RefreshButtonEnabled(window.Record()->ludra_state, PowerUserAsync.Get());
}

}  // namespace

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
    return false;
}

const std::vector<WindowAction>& TransferWindowActions()
{
    static const std::vector<WindowAction> kActions = {
        {"getAction", QT_TR_NOOP("Get"), QKeySequence(Qt::CTRL | Qt::Key_G), "Remote", true,
         [](const TransferWindowController& w) { return Gated(w) && HasSelection(w); },
         [](TransferWindowController& w) { w.Get(); }},
        {"getOtherAction", QT_TR_NOOP("Get by Name…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), "Remote",
         false, Gated, [](TransferWindowController& w) { w.GetOther(); }},
        {"putAction", QT_TR_NOOP("Put"), QKeySequence(Qt::CTRL | Qt::Key_U), "Remote", true, GatedAndConnected,
         [](TransferWindowController& w) { w.Put(); }},
        {"parentFolderAction", QT_TR_NOOP("Parent Folder"), QKeySequence(Qt::CTRL | Qt::Key_Up), "Remote", true,
         GatedAndConnected, [](TransferWindowController& w) { w.GoToParent(); }},
        {"refreshAction", QT_TR_NOOP("Refresh"), QKeySequence(Qt::CTRL | Qt::Key_R), "Remote", true, RefreshEnabled, [](TransferWindowController& w) { w.Refresh(); }},
        {"stopAction", QT_TR_NOOP("Stop"), QKeySequence(Qt::CTRL | Qt::Key_Period), "Remote", true, Connected,
         [](TransferWindowController& w) { w.Stop(); }},
        {"goToFolderAction", QT_TR_NOOP("Go to Folder…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), "Remote",
         false, GatedAndConnected, [](TransferWindowController& w) { w.GoToFolder(); }},
        {"newFolderAction", QT_TR_NOOP("New Folder…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), "Remote",
         false, GatedAndConnected, [](TransferWindowController& w) { w.NewFolder(); }},
        {"findAction", QT_TR_NOOP("Find"), QKeySequence::Find, "Edit", false, Always,
         [](TransferWindowController& w) { w.ShowSearchBar(); }},
        {"closeAction", QT_TR_NOOP("Close"), QKeySequence::Close, "File", false, Always,
         [](TransferWindowController& w) { w.close(); }},
        {"quitAction", QT_TR_NOOP("Quit"), QKeySequence::Quit, "File", false, Always,
         [](TransferWindowController&) { RequestApplicationQuit(); }},
    };
    return kActions;
}
