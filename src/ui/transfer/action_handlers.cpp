// What each of a transfer window's actions does, and the table that lists
// them. Almost every action hands the engine one command with its flags
// and the entries it concerns; the few with logic of their own (refresh,
// mirror, saving a shortcut, the content scale) say why below.
#include "ui/transfer/window_actions.h"

#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/navigation.h"
#include "engine/browse/selection.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/services/mirror_window_services.h"
#include "engine/services/recent_folders.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "types/type_registry.h"
#include "ui/content_scaling.h"
#include "ui/ludra_controller.h"
#include "ui/transfer/action_engine.h"
#include "ui/transfer/info_window_opener.h"
#include "ui/transfer/later_window_services.h"
#include "ui/transfer/location_file_save.h"
#include "ui/transfer/pasteboard_copy.h"
#include "ui/transfer/quick_look_glue.h"
#include "ui/transfer/quit_question.h"
#include "ui/transfer/selected_item_specs.h"
#include "ui/transfer/window_lifecycle.h"
#include "ui/transfer/send_commands_sheet.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/web_view.h"

#include <QAction>

#include <algorithm>
#include <cmath>

namespace {

// Mirror compares a caught exception's status with this value, so that a cancelled action is
// logged but raises no alert.
constexpr int32_t kUserCancelled = -128;
// ApplyScaleStep clamps to these bounds. At a factor of 1.2 per step, step 7 enlarges the content
// about 3.58 times and step -3 shrinks it to about 0.58.
constexpr short kLargestScaleStep = 7;
constexpr short kSmallestScaleStep = -3;

// The target's indexes count from 0 while the engine's listing indexes count from 1, so handlers
// take their rows from here and not from codedIndexes directly: indexes 0 and 4 become rows 1 and
// 5. The set comes out sorted and free of duplicates, and an empty selection gives an empty set.
std::set<int> Rows(const ActionTarget& target)
{
    std::set<int> rows;
    for (const int coded : target.codedIndexes) rows.insert(coded + 1);
    return rows;
}

// The result can be null, so each handler tests it before it reads the record or passes it on.
TransferWindow* Tw(const ActionTarget& target) { return target.window.Record(); }

// With PowerUserAsync on, every state passes, even a window that is not connected, so a caller
// that needs a connection has to test for it separately, as GoToParent does. With it off, only the
// two idle states pass. The record is read without a null check, which is why callers test tw
// first.
bool BusyGate(TransferWindow* tw)
{
    return PowerUserAsync.Get() || tw->ludra_state == WindowState::IDLE || tw->ludra_state == WindowState::IDLE_DISC;
}

// Sends the command for the target's own rows, with no editor chosen. `ask` goes through to the
// engine unchanged; of the handlers here only EditWith sets it. Without a window record nothing is
// sent.
void Selection(ActionTarget& target, int32_t command, uint64_t flags, bool ask)
{
    if (TransferWindow* tw = Tw(target)) ActionEngine().SelectionCommand(command, tw, Rows(target), flags, ask, nullptr);
}

// Counterpart of Selection for commands that do not take the target's entries: no rows are passed,
// and `ask` is always true.
void Dlog(ActionTarget& target, int32_t command, uint64_t flags)
{
    if (TransferWindow* tw = Tw(target)) ActionEngine().SelectionCommandDlog(command, tw, flags, true, nullptr);
}

// The three false arguments are mayBeFile, refresh and newWindow: the path is taken as a folder,
// opened in this same window, without demanding a fresh listing. Refresh needs a different
// combination and therefore calls ChangeDir itself.
void ChangeTo(ActionTarget& target, const std::string& path)
{
    if (TransferWindow* tw = Tw(target)) ActionEngine().ChangeDir(tw, path, false, false, false);
}

void Help(ActionTarget&) { LudraController::sharedController().displayHelpAnchor("Windows:TransferWindow"); }

void CloneWindow(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    if (tw == nullptr) return;
    TransferWindow* clone = nullptr;
    // The clone's pointer is needed only to make the call; a nonzero status is what matters here,
    // and it goes to an alert that is not tied to a window.
    if (const int32_t status = CloneTransferWindow(tw, &clone); status != 0) ReportError(status, nullptr);
}

void CommandDownArrow(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    // The null test has to come first because BusyGate reads the record. Whether there is
    // something to open is asked of the window's own selection, not of the target's indexes, since
    // DoubleClick is given no rows either.
    if (tw != nullptr && BusyGate(tw) && selection_has_items(tw)) ActionEngine().DoubleClick(tw, false);
}

void Copy(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target))
        CopySelectionToPasteboard(tw, Rows(target), true, target.codedIndexes.empty());
}

void CopyAlternative(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target))
        CopySelectionToPasteboard(tw, Rows(target), false, target.codedIndexes.empty());
}

void Paste(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) PasteIntoFolder(tw);
}

void Duplicate(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) ActionEngine().Duplicate(tw, Rows(target));
}

void GoBack(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    if (tw == nullptr) return;
    // An empty path means there is no folder to go back to, and then the engine is not called at
    // all.
    const std::string path = history_go_back(tw);
    if (!path.empty()) ActionEngine().ChangeDir(tw, path, false, false, false);
}

void GoToParent(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    // The connection is tested apart from BusyGate, because with PowerUserAsync on the gate would
    // also let a window through that is not connected.
    if (tw != nullptr && tw->ludra_state != WindowState::NOT_CONNECTED && BusyGate(tw)) ActionEngine().GoToParent(tw);
}

void Get(ActionTarget& target) { Selection(target, cmd_Get, cmd_flag::get_dnld, false); }
void GetAs(ActionTarget& target)
{
    Selection(target, cmd_Get, cmd_flag::get_dnld | cmd_flag::ask_download_folder, false);
}
// Both "other" variants go through Dlog and so leave the target's rows out; they add
// name_dialog_shown to the flags that the plain variant uses.
void GetOther(ActionTarget& target) { Dlog(target, cmd_Get, cmd_flag::get_dnld | cmd_flag::name_dialog_shown); }
void GetOtherAs(ActionTarget& target)
{
    Dlog(target, cmd_Get, cmd_flag::get_dnld | cmd_flag::ask_download_folder | cmd_flag::name_dialog_shown);
}

void Put(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) ActionEngine().Put(tw);
}

void QuickLook(ActionTarget& target)
{
    // The same action opens and closes the panel. The test comes before the selection is looked
    // at, so an open panel can be closed even when nothing is selected; the validation rule for
    // "quicklook" keeps the item enabled for that case.
    if (IsQuickLookShowing()) {
        CloseQuickLook();
        return;
    }
    Selection(target, cmd_View, cmd_flag::view_quick_look_media, false);
}

void Edit(ActionTarget& target)
{
    // With entries, they are edited directly. With none, the command goes through Dlog with
    // edit_empty_when_missing, which is the case where ActionTitle shows "Edit New Text File…".
    // Changing one of the two means changing the other.
    if (!target.codedIndexes.empty()) {
        Selection(target, cmd_Edit, cmd_flag::edit_with_type_editor, false);
    } else {
        Dlog(target, cmd_Edit, cmd_flag::edit_with_type_editor | cmd_flag::edit_empty_when_missing);
    }
}

// Sends the same command and flags as Edit with entries, but with `ask` set. It has no branch for
// an empty selection, because its validation rule requires at least one entry.
void EditWith(ActionTarget& target) { Selection(target, cmd_Edit, cmd_flag::edit_with_type_editor, true); }
void EditOther(ActionTarget& target)
{
    Dlog(target, cmd_Edit, cmd_flag::edit_with_type_editor | cmd_flag::name_dialog_shown);
}
// Gives the "editWithSubmenu" entry a handler to call, so that firing it has no effect.
void Nothing(ActionTarget&) {}

void EditWithOtherChosen(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) LaterWindowServices().ChooseEditorApplication(tw, Rows(target));
}

void GetInfo(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    if (tw == nullptr) return;
    // An installed opener replaces the later service entirely. An empty one tests false and falls
    // through to ShowInfoWindow, so exactly one of the two is called.
    if (const InfoWindowOpener& open = InstalledInfoWindowOpener()) return open(tw, Rows(target));
    LaterWindowServices().ShowInfoWindow(tw, Rows(target));
}

void NewFolder(ActionTarget& target) { target.window.NewFolder(); }

void WebView(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) OpenInWebView(tw, Rows(target));
}

void WebViewEdit(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) ShowWebViewMappingSheet(tw, {});
}

void Delete(ActionTarget& target) { Selection(target, cmd_Delete, 0, false); }
void DeleteOther(ActionTarget& target) { Dlog(target, cmd_Delete, cmd_flag::name_dialog_shown); }
void GoToFolder(ActionTarget& target) { target.window.GoToFolder(); }

void GoToRecentFolder(ActionTarget& target)
{
    // The folder travels as the data of the QAction that fired, so the action does nothing when
    // called without a sender, with data that cannot become text, or with an empty path.
    if (target.sender == nullptr || !target.sender->data().canConvert<QString>()) return;
    const QString path = target.sender->data().toString();
    if (!path.isEmpty()) ChangeTo(target, path.toStdString());
}

void NewShortcut(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) LaterWindowServices().ChangeBookmark(tw, Rows(target));
}

void ViewAsText(ActionTarget& target) { Selection(target, cmd_View, cmd_flag::no_quick_look, false); }

void ViewVerboseFileList(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    if (tw == nullptr) return;
    // Only the command and its window are filled in, as the file list concerns the folder and not
    // single entries. Unlike SelectionCommand, RunNameCommand returns a status, so a failure has
    // to be reported here.
    NameCommand command;
    command.command = cmd_ViewFileList;
    command.window = tw;
    if (const int32_t status = ActionEngine().RunNameCommand(command); status != 0)
        ReportCommandError(tw, status, std::string());
}

void Mirror(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    if (tw == nullptr || tw->ludra_state == WindowState::NOT_CONNECTED) return;
    try {
        // Starts from the folder the window shows and narrows it to the selection only when that
        // is a single folder. One selected folder is mirrored itself; one selected file, or two
        // folders, leave the window's own location in place.
        ItemAccessSpecPtr spec = Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(tw, true);
        const std::set<int> rows = Rows(target);
        if (spec && indexes_have_folder(tw, rows) && !indexes_are_multiple(tw, rows))
            spec = Deprecated::ItemAccessSpecForSelectedTransferWindowItem(tw, rows);
        // Without a location the mirror window opens empty.
        InstalledService<MirrorWindowServices>::Get().ShowMirrorWindowWithAccessSpec(spec, true, false);
    } catch (...) {
        // Both calls work on the exception being handled, so they must stay inside the catch
        // block. A status of 0 or a cancel ends quietly after the log entry; anything else is
        // reported against this window.
        LogCurrentException();
        const int32_t status = OSStatusFromCurrentException();
        if (status != 0 && status != kUserCancelled) ReportCommandError(tw, status, std::string());
    }
}

void Home(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    // An empty home_dir means that no home folder is known, and changing to an empty path is
    // avoided.
    if (tw != nullptr && tw->home_dir[0] != '\0') ChangeTo(target, tw->home_dir);
}

void OpenFolder(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    if (tw == nullptr || target.codedIndexes.empty()) return;
    CodedFFnameList names;
    get_names_at_indexes(tw, Rows(target), names);
    CodedFFname first;
    // The list counts from 1, so this is its first name. Only that one is opened even if several
    // rows were given; the validation rule offers the action for a single entry only.
    if (names.Get(1, first)) ChangeTo(target, first.name);
}

void Refresh(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    if (tw == nullptr) return;
    // Kinds and icons are looked up again.
    AbstractType::Registry::FlushCaches();
    std::string folder;
    bool known = true;
    // Picks the folder to list again. A listing that is valid, or was, gives the folder on
    // display; failing that, the working directory is used if it is valid. With neither, `folder`
    // stays empty and `known` keeps the cache from being asked about an empty path.
    if (tw->file_list_valid || tw->file_list_was_valid) {
        folder = tw->list_dir;
    } else if (tw->work_dir_valid) {
        folder = tw->work_dir;
    } else {
        known = false;
    }
    // The cached listing has to go before ChangeDir runs, or the old entries could still be found
    // under the same host, user and folder.
    if (known) ForgetCachedFileList(tw->hostname, tw->username, folder);
    // The fourth argument asks for a refresh. The call is made even when no folder was found, with
    // an empty path.
    ActionEngine().ChangeDir(tw, folder, false, true, false);
}

void Stop(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) ActionEngine().Cancel(tw);
}

void SendCommands(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) ShowSendCommandsSheet(tw);
}

void ToggleEncryption(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) ActionEngine().ToggleEncryption(tw);
}

void ClearRecentDirectories(ActionTarget& target)
{
    TransferWindow* tw = Tw(target);
    if (tw == nullptr) return;
    // Recent folders are cleared by host and user name, not by window. This comes before
    // state_kind_changed, so that whatever the notification updates sees the cleared list.
    ClearRecentFolders(tw->hostname, tw->username);
    state_kind_changed(tw);
}

void SaveShortcut(ActionTarget& target)
{
    if (TransferWindow* tw = Tw(target)) SaveShortcutForRows(target.window, tw, Rows(target));
}

// Takes an int so that a step one past either bound arrives intact and is clamped before it is
// narrowed to short. At step 7, Bigger asks for 8 and gets 7 again; at -3, Smaller asks for -4 and
// stays at -3. The preference is stored first, then the given window is rescaled; other windows
// are not touched here.
void ApplyScaleStep(TransferWindowController& window, int step)
{
    const short stored = short(std::clamp(step, int(kSmallestScaleStep), int(kLargestScaleStep)));
    DefaultTransferWindowConentScale.Set(stored);
    UpdateContentScale(window, stored);
}

void IncreaseContentScale(ActionTarget& target)
{
    ApplyScaleStep(target.window, DefaultTransferWindowConentScale.Get() + 1);
}
void DecreaseContentScale(ActionTarget& target)
{
    ApplyScaleStep(target.window, DefaultTransferWindowConentScale.Get() - 1);
}
// Step 0 is the unscaled size, since 1.2 to the power 0 is 1.
void ResetContentScale(ActionTarget& target) { ApplyScaleStep(target.window, 0); }
void ShowFindPanel(ActionTarget& target) { target.window.ShowSearchBar(); }
void HideFindPanel(ActionTarget& target) { target.window.HideSearchBar(); }
void Close(ActionTarget& target) { target.window.close(); }
void Quit(ActionTarget&) { RequestApplicationQuit(); }

QKeySequence Keys(int combination) { return QKeySequence(combination); }

}  // namespace

// Turns a step into a factor of 1.2 to that power: step 2 gives 1.44, step -1 about 0.83. The step
// is used as given, so a caller other than ApplyScaleStep has to keep it in range itself. A window
// without a central widget is left alone.
void UpdateContentScale(TransferWindowController& window, short step)
{
    if (QWidget* content = window.centralWidget()) setContentScale(*content, std::pow(1.2, step));
}

// Each entry pairs an action's name with its title, shortcut, menu, toolbar button and handler.
// The names are keys: the rules, titles and modifier variants in action_validation.cpp look them
// up as plain strings. A name changed only here loses its rule without any error, because
// ActionEnabled enables names it does not know.
const std::vector<WindowAction>& TransferWindowActions()
{
    using Q = QKeySequence;
    // The modifiers are held as ints so that they combine with each other and with a Qt::Key into
    // the single int that Keys takes.
    const int ctrl = Qt::CTRL;
    const int shift = Qt::SHIFT;
    const int alt = Qt::ALT;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. QT_TR_NOOP only marks a title for translation and leaves the text as it is, so
    // translating is left to whoever shows it. Toolbar entries carry the handler of their plain
    // variant; the variant for held keys is found through ActionForModifiers, whose results must
    // be names in this table.
    static const std::vector<WindowAction> kActions = {
        // File
        {"newShortcut", QT_TR_NOOP("New Shortcut…"), Keys(ctrl | shift | Qt::Key_K), "File", nullptr, NewShortcut},
        {"cloneWindow", QT_TR_NOOP("Clone Window"), Keys(ctrl | shift | Qt::Key_D), "File", nullptr, CloneWindow},
        {"saveShortcut", QT_TR_NOOP("Save Shortcut…"), Q(Q::Save), "File", nullptr, SaveShortcut},
        {"close", QT_TR_NOOP("Close"), Q(Q::Close), "File", nullptr, Close},
        {"quit", QT_TR_NOOP("Quit"), Q(Q::Quit), "File", nullptr, Quit},
        // Edit
        {"copy", QT_TR_NOOP("Copy"), Q(Q::Copy), "Edit", nullptr, Copy},
        {"copyAlternative", QT_TR_NOOP("Copy Ludra Address"), Keys(ctrl | alt | Qt::Key_C), "Edit", nullptr,
         CopyAlternative},
        {"paste", QT_TR_NOOP("Paste"), Q(Q::Paste), "Edit", nullptr, Paste},
        {"duplicate", QT_TR_NOOP("Duplicate"), Keys(ctrl | Qt::Key_D), "Edit", nullptr, Duplicate},
        {"deleteSelected", QT_TR_NOOP("Delete Items…"), Keys(ctrl | Qt::Key_Backspace), "Edit", nullptr, Delete},
        {"delete", QT_TR_NOOP("Delete"), Q(), nullptr, nullptr, Delete},
        {"deleteOther", QT_TR_NOOP("Delete Other…"), Keys(ctrl | shift | Qt::Key_Backspace), "Edit", nullptr,
         DeleteOther},
        {"performFindPanelAction", QT_TR_NOOP("Find"), Q(Q::Find), "Edit", nullptr, ShowFindPanel},
        {"hideFindPanel", QT_TR_NOOP("Hide Search Bar"), Q(), "Edit", nullptr, HideFindPanel},
        // View
        {"viewAsText", QT_TR_NOOP("View as Text"), Keys(ctrl | shift | Qt::Key_T), "View", nullptr, ViewAsText},
        {"quicklook", QT_TR_NOOP("Quick Look"), Keys(ctrl | Qt::Key_Y), "View", nullptr, QuickLook},
        {"viewVerboseFileList", QT_TR_NOOP("View File List"), Keys(ctrl | shift | Qt::Key_L), "View", nullptr,
         ViewVerboseFileList},
        {"refresh", QT_TR_NOOP("Refresh"), Keys(ctrl | Qt::Key_R), "View", nullptr, Refresh},
        {"increaseContentScale", QT_TR_NOOP("Bigger"), Q(Q::ZoomIn), "View", nullptr, IncreaseContentScale},
        {"decreaseContentScale", QT_TR_NOOP("Smaller"), Q(Q::ZoomOut), "View", nullptr, DecreaseContentScale},
        {"resetContentScale", QT_TR_NOOP("Actual Size"), Keys(ctrl | Qt::Key_0), "View", nullptr,
         ResetContentScale},
        // Go
        {"goBack", QT_TR_NOOP("Back"), Keys(ctrl | Qt::Key_BracketLeft), "Go", nullptr, GoBack},
        {"goToParent", QT_TR_NOOP("Parent Folder"), Keys(ctrl | Qt::Key_Up), "Go", "parentFolderButton",
         GoToParent},
        {"commandDownArrow", QT_TR_NOOP("Open"), Keys(ctrl | Qt::Key_Down), "Go", nullptr, CommandDownArrow},
        {"openFolder", QT_TR_NOOP("Open Folder"), Q(), nullptr, nullptr, OpenFolder},
        {"home", QT_TR_NOOP("Home"), Keys(ctrl | shift | Qt::Key_H), "Go", nullptr, Home},
        {"goToFolder", QT_TR_NOOP("Go to Folder…"), Keys(ctrl | shift | Qt::Key_O), "Go", nullptr, GoToFolder},
        {"goToRecentFolder", QT_TR_NOOP("Recent Folder"), Q(), nullptr, nullptr, GoToRecentFolder},
        {"clearRecentDirectories", QT_TR_NOOP("Clear Recent Folders"), Q(), "Go", nullptr, ClearRecentDirectories},
        // Remote
        {"get", QT_TR_NOOP("Get"), Keys(ctrl | Qt::Key_G), "Remote", nullptr, Get},
        {"getAs", QT_TR_NOOP("Get As…"), Keys(ctrl | alt | Qt::Key_G), "Remote", nullptr, GetAs},
        {"getOther", QT_TR_NOOP("Get Other…"), Keys(ctrl | shift | Qt::Key_G), "Remote", nullptr, GetOther},
        {"getOtherAs", QT_TR_NOOP("Get Other As…"), Keys(ctrl | alt | shift | Qt::Key_G), "Remote", nullptr,
         GetOtherAs},
        {"put", QT_TR_NOOP("Put"), Keys(ctrl | Qt::Key_U), "Remote", "putButton", Put},
        {"edit", QT_TR_NOOP("Edit"), Keys(ctrl | Qt::Key_E), "Remote", nullptr, Edit},
        {"editWith", QT_TR_NOOP("Edit With…"), Keys(ctrl | alt | Qt::Key_E), "Remote", nullptr, EditWith},
        {"editOther", QT_TR_NOOP("Edit Other…"), Keys(ctrl | shift | Qt::Key_E), "Remote", nullptr, EditOther},
        {"editWithSubmenu", QT_TR_NOOP("Edit With"), Q(), nullptr, nullptr, Nothing},
        {"editWithOtherChosen", QT_TR_NOOP("Other…"), Q(), nullptr, nullptr, EditWithOtherChosen},
        {"newFolder", QT_TR_NOOP("New Folder…"), Keys(ctrl | shift | Qt::Key_N), "Remote", nullptr, NewFolder},
        {"getInfo", QT_TR_NOOP("Get Info"), Keys(ctrl | Qt::Key_I), "Remote", nullptr, GetInfo},
        {"webview", QT_TR_NOOP("WebView"), Keys(ctrl | Qt::Key_B), "Remote", nullptr, WebView},
        {"webviewEdit", QT_TR_NOOP("WebView…"), Keys(ctrl | alt | Qt::Key_B), "Remote", nullptr, WebViewEdit},
        {"mirror", QT_TR_NOOP("Mirror…"), Keys(ctrl | Qt::Key_M), "Remote", nullptr, Mirror},
        {"sendFTPcommands", QT_TR_NOOP("Send FTP Commands…"), Keys(ctrl | shift | Qt::Key_Y), "Remote", nullptr,
         SendCommands},
        {"toggleEncryption", QT_TR_NOOP("Enable Encryption"), Q(), "Remote", nullptr, ToggleEncryption},
        {"stopRemoteOperation", QT_TR_NOOP("Stop"), Keys(ctrl | Qt::Key_Period), "Remote", "stopButton", Stop},
        // Toolbar buttons that stand for a variant chosen by the modifier keys
        {"getFromToolbar", QT_TR_NOOP("Get"), Q(), nullptr, "getButton", Get},
        {"editFromToolbar", QT_TR_NOOP("Edit"), Q(), nullptr, "editButton", Edit},
        {"webviewFromToolbar", QT_TR_NOOP("WebView"), Q(), nullptr, "webviewButton", WebView},
        {"deleteFromToolbar", QT_TR_NOOP("Delete"), Q(), nullptr, "deleteButton", Delete},
        {"refreshButton", QT_TR_NOOP("Refresh"), Q(), nullptr, "refreshButton", Refresh},
        // Help
        {"help", QT_TR_NOOP("Transfer Window Help"), Q(Q::HelpContents), "Help", nullptr, Help},
    };
    return kActions;
}
