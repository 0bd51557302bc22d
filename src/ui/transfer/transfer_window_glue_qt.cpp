#include "ui/transfer/transfer_window_glue_qt.h"

#include "core/error.h"
#include "core/debug_services.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_notifications.h"
#include "core/text_conversion.h"
#include "core/transcript.h"
#include "core/transcript_text.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/selection.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/connect/connect.h"
#include "engine/connect/new_connection_window.h"
#include "engine/window/disconnect.h"
#include "engine/files/local_folder_answers.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/address_text.h"
#include "model/listed_names.h"
#include "prefs/preferences_table.h"
#include "prefs/text_encoding_preferences.h"
#include "protocol/gftp.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "model/transfer_window_access.h"
#include "ui/transfer/busy_cursor.h"
#include "ui/transfer/dragged_files.h"
#include "ui/transfer/quick_look_glue.h"
#include "ui/transfer/shortcut_pasteboard_writer.h"
#include "ui/transfer/enter_password_window_controller.h"
#include "ui/transfer/action_engine.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/listing_order.h"
#include "ui/transfer/put_panel.h"
#include "ui/transfer/selection_summary.h"
#include "ui/transfer/server_error_description.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_status_entry.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_lifecycle.h"
#include "ui/transfer/window_texts.h"
#include "ui/transfer/window_title.h"
#include "ui/ludra_controller.h"
#include "ui/panel_runners.h"
#include "ui/security_lock_icon.h"
#include "ui/window_ref.h"
#include "ui/webmap/webview_sheet_controller.h"

#include <QMenu>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTableView>
#include <QUrl>

#include <cstring>

namespace {

constexpr int kWholeText = 32767;

std::string Substituted(std::string text, const char* placeholder, const std::string& value)
{
    if (const size_t at = text.find(placeholder); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// The server a password sheet asks for: the one the address names, else
// the window's own.
RemoteItemSpec PasswordItem(TransferWindow* tw, const std::string& url)
{
    if (!url.empty()) {
        if (RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {}))
            return *spec;
    }
    return *Deprecated::ItemAccessSpecForTransferWindowServer(tw, includePassword_No, false)->GetRemoteItemSpec();
}

std::optional<std::string> GivenPrompt(const std::string& prompt)
{
    return prompt.empty() ? std::nullopt : std::optional(prompt);
}

std::string ErrorText(DomainError error, const char* serverMessage)
{
    char text[1024];
    GetErrorText(error, serverMessage, text, sizeof text);
    return text;
}

// Where a folder chooser for a download starts: the download folder when
// it is there, else the desktop's Downloads folder when that is, else the
// home folder; never the folder the program was started in. Makes nothing.
QString DownloadChooserFolder()
{
    try {
        if (const std::optional<Utilities::FileRef> folder = DownloadFolder.Get().Resolve())
            return QString::fromStdString(folder->GetPath());
    } catch (...) {
        LogCurrentException();
    }
    constexpr OSType kDownloadsFolder = 0x646F776E;  // 'down'
    if (const std::optional<Utilities::FileRef> downloads =
            Utilities::TryFindFolder(Utilities::kUserDomain, kDownloadsFolder, false))
        return QString::fromStdString(downloads->GetPath());
    return QDir::homePath();
}

// A continuation that finds its window again by id; none once it closed.
template <class Action>
auto ForWindow(TransferWindow* tw, Action action)
{
    return [id = tw->window_id, action = std::move(action)](auto&&... arguments) {
        if (TransferWindow* window = TransferWindowFromID(id)) action(window, arguments...);
    };
}

}  // namespace

// ---- Window ----

void QtTransferWindowGlue::SetTransferWindowTitle(TransferWindow* tw, const std::string& title)
{
    if (TransferWindowController* window = ControllerOf(tw))
        window->setWindowTitle(QString::fromStdString(ListedNameAsText(title)) + "[*]");
}

void QtTransferWindowGlue::UpdateTransferWindowTitle(TransferWindow* tw) { UpdateTransferWindowTitleAndIcon(tw); }

void QtTransferWindowGlue::SetTransferWindowEdited(TransferWindow* tw, bool edited)
{
    if (TransferWindowController* window = ControllerOf(tw)) window->setWindowModified(edited);
}

void QtTransferWindowGlue::UpdateToolbarAndButtons(TransferWindow* tw)
{
    if (TransferWindowController* window = ControllerOf(tw)) window->UpdateButtons();
}

void QtTransferWindowGlue::SetSecurityIcon(TransferWindow* tw, const IProtocol& protocol, uint32_t authentication,
                                           uint32_t protection)
{
    if (TransferWindowController* window = ControllerOf(tw))
        SetSecurityLockIcon(window->SecurityIcon(), protocol, SecurityOptions::AuthenticationType(authentication),
                            SecurityOptions::ProtectionType(protection));
}

void QtTransferWindowGlue::UpdateBusyCursor(TransferWindow* tw)
{
    tw->busy_cursor = IsTransferWindowBusy(tw);
    UpdateRunnerCursor(tw);
}

bool QtTransferWindowGlue::IsTransferWindowOpen(TransferWindow* tw)
{
    return tw->window_open && ControllerOf(tw) != nullptr;
}

bool QtTransferWindowGlue::IsTransferWindowMain(TransferWindow* tw)
{
    TransferWindowController* window = ControllerOf(tw);
    return window != nullptr && window->isActiveWindow();
}

void QtTransferWindowGlue::BringTransferWindowToFront(TransferWindow* tw)
{
    if (TransferWindowController* window = ControllerOf(tw)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void QtTransferWindowGlue::ShowTransferWindow(TransferWindow* tw)
{
    if (TransferWindowController* window = ControllerOf(tw)) window->show();
}

TransferWindow* QtTransferWindowGlue::FindOrOpenTransferWindow(const RemoteItemSpec& spec, int32_t connection_type,
                                                               bool protection, TransferWindow* window,
                                                               bool new_window, bool queue)
{
    try {
        return RouteTransferWindow(spec, connection_type, protection, window, new_window, queue);
    } catch (...) {
        // The dispatcher reports the missing window (-108).
        return nullptr;
    }
}

TransferWindow* QtTransferWindowGlue::NewTransferWindow()
{
    TransferWindow* tw = nullptr;
    ::NewTransferWindow(std::string(), &tw);
    return tw;
}

TransferWindow* QtTransferWindowGlue::NewTitledTransferWindow(const std::string& title, const std::string&, int16_t,
                                                              const Rect&)
{
    TransferWindow* tw = nullptr;
    ::NewTransferWindow(title, &tw);
    return tw;
}

void QtTransferWindowGlue::CloseTransferWindow(TransferWindow* tw)
{
    if (TransferWindowController* window = ControllerOf(tw)) window->CloseWithoutAsking();
}

void QtTransferWindowGlue::EndTransferWindowSheet(TransferWindow* tw)
{
    if (QDialog* sheet = OpenSheetOf(ControllerOf(tw))) sheet->done(0);
}

static ConnectSheetOpener& InstalledConnectSheetOpener();

void QtTransferWindowGlue::HandleWindowException(TransferWindow* tw)
{
    try {
        throw;
    } catch (const TransferWindowError& failure) {
        // The failure carries the engine's error and the server's reply;
        // the exception object itself names no error of its own.
        ShowServerErrorSheet(failure);
        return;
    } catch (...) {
    }
    ReportCurrentExceptionInWindow(ToWindowRef(tw != nullptr ? ControllerOf(tw) : nullptr));
}

void QtTransferWindowGlue::ShowServerErrorSheet(const TransferWindowError& failure)
{
    const ErrorDescription description = DescribeServerError(failure);
    // Someone working in another program hears that Ludra needs them.
    if (ApplicationIsInBackground) do_notif(1, NotifySound.Get().c_str(), true);
    TransferWindow* tw = failure.window != nullptr ? TransferWindowFromID(failure.window->window_id) : nullptr;
    TransferWindowController* window = ControllerOf(tw);
    if (window == nullptr) return;
    // One error at a time: a second one while the first is read is already
    // in the transcript, and leaves the windows as they stand (raising the
    // window would put it over the first error's alert).
    if (TransferWindowHasSheet(tw) && IsErrorAlertShowing(tw)) return;
    if (!IsTransferWindowMain(tw)) BringTransferWindowToFront(tw);
    if (TransferWindowHasSheet(tw)) {
        // Over any other sheet the error comes in an alert of its own.
        RunErrorAlert(description.message, description.explanation, description.help);
        return;
    }
    // A failure that ends the session: once the error is read, the window
    // is disconnected and its connect sheet comes back with the error.
    // Without the connect windows there is no sheet to come back to.
    std::function<void()> dismissed;
    if (failure.offerNewConnection && InstalledConnectSheetOpener()) {
        dismissed = [id = tw->window_id, error = failure.error] {
            TransferWindow* record = TransferWindowFromID(id);
            if (record == nullptr) return;
            disconnect_window(record, false, false, false);
            new_connection_window(record, std::nullopt, error, false);
        };
    }
    ::ErrorAlertSheet(ToWindowRef(window), description.message, description.explanation, description.help,
                      std::move(dismissed));
}

void QtTransferWindowGlue::ReportCommandError(TransferWindow* tw, int32_t status, const std::string& text)
{
    const std::string message = ErrorText(DomainError::FromOSStatus(int16_t(status)), text.empty() ? nullptr : text.c_str());
    if (tw == nullptr || ControllerOf(tw) == nullptr) {
        ReportTransferWindowError(status, text.empty() ? nullptr : text.c_str());
        return;
    }
    // Poll requests that arrive while the error is put up wait for its end.
    const bool polling = tw->polling;
    tw->polling = true;
    try {
        ::ErrorAlertSheet(ToWindowRef(ControllerOf(tw)), message, std::nullopt, std::nullopt, nullptr);
    } catch (...) {
        LogCurrentException();
    }
    tw->polling = polling;
    poll_later(tw, EngineTickCount());
}

// ---- Sheets ----

void QtTransferWindowGlue::ChooseLocalFolderSheet(TransferWindow* tw, const std::string& prompt,
                                                  const std::string& button)
{
    TransferWindowController* window = ControllerOf(tw);
    QFileDialog* panel = ChooseFolderPanel(
        window, prompt, button.empty() ? std::nullopt : std::optional(button),
        ForWindow(tw, [](TransferWindow* record, const Utilities::FileRef& folder) {
            download_folder_chosen(record, folder.GetPath());
        }),
        ForWindow(tw, [](TransferWindow* record) { download_folder_cancelled(record); }));
    panel->setObjectName("chooseFolderSheet");
    panel->setDirectory(DownloadChooserFolder());
    TrackOpenSheet(window, panel);
}

void QtTransferWindowGlue::AskPasswordSheet(TransferWindow* tw, const std::string& url, const std::string& prompt,
                                            const std::string& initial, bool encrypted, bool keychainOffer)
{
    // The engine looks the password up itself before it asks.
    ShowEnterPasswordSheet(ControllerOf(tw), initial, false, keychainOffer, encrypted, GivenPrompt(prompt),
                           PasswordItem(tw, url),
                           ForWindow(tw, [](TransferWindow* window, const std::string& text) { store_answer(window, text); }),
                           ForWindow(tw, [](TransferWindow* window) { cancel_answer(window); }));
}

void QtTransferWindowGlue::ShowCertificateTrustSheet(TransferWindow* tw, DomainError error,
                                                     const std::vector<std::string>& chain)
{
    const std::string leaf = chain.empty() ? std::string() : chain.front();
    ShowCertificateSheet(ControllerOf(tw), tw->hostname, ErrorText(error, nullptr), chain,
                         ForWindow(tw, [leaf](TransferWindow* window) { accept_certificate(window, leaf); }),
                         ForWindow(tw, [](TransferWindow* window) { reject_certificate(window); }));
}

void QtTransferWindowGlue::ConfirmAlertSheet(TransferWindow* tw, const std::string& message,
                                             const std::optional<std::string>& explanation,
                                             const std::string& okTitle,
                                             const std::optional<std::string>& cancelTitle,
                                             const std::string& helpAnchor, std::function<void()> ok,
                                             std::function<void()> cancel)
{
    TransferWindowController* window = ControllerOf(tw);
    const std::string button = okTitle.empty() ? LocalizedString("OK", "OK button title") : okTitle;
    QMessageBox* alert = LudraController::ConfirmAlertSheet(
        window, message, explanation, button, cancelTitle,
        helpAnchor.empty() ? std::nullopt : std::optional(helpAnchor), std::move(ok), std::move(cancel));
    // The window's open sheet, which the engine can end.
    alert->setObjectName("confirmSheet");
    TrackOpenSheet(window, alert);
}

void QtTransferWindowGlue::AskPasswordForCurrentServer(TransferWindow* tw, const std::string& url,
                                                       const std::string& prompt, const std::string& initial,
                                                       bool encrypted, bool keychainOffer,
                                                       std::function<void(const std::string&)> ok,
                                                       std::function<void()> cancel)
{
    ShowEnterPasswordSheet(ControllerOf(tw), initial, false, keychainOffer, encrypted, GivenPrompt(prompt),
                           PasswordItem(tw, url), std::move(ok), std::move(cancel));
}

void QtTransferWindowGlue::AskTextSheet(TransferWindow* tw, const std::string& prompt, const std::string& initial,
                                        std::function<void(const std::string&)> ok, std::function<void()> cancel)
{
    ShowEnterLongNameSheet(ControllerOf(tw), prompt, initial, 0, kWholeText, std::string(), std::move(ok),
                           std::move(cancel));
}

void QtTransferWindowGlue::AskTextSheet(TransferWindow* tw, const std::string& prompt, const std::string& initial,
                                        std::function<void(const std::string&)> answer)
{
    AskTextSheet(tw, prompt, initial, std::move(answer), nullptr);
}

void QtTransferWindowGlue::ShowEnterLongNameSheetForCommand(const std::string& prompt,
                                                            std::function<bool(const std::string&)> accept)
{
    ShowEnterLongNameWindow(prompt, std::move(accept));
}

// A typed name longer than an entry holds is refused whole: cut, it would
// name another item, and emptied, the whole folder.
static void ShowNameTooLongSheet(TransferWindow* window, const std::string& name)
{
    const std::string shown = name.substr(0, Utilities::UTF8SafeCutLength(name, 60)) + "…";
    ::ErrorAlertSheet(
        ToWindowRef(ControllerOf(window)),
        Substituted(LocalizedString("Ludra could not get \"%1%\"",
                                    "Get one item command failure description; %1% = item name"),
                    "%1%", shown),
        LocalizedString("Error: the name or path you entered is longer than 511 bytes. Ludra does not "
                        "shorten it, as a shortened name could name another item.",
                        "Typed name too long error message"),
        std::nullopt, nullptr);
}

void QtTransferWindowGlue::ShowGetByNameSheet(TransferWindow* tw)
{
    CodedFFnameList selected;
    get_selected_names(tw, selected);
    CodedFFname only;
    const std::string initial = selected.Count() == 1 && selected.Get(1, only) ? only.name : "";
    AskTextSheet(tw, LocalizedString("Enter the name or URL of the file or folder to get:",
                                     "Transfer window Get command sheet: prompt text"),
                 initial, ForWindow(tw, [](TransferWindow* window, const std::string& text) {
                     CodedFFname entry;
                     entry.size = -1;
                     entry.code = UNKNOWN_FF_CODE;
                     NameCommand command;
                     command.command = cmd_Get;
                     command.flags = encode_download_args(false, false, false, true, false);
                     std::string location;
                     // A typed address may hold characters an address escapes;
                     // those go as UTF-8, as on the command line.
                     if (RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(
                             EscapeTypedAddress(text),
                             Utilities::TextEncodingList(Utilities::encodingUTF8,
                                                         Utilities::TextEncoding(PreferredEncoding.Get())),
                             nullptr, {})) {
                         // An address: the window of its folder does the work.
                         const RemoteItemSpecPtr parent = spec->GetParent();
                         location = (parent ? *parent : *spec).GetURLString(Utilities::encodingUTF8, true, false);
                         if (!entry.SetName(spec->GetName().c_str())) {
                             ShowNameTooLongSheet(window, spec->GetName());
                             return;
                         }
                         entry.authentication = uint8_t(LegacyAuthenticationOfSpec(spec->GetSecurityOptions()));
                         command.address = location.c_str();
                     } else {
                         if (window->ludra_state == WindowState::NOT_CONNECTED || !window->protocol) {
                             // A name needs the folder of a connected window.
                             ::ErrorAlertSheet(
                                 ToWindowRef(ControllerOf(window)),
                                 Substituted(LocalizedString("Ludra could not get \"%1%\"",
                                                             "Get one item command failure description; %1% = item name"),
                                             "%1%", text),
                                 LocalizedString("The window is not connected. Type the item's whole address to get "
                                                 "it from its server.",
                                                 "Get by name on a window that is not connected: explanation"),
                                 std::nullopt, nullptr);
                             return;
                         }
                         if (!entry.SetName(text.c_str())) {
                             ShowNameTooLongSheet(window, text);
                             return;
                         }
                         entry.authentication = uint8_t(window->connection_type);
                         entry.encrypt = ::IsDataChannelProtected(window) ? 1 : 0;
                         command.window = window;
                     }
                     CodedFFnameList names;
                     names.Append(entry);
                     command.names = &names;
                     if (const int32_t status = ActionEngine().RunNameCommand(command); status != 0) throw OSError(status);
                 }));
}

void QtTransferWindowGlue::ConfirmAlertSheet(TransferWindow* tw, const std::string& message,
                                             const std::string& explanation, const std::string& button,
                                             std::function<void()> confirmed)
{
    ConfirmAlertSheet(tw, message, explanation.empty() ? std::nullopt : std::optional(explanation), button,
                      std::nullopt, std::string(), std::move(confirmed), nullptr);
}

static ConnectSheetOpener& InstalledConnectSheetOpener()
{
    static auto* opener = new ConnectSheetOpener;  // lives for the whole run
    return *opener;
}

void InstallConnectSheetOpener(ConnectSheetOpener opener) { InstalledConnectSheetOpener() = std::move(opener); }

void QtTransferWindowGlue::ShowConnectSheet(TransferWindow* tw, const ItemAccessSpecConstOptionalPtr& spec,
                                            DomainError error, bool editUsername,
                                            std::function<void(const ItemAccessSpecConstOptionalPtr&)> continuation)
{
    if (InstalledConnectSheetOpener()) {
        InstalledConnectSheetOpener()(tw, spec, error, editUsername, std::move(continuation));
        return;
    }
    // Without the connect windows: the error is shown and the answer is
    // "cancelled", which leaves the window as it is.
    const auto answerNone = [continuation = std::move(continuation)] {
        if (continuation) continuation(nullptr);
    };
    TransferWindowController* window = tw != nullptr ? ControllerOf(tw) : nullptr;
    // The user's own Cancel needs no message.
    if (!error || error == DomainError::FromOSStatus(-128) || window == nullptr) {
        answerNone();
        return;
    }
    ::ErrorAlertSheet(ToWindowRef(window), ErrorText(error, nullptr), std::nullopt, std::nullopt, answerNone);
}

// ---- Transfer status ----

void QtTransferWindowGlue::TransferStatusSetState(TransferStatusEntry* entry, int state)
{
    if (entry != nullptr) entry->SetState(short(state));
}

void QtTransferWindowGlue::TransferStatusEndFileXfer(TransferStatusEntry* entry, DomainError result)
{
    if (entry != nullptr) entry->EndFileXfer(result);
}

void QtTransferWindowGlue::TransferStatusEndTransfer(TransferStatusEntry* entry, DomainError result)
{
    if (entry != nullptr) entry->EndTransfer(result);
}

void QtTransferWindowGlue::TransferStatusReset(TransferStatusEntry* entry)
{
    if (entry != nullptr) entry->Reset();
}

void QtTransferWindowGlue::TransferStatusStartFileXfer(TransferStatusEntry* entry, const std::string& name,
                                                       int64_t offset, bool upload)
{
    if (entry != nullptr) entry->StartFileXfer(name, offset, upload);
}

void QtTransferWindowGlue::TransferStatusSetFormat(TransferStatusEntry* entry, int code)
{
    if (entry != nullptr) entry->SetFormat(short(code));
}

void QtTransferWindowGlue::TransferStatusSetApproxSize(TransferStatusEntry* entry, int64_t size)
{
    if (entry != nullptr) entry->SetApproxSize(size);
}

void QtTransferWindowGlue::TransferStatusIncrementTxferCount(TransferStatusEntry* entry, int64_t count)
{
    if (entry != nullptr) entry->IncrementTxferCount(count);
}

void QtTransferWindowGlue::TransferStatusSetTxferBuffered(TransferStatusEntry* entry, int64_t buffered)
{
    if (entry != nullptr) entry->SetTxferBuffered(buffered);
}

void QtTransferWindowGlue::TransferStatusSetFilename(TransferStatusEntry* entry, const std::string& name)
{
    if (entry != nullptr) entry->SetFilename(name);
}

int32_t QtTransferWindowGlue::TransferStatusPreallocateQueuedOperation(TransferWindow* tw)
{
    return ui::TransferStatusUI::PreallocateQueuedOperation(tw->window_id);
}

void QtTransferWindowGlue::TransferStatusBeginQueuedOperation(TransferWindow* tw, int32_t serial)
{
    if (tw->status != nullptr) tw->status->BeginQueuedOperation(serial);
}

void QtTransferWindowGlue::TransferStatusBeginBatch(TransferWindow* tw)
{
    if (tw->status != nullptr) tw->status->BeginBatch();
}

void QtTransferWindowGlue::TransferStatusSetItemName(TransferWindow* tw, const std::string& name)
{
    if (tw->status != nullptr) tw->status->SetFilename(name);
}

void QtTransferWindowGlue::TransferStatusSetBatchProgress(TransferWindow* tw, int steps)
{
    if (tw->status != nullptr) tw->status->SetBatchProgress(steps);
}

void QtTransferWindowGlue::TransferStatusStartBatch(TransferWindow* tw, uint32_t files, uint64_t bytes)
{
    if (tw->status == nullptr) return;
    tw->status->SetBatchTotals(files, int64_t(bytes));
    tw->status->MarkBatchStarted();
}

// ---- Listing and selection ----

void QtTransferWindowGlue::ReloadFileList(TransferWindow* tw)
{
    if (TransferWindowController* window = ControllerOf(tw)) window->ReloadTable();
}

void QtTransferWindowGlue::UpdateAsOfText(TransferWindow* tw, int64_t date)
{
    tw->list_date = date;
    if (TransferWindowController* window = ControllerOf(tw)) window->SetAsOfText(date == 0 ? std::string() : AsOfText(date));
}

void QtTransferWindowGlue::UpdateItemCountText(TransferWindow* tw)
{
    try {
        if (TransferWindowController* window = ControllerOf(tw)) window->UpdateItemCountText();
    } catch (...) {
        LogCurrentException();
    }
}

void QtTransferWindowGlue::MergeListingEntries(TransferWindow* tw, const CodedFFnameList& list)
{
    TransferWindowController* window = ControllerOf(tw);
    if (window == nullptr || !tw->file_list) return TransferWindowGlue::MergeListingEntries(tw, list);
    const std::vector<int32_t> inserted = tw->file_list->Merge(list);
    if (!inserted.empty()) window->EntriesInserted(std::set<int>(inserted.begin(), inserted.end()));
}

void QtTransferWindowGlue::InsertListingEntry(TransferWindow* tw, const CodedFFname& entry)
{
    TransferWindowController* window = ControllerOf(tw);
    if (window == nullptr || !tw->file_list) return TransferWindowGlue::InsertListingEntry(tw, entry);
    const int before = tw->file_list->Count();
    const int index = tw->file_list->InsertSorted(entry);
    if (tw->file_list->Count() > before) {
        window->EntriesInserted({index - 1});
    } else {
        window->Model().Refilter({index - 1});
    }
}

void QtTransferWindowGlue::ReplaceListingEntry(TransferWindow* tw, int index, const CodedFFname& entry, bool scroll)
{
    TransferWindowController* window = ControllerOf(tw);
    if (window == nullptr || !tw->file_list) return TransferWindowGlue::ReplaceListingEntry(tw, index, entry, scroll);
    if (index < 1 || index > tw->file_list->Count()) return;
    // A selected entry stays selected where its new name sorts (a rename),
    // so the next key acts on it.
    const bool selected = window->SelectedCodedIndexes().count(index - 1) != 0;
    const int moved = tw->file_list->ReplaceAndReposition(index, entry);
    window->EntriesRemoved({index - 1});
    window->EntriesInserted({moved - 1});
    if (selected) window->SelectCodedIndexes({moved - 1}, true);
    if (scroll) window->ScrollCodedIndexToVisible(moved - 1);
}

void QtTransferWindowGlue::RemoveListingEntry(TransferWindow* tw, int index)
{
    TransferWindowController* window = ControllerOf(tw);
    if (window == nullptr || !tw->file_list) return TransferWindowGlue::RemoveListingEntry(tw, index);
    if (!tw->file_list->Remove(index)) return;
    window->EntriesRemoved({index - 1});
}

void QtTransferWindowGlue::SelectListingEntryNamed(TransferWindow* tw, const std::string& name)
{
    TransferWindowController* window = ControllerOf(tw);
    if (window == nullptr || !tw->file_list) return;
    const int index = tw->file_list->FindByName(name, true);
    if (index < 1) return;
    window->SelectCodedIndexes({index - 1}, false);
    window->ScrollCodedIndexToVisible(index - 1);
}

std::set<int> QtTransferWindowGlue::SelectedRows(TransferWindow* tw)
{
    std::set<int> rows;
    if (TransferWindowController* window = ControllerOf(tw)) {
        for (const int coded : window->SelectedCodedIndexes()) rows.insert(coded + 1);
    }
    return rows;
}

std::vector<CodedFFname> QtTransferWindowGlue::SelectedItemsList(TransferWindow* tw)
{
    return ItemsListForIndexes(tw, SelectedRows(tw));
}

std::vector<CodedFFname> QtTransferWindowGlue::ItemsListForIndexes(TransferWindow* tw, const std::set<int>& rows)
{
    std::vector<CodedFFname> items;
    CodedFFname entry;
    if (!tw->file_list) return items;
    for (const int row : rows)
        if (tw->file_list->Get(row, entry)) items.push_back(entry);
    return items;
}

void QtTransferWindowGlue::EnsureSelectionSummary(TransferWindow* tw)
{
    if (!tw->selection_summary.valid) tw->selection_summary = SummarizeSelection(tw, SelectedRows(tw));
}

SelectionSummary QtTransferWindowGlue::SummarizeSelection(TransferWindow* tw, const std::set<int>& rows)
{
    if (!tw->file_list) return SummarizeRows(CodedFFnameList(), rows);
    return SummarizeRows(*tw->file_list, rows);
}

namespace {

class QtTransferWindowDebugging final : public TransferWindowDebugging {
public:
    void DumpTransferWindows() override { DumpOpenTransferWindows(); }
};

}  // namespace

void InstallTransferWindows()
{
    InstallTransferWindowGlue(std::make_unique<QtTransferWindowGlue>());
    InstallPutPanels(std::make_unique<QtPutPanels>());
    InstallTransferWindowDebugging(std::make_shared<QtTransferWindowDebugging>());
    InstallShortcutPasteboardWriters();
    InstallQuickLookPanel();
    ReleaseMessagesWindowsWhenClosed();
    // No preview copy outlives the run.
    if (QCoreApplication* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] {
            try {
                DeleteQuickLookCopies();
            } catch (...) {
                LogCurrentException();
            }
        });
    // The recent connections are titled with the same shortcuts.
    InstallShortcutsWindowNearestShortcut();
    // The web address sheet offers the folders of the open windows.
    WebViewSheetController::SetWindowListSource([] {
        QMenu listed;
        PopulateWindowListMenu(listed, 0, &listed, [](QAction*) {});
        std::vector<std::pair<std::string, std::string>> windows;
        for (QAction* item : listed.actions()) {
            windows.emplace_back(item->text().toStdString(), item->data().toString().toStdString());
        }
        return windows;
    });
}

void QtTransferWindowGlue::PostTopLevelDownloadNotification(TransferWindow* tw, const std::string& sourceURL,
                                                            const std::string& destinationURL,
                                                            std::optional<DomainError> error)
{
    // The announcement leaves the process's windows: no password goes with it.
    std::string source = sourceURL;
    if (const RemoteItemSpecPtr spec =
            RemoteItemSpec::FromURL(sourceURL, Utilities::TextEncodingList(Utilities::encodingUTF8), {}, {}))
        source = spec->GetURLString(Utilities::encodingUTF8, false, false);
    const QUrl local(QString::fromStdString(destinationURL));
    emit TopLevelDownloads::Shared().finished(ControllerOf(tw), QString::fromStdString(source),
                                              local.isLocalFile() ? local.toLocalFile() : QString::fromStdString(destinationURL),
                                              error ? int(error->GetCode()) : 0);
}
