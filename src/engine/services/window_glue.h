// What the engine asks of its windows: the glue between a transfer
// window's record and its window controller (title, edited mark, toolbar,
// security icon, busy cursor, the transfer-status entry, the command queue,
// sheets and the selection). The windowing library derives from
// TransferWindowGlue and installs its object at start-up; until then each
// operation's quiet default below runs, so the engine builds and runs
// without any window. The engine calls the plain functions after the class.
#pragma once

#include "core/domain_error.h"
#include "core/rect.h"
#include "engine/services/installed_service.h"
#include "engine/services/suspended_events.h"
#include "engine/window/transfer_window.h"
#include "model/coded_ffname_list.h"
#include "model/item_access_spec.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class IProtocol;
class RemoteItemSpec;

class TransferWindowGlue {
public:
    virtual ~TransferWindowGlue() = default;

    virtual void SetTransferWindowTitle(TransferWindow*, const std::string& /*title*/) {}
    // Title and proxy icon from work_dir.
    virtual void UpdateTransferWindowTitle(TransferWindow*) {}
    virtual void SetTransferWindowEdited(TransferWindow*, bool /*edited*/) {}
    virtual void UpdateToolbarAndButtons(TransferWindow*) {}
    virtual void SetSecurityIcon(TransferWindow*, const IProtocol&, uint32_t /*authentication*/,
                                 uint32_t /*protection*/)
    {
    }
    // Cached in the record once the protocol engine is gone.
    virtual bool IsDataChannelProtected(TransferWindow* tw);
    virtual void UpdateBusyCursor(TransferWindow*) {}
    // The queue of the window's commands is not empty or holds the running
    // one, or the state itself is busy (TransferWindowStateIsBusy).
    virtual bool IsTransferWindowBusy(TransferWindow* tw);
    // The window's controller has a window.
    virtual bool IsTransferWindowOpen(TransferWindow* tw) { return tw->window_open; }
    virtual bool IsTransferWindowMain(TransferWindow*) { return false; }
    // Shows the window and brings the application to the front.
    virtual void BringTransferWindowToFront(TransferWindow*) {}
    // Copies the protocol engine's answers into the record's cached fields.
    virtual void CacheProtocolCapabilities(TransferWindow* tw);
    virtual void ForgetCachedFileList(const std::string& /*host*/, const std::string& /*user*/,
                                      const std::string& /*path*/)
    {
    }
    // The window's command queue: starts the next queued command if there
    // is one; destroys every waiting entry.
    virtual void RunNextQueuedCommand(TransferWindow* tw);
    virtual void ClearQueuedCommands(TransferWindow* tw);
    virtual bool HasQueuedCommands(TransferWindow* tw);

    // Choosing the window for a command: the given one when it can take the
    // command (now, or into its queue), else another open window on the
    // same server that can, else a new window (none: no slot is free).
    virtual TransferWindow* FindOrOpenTransferWindow(const RemoteItemSpec& spec, int32_t connection_type,
                                                     bool protection, TransferWindow* window, bool new_window,
                                                     bool queue);
    virtual TransferWindow* NewTransferWindow() { return nullptr; }
    // The connection type, protection, download mode and upload format.
    virtual void CopyTransferSettings(TransferWindow* from, TransferWindow* to)
    {
        to->connection_type = from->connection_type;
        to->encrypt_traffic = from->encrypt_traffic;
        to->download_mode = from->download_mode;
        to->download_mode_code = from->download_mode_code;
        to->upload_format = from->upload_format;
    }
    // Shows the window without bringing the application to the front.
    virtual void ShowTransferWindow(TransferWindow*) {}
    // Whether two server paths name the same folder, each expanded from the
    // home folder (PathsEqualExpanded) or the current one (PathsEqual) by
    // the server type's rules (server_paths.h).
    virtual bool PathsEqualExpanded(TransferWindow* tw, const std::string& a, const std::string& b);
    virtual bool PathsEqual(TransferWindow* tw, const std::string& a, const std::string& b);
    // The sheet in which the user picks the folder for a download; its
    // answer sets local_folder and moves the window on.
    virtual void ChooseLocalFolderSheet(TransferWindow*, const std::string& /*prompt*/, const std::string& /*button*/)
    {
    }
    // Suspends the Apple event being handled; its suspension id, 0 for none.
    virtual uint64_t SuspendCurrentAppleEvent(TransferWindow*)
    {
        return GetSuspendedAppleEvents().SuspendCurrentAppleEvent();
    }
    // The password sheet. Its OK calls store_answer with the typed text,
    // its Cancel cancel_answer (engine/connect.h). `url` names the server
    // (empty: the window's own); `encrypted` says whether the password is
    // protected on its way; `keychainOffer` shows the offer to save it.
    virtual void AskPasswordSheet(TransferWindow*, const std::string& /*url*/, const std::string& /*prompt*/,
                                  const std::string& /*initial*/, bool /*encrypted*/, bool /*keychainOffer*/)
    {
    }
    // The certificate question: OK calls accept_certificate with the leaf,
    // Cancel reject_certificate (engine/connect.h).
    virtual void ShowCertificateTrustSheet(TransferWindow*, DomainError /*error*/,
                                           const std::vector<std::string>& /*chain*/)
    {
    }
    // The sheets of ssh's questions. Each calls at most one of its two
    // continuations; a sheet that cannot be shown drops both, which leaves
    // the question unanswered and ssh reads that as a cancel.
    // A confirmation sheet (the host-key questions): message, explanation
    // (none: the message alone), the OK and Cancel titles, the help anchor.
    virtual void ConfirmAlertSheet(TransferWindow*, const std::string& /*message*/,
                                   const std::optional<std::string>& /*explanation*/,
                                   const std::string& /*okTitle*/, const std::optional<std::string>& /*cancelTitle*/,
                                   const std::string& /*helpAnchor*/, std::function<void()> /*ok*/,
                                   std::function<void()> /*cancel*/)
    {
    }
    // The password sheet with continuations of its own: `url` names the
    // server (empty: the window's own), `prompt` replaces the default one
    // when not empty; no keychain lookup is made.
    virtual void AskPasswordForCurrentServer(TransferWindow*, const std::string& /*url*/,
                                             const std::string& /*prompt*/, const std::string& /*initial*/,
                                             bool /*encrypted*/, bool /*keychainOffer*/,
                                             std::function<void(const std::string&)> /*ok*/,
                                             std::function<void()> /*cancel*/)
    {
    }
    // A free-text question: the prompt and an entry field.
    virtual void AskTextSheet(TransferWindow*, const std::string& /*prompt*/, const std::string& /*initial*/,
                              std::function<void(const std::string&)> /*ok*/, std::function<void()> /*cancel*/)
    {
    }
    // Reports a command's error on the window (a transcript line by default).
    virtual void ReportCommandError(TransferWindow* tw, int32_t status, const std::string& text);
    // The transfer-status serial reserved for a queued command, and the
    // switch of the window's entry to it when the command starts.
    virtual int32_t TransferStatusPreallocateQueuedOperation(TransferWindow*) { return 0; }
    virtual void TransferStatusBeginQueuedOperation(TransferWindow*, int32_t /*serial*/) {}
    virtual void TransferStatusBeginBatch(TransferWindow*) {}
    // Ends the sheet attached to the window.
    virtual void EndTransferWindowSheet(TransferWindow*) {}
    virtual void CloseTransferWindow(TransferWindow*) {}
    // Shows the exception being handled in the window's error sheet (a
    // TransferWindowError) or the window's general error display. Called
    // only inside a catch block; the default writes a trace report.
    virtual void HandleWindowException(TransferWindow*);

    // The transfer-status entry of the window.
    virtual void TransferStatusSetState(TransferStatusEntry*, int /*state*/) {}
    virtual void TransferStatusEndFileXfer(TransferStatusEntry*, DomainError) {}
    virtual void TransferStatusEndTransfer(TransferStatusEntry*, DomainError) {}
    virtual void TransferStatusReset(TransferStatusEntry*) {}
    // The file in transfer: its start (name, bytes already there, the
    // direction), format code, approximate size, the bytes moved since the
    // last report and, for uploads, those still buffered.
    virtual void TransferStatusStartFileXfer(TransferStatusEntry*, const std::string& /*name*/, int64_t /*offset*/,
                                             bool /*upload*/)
    {
    }
    virtual void TransferStatusSetFormat(TransferStatusEntry*, int /*code*/) {}
    virtual void TransferStatusSetApproxSize(TransferStatusEntry*, int64_t /*size*/) {}
    virtual void TransferStatusIncrementTxferCount(TransferStatusEntry*, int64_t /*count*/) {}
    virtual void TransferStatusSetTxferBuffered(TransferStatusEntry*, int64_t /*buffered*/) {}

    // The file list: the table reloaded with its selection cleared, the
    // "As of" text (0 hides it) and the item-count text.
    virtual void ReloadFileList(TransferWindow*) {}
    virtual void UpdateAsOfText(TransferWindow*, int64_t /*date*/) {}
    virtual void UpdateItemCountText(TransferWindow*) {}

    // The selection of the window's file list.
    virtual void EnsureSelectionSummary(TransferWindow*) {}
    virtual SelectionSummary SummarizeSelection(TransferWindow*, const std::set<int>& /*rows*/) { return {}; }
    virtual std::vector<CodedFFname> SelectedItemsList(TransferWindow*) { return {}; }
    virtual std::vector<CodedFFname> ItemsListForIndexes(TransferWindow*, const std::set<int>& /*rows*/)
    {
        return {};
    }
    virtual bool ServerSupportsMacBinary(TransferWindow* tw);
    virtual int32_t GetServerType(TransferWindow* tw);

    // The new-connection window and its connect sheet. A window titled
    // `title` with the font and frame given; none when no slot is free.
    virtual TransferWindow* NewTitledTransferWindow(const std::string& /*title*/, const std::string& /*font*/,
                                                    int16_t /*fontSize*/, const Rect& /*frame*/)
    {
        return NewTransferWindow();
    }
    // The connect sheet, filled from `spec` when there is one, showing the
    // error unless it is none; its answer (none when cancelled) goes to the
    // continuation.
    virtual void ShowConnectSheet(TransferWindow*, const ItemAccessSpecConstOptionalPtr& /*spec*/,
                                  DomainError /*error*/, bool /*editUsername*/,
                                  std::function<void(const ItemAccessSpecConstOptionalPtr&)> /*continuation*/)
    {
    }

    // Addresses for the download notifications: the current folder, and an
    // item of it; never with the password, empty without a current folder.
    virtual std::string CurrentLocationURL(TransferWindow* tw);
    virtual std::string TransferWindowItemURL(TransferWindow* tw, const CodedFFname& entry);
    // ---- Folders, listings and name commands ----
    // The listing's rows. The controller keeps file_list sorted; these
    // defaults change file_list itself, keeping the order of arrival.
    virtual void MergeListingEntries(TransferWindow* tw, const CodedFFnameList& list);
    virtual void InsertListingEntry(TransferWindow* tw, const CodedFFname& entry);
    virtual void ReplaceListingEntry(TransferWindow* tw, int index, const CodedFFname& entry, bool scroll);
    virtual void RemoveListingEntry(TransferWindow* tw, int index);
    virtual void SelectListingEntryNamed(TransferWindow*, const std::string& /*name*/) {}
    // The server's recent folders; removing a folder removes those under it.
    virtual void AddRecentFolder(const std::string& host, const std::string& user, const std::string& path);
    virtual void RemoveRecentFolder(const std::string& host, const std::string& user, const std::string& path);
    // The server's path rules: Unix paths (the protocol engine's answer, or
    // the record's cache once it has gone), and a folder joined with a name.
    virtual bool ServerUsesUnixPaths(TransferWindow* tw);
    virtual bool ServerAcceptsUnixPaths(TransferWindow* tw);
    virtual std::string JoinSubfolderPath(TransferWindow* tw, const std::string& folder, const std::string& name);
    // The name of a folder's directory file on VMS, as listings show it.
    virtual std::string VMSListedDirectoryFileName(const std::string& name);
    // The item a step works on, on the transfer status.
    virtual void TransferStatusSetFilename(TransferStatusEntry*, const std::string& /*name*/) {}
    // A new untitled shortcut list holding the paths on the window's server.
    virtual void OpenUntitledShortcutList(TransferWindow*, const std::string& /*title*/,
                                          const std::vector<std::string>& /*paths*/)
    {
    }
    // A one-line text sheet on the window; OK calls `answer` with the text.
    virtual void AskTextSheet(TransferWindow*, const std::string& /*prompt*/, const std::string& /*initial*/,
                              std::function<void(const std::string&)> /*answer*/)
    {
    }
    // The long-name window shown without a transfer window, modal for the
    // application: OK passes the text to `accept`; while it answers false
    // the window stays up with the text as it was.
    virtual void ShowEnterLongNameSheetForCommand(const std::string& /*prompt*/,
                                                  std::function<bool(const std::string&)> /*accept*/)
    {
    }
    // The rows selected in the window's file list (1-based).
    virtual std::set<int> SelectedRows(TransferWindow*) { return {}; }
    // The window's get-by-name sheet.
    virtual void ShowGetByNameSheet(TransferWindow*) {}
    // A confirmation sheet with one action button and Cancel; the action
    // calls `confirmed`.
    virtual void ConfirmAlertSheet(TransferWindow*, const std::string& /*message*/,
                                   const std::string& /*explanation*/, const std::string& /*button*/,
                                   std::function<void()> /*confirmed*/)
    {
    }

    // "TopLevelDownloadNotification" with the window's controller as object
    // and the user information of the finished download.
    virtual void PostTopLevelDownloadNotification(TransferWindow*, const std::string& /*sourceURL*/,
                                                  const std::string& /*destinationURL*/,
                                                  std::optional<DomainError> /*error*/)
    {
    }

    // Recursive walks: the item the transfer-status entry shows, the steps
    // found so far by a counting pass, and the totals it ends with.
    virtual void TransferStatusSetItemName(TransferWindow*, const std::string& /*name*/) {}
    virtual void TransferStatusSetBatchProgress(TransferWindow*, int /*steps*/) {}
    virtual void TransferStatusStartBatch(TransferWindow*, uint32_t /*files*/, uint64_t /*bytes*/) {}
    // The server's recent folders lose a deleted folder and those below it.
    virtual void ForgetRecentFolder(TransferWindow* tw, const std::string& path);

    // Quitting when an upload asked for it: whether quitting needs the
    // user (a window is busy), and the request to quit the program.
    virtual bool QuitRequiresInteraction() { return true; }
    virtual void TerminateApplication() {}
};

inline void InstallTransferWindowGlue(std::unique_ptr<TransferWindowGlue> glue)
{
    InstalledService<TransferWindowGlue>::Install(std::move(glue));
}
inline TransferWindowGlue& GetTransferWindowGlue() { return InstalledService<TransferWindowGlue>::Get(); }

inline void SetTransferWindowTitle(TransferWindow* tw, const std::string& title)
{
    GetTransferWindowGlue().SetTransferWindowTitle(tw, title);
}
inline void UpdateTransferWindowTitle(TransferWindow* tw) { GetTransferWindowGlue().UpdateTransferWindowTitle(tw); }
inline void SetTransferWindowEdited(TransferWindow* tw, bool edited)
{
    GetTransferWindowGlue().SetTransferWindowEdited(tw, edited);
}
inline void UpdateToolbarAndButtons(TransferWindow* tw) { GetTransferWindowGlue().UpdateToolbarAndButtons(tw); }
inline void SetSecurityIcon(TransferWindow* tw, const IProtocol& protocol, uint32_t authentication,
                            uint32_t protection)
{
    GetTransferWindowGlue().SetSecurityIcon(tw, protocol, authentication, protection);
}
inline bool IsDataChannelProtected(TransferWindow* tw) { return GetTransferWindowGlue().IsDataChannelProtected(tw); }
inline void UpdateBusyCursor(TransferWindow* tw) { GetTransferWindowGlue().UpdateBusyCursor(tw); }
inline bool IsTransferWindowBusy(TransferWindow* tw) { return GetTransferWindowGlue().IsTransferWindowBusy(tw); }
inline bool IsTransferWindowOpen(TransferWindow* tw) { return GetTransferWindowGlue().IsTransferWindowOpen(tw); }
inline bool IsTransferWindowMain(TransferWindow* tw) { return GetTransferWindowGlue().IsTransferWindowMain(tw); }
inline void BringTransferWindowToFront(TransferWindow* tw) { GetTransferWindowGlue().BringTransferWindowToFront(tw); }
inline void CacheProtocolCapabilities(TransferWindow* tw) { GetTransferWindowGlue().CacheProtocolCapabilities(tw); }
inline void ForgetCachedFileList(const std::string& host, const std::string& user, const std::string& path)
{
    GetTransferWindowGlue().ForgetCachedFileList(host, user, path);
}
inline void RunNextQueuedCommand(TransferWindow* tw) { GetTransferWindowGlue().RunNextQueuedCommand(tw); }
inline void ClearQueuedCommands(TransferWindow* tw) { GetTransferWindowGlue().ClearQueuedCommands(tw); }
inline TransferWindow* FindOrOpenTransferWindow(const RemoteItemSpec& spec, int32_t connection_type, bool protection,
                                                TransferWindow* window, bool new_window, bool queue)
{
    return GetTransferWindowGlue().FindOrOpenTransferWindow(spec, connection_type, protection, window, new_window,
                                                            queue);
}
inline void CopyTransferSettings(TransferWindow* from, TransferWindow* to)
{
    GetTransferWindowGlue().CopyTransferSettings(from, to);
}
inline void ShowTransferWindow(TransferWindow* tw) { GetTransferWindowGlue().ShowTransferWindow(tw); }
inline bool PathsEqualExpanded(TransferWindow* tw, const std::string& a, const std::string& b)
{
    return GetTransferWindowGlue().PathsEqualExpanded(tw, a, b);
}
inline bool PathsEqual(TransferWindow* tw, const std::string& a, const std::string& b)
{
    return GetTransferWindowGlue().PathsEqual(tw, a, b);
}
inline void ChooseLocalFolderSheet(TransferWindow* tw, const std::string& prompt, const std::string& button)
{
    GetTransferWindowGlue().ChooseLocalFolderSheet(tw, prompt, button);
}
inline uint64_t SuspendCurrentAppleEvent(TransferWindow* tw)
{
    return GetTransferWindowGlue().SuspendCurrentAppleEvent(tw);
}
inline void AskPasswordSheet(TransferWindow* tw, const std::string& url, const std::string& prompt,
                             const std::string& initial, bool encrypted, bool keychainOffer)
{
    GetTransferWindowGlue().AskPasswordSheet(tw, url, prompt, initial, encrypted, keychainOffer);
}
inline void ShowCertificateTrustSheet(TransferWindow* tw, DomainError error, const std::vector<std::string>& chain)
{
    GetTransferWindowGlue().ShowCertificateTrustSheet(tw, error, chain);
}
inline void ConfirmAlertSheet(TransferWindow* tw, const std::string& message,
                              const std::optional<std::string>& explanation, const std::string& okTitle,
                              const std::optional<std::string>& cancelTitle, const std::string& helpAnchor,
                              std::function<void()> ok, std::function<void()> cancel)
{
    GetTransferWindowGlue().ConfirmAlertSheet(tw, message, explanation, okTitle, cancelTitle, helpAnchor,
                                              std::move(ok), std::move(cancel));
}
inline void AskPasswordForCurrentServer(TransferWindow* tw, const std::string& url, const std::string& prompt,
                                        const std::string& initial, bool encrypted, bool keychainOffer,
                                        std::function<void(const std::string&)> ok, std::function<void()> cancel)
{
    GetTransferWindowGlue().AskPasswordForCurrentServer(tw, url, prompt, initial, encrypted, keychainOffer,
                                                        std::move(ok), std::move(cancel));
}
inline void AskTextSheet(TransferWindow* tw, const std::string& prompt, const std::string& initial,
                         std::function<void(const std::string&)> ok, std::function<void()> cancel)
{
    GetTransferWindowGlue().AskTextSheet(tw, prompt, initial, std::move(ok), std::move(cancel));
}
inline void ReportCommandError(TransferWindow* tw, int32_t status, const std::string& text)
{
    GetTransferWindowGlue().ReportCommandError(tw, status, text);
}
inline void EndTransferWindowSheet(TransferWindow* tw) { GetTransferWindowGlue().EndTransferWindowSheet(tw); }
inline void CloseTransferWindow(TransferWindow* tw) { GetTransferWindowGlue().CloseTransferWindow(tw); }
inline void EnsureSelectionSummary(TransferWindow* tw) { GetTransferWindowGlue().EnsureSelectionSummary(tw); }
inline SelectionSummary SummarizeSelection(TransferWindow* tw, const std::set<int>& rows)
{
    return GetTransferWindowGlue().SummarizeSelection(tw, rows);
}
inline bool ServerSupportsMacBinary(TransferWindow* tw) { return GetTransferWindowGlue().ServerSupportsMacBinary(tw); }
inline int32_t GetServerType(TransferWindow* tw) { return GetTransferWindowGlue().GetServerType(tw); }

inline TransferWindow* NewTitledTransferWindow(const std::string& title, const std::string& font, int16_t fontSize,
                                               const Rect& frame)
{
    return GetTransferWindowGlue().NewTitledTransferWindow(title, font, fontSize, frame);
}
inline void ShowConnectSheet(TransferWindow* tw, const ItemAccessSpecConstOptionalPtr& spec, DomainError error,
                             bool editUsername,
                             std::function<void(const ItemAccessSpecConstOptionalPtr&)> continuation)
{
    GetTransferWindowGlue().ShowConnectSheet(tw, spec, error, editUsername, std::move(continuation));
}

namespace TransferStatusUI {
inline void SetState(TransferStatusEntry* entry, int state)
{
    GetTransferWindowGlue().TransferStatusSetState(entry, state);
}
inline void EndFileXfer(TransferStatusEntry* entry, DomainError result)
{
    GetTransferWindowGlue().TransferStatusEndFileXfer(entry, result);
}
inline void EndTransfer(TransferStatusEntry* entry, DomainError result)
{
    GetTransferWindowGlue().TransferStatusEndTransfer(entry, result);
}
inline void Reset(TransferStatusEntry* entry) { GetTransferWindowGlue().TransferStatusReset(entry); }
inline void StartFileXfer(TransferStatusEntry* entry, const std::string& name, int64_t offset, bool upload)
{
    GetTransferWindowGlue().TransferStatusStartFileXfer(entry, name, offset, upload);
}
inline void SetFormat(TransferStatusEntry* entry, int code) { GetTransferWindowGlue().TransferStatusSetFormat(entry, code); }
inline void SetApproxSize(TransferStatusEntry* entry, int64_t size)
{
    GetTransferWindowGlue().TransferStatusSetApproxSize(entry, size);
}
inline void IncrementTxferCount(TransferStatusEntry* entry, int64_t count)
{
    GetTransferWindowGlue().TransferStatusIncrementTxferCount(entry, count);
}
inline void SetTxferBuffered(TransferStatusEntry* entry, int64_t buffered)
{
    GetTransferWindowGlue().TransferStatusSetTxferBuffered(entry, buffered);
}
inline int32_t PreallocateQueuedOperation(TransferWindow* tw)
{
    return GetTransferWindowGlue().TransferStatusPreallocateQueuedOperation(tw);
}
inline void BeginBatch(TransferWindow* tw) { GetTransferWindowGlue().TransferStatusBeginBatch(tw); }
inline void BeginQueuedOperation(TransferWindow* tw, int32_t serial)
{
    GetTransferWindowGlue().TransferStatusBeginQueuedOperation(tw, serial);
}
}  // namespace TransferStatusUI
