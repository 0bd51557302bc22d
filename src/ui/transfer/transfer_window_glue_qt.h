// The engine's window glue as the Qt transfer windows answer it: every
// call that names a record acts on that record's window (the table, the
// status lines, the sheets). Start-up installs it after the record table
// has been built.
#pragma once

#include "engine/services/window_glue.h"

#include <functional>

// A forward declaration is enough here because ShowServerErrorSheet takes the error by reference;
// code that reads its fields needs the full definition.
struct TransferWindowError;

// Shows the connect sheet on a transfer window; the connect windows install
// it at start-up. Until then the sheet answers "cancelled".
using ConnectSheetOpener =
    std::function<void(TransferWindow* tw, const ItemAccessSpecConstOptionalPtr& spec, DomainError error,
                       bool editUsername, std::function<void(const ItemAccessSpecConstOptionalPtr&)> continuation)>;
void InstallConnectSheetOpener(ConnectSheetOpener opener);

// Declares no data members, so per-window state has to be reached through the TransferWindow or
// TransferStatusEntry passed in, or kept elsewhere. ShowServerErrorSheet is the only member that
// doesn't override the base, so callers need this concrete type to reach it.
class QtTransferWindowGlue final : public TransferWindowGlue {
public:
    void SetTransferWindowTitle(TransferWindow* tw, const std::string& title) override;
    void UpdateTransferWindowTitle(TransferWindow* tw) override;
    void SetTransferWindowEdited(TransferWindow* tw, bool edited) override;
    void UpdateToolbarAndButtons(TransferWindow* tw) override;
    // The protocol comes by reference and so must exist at the call, unlike the window, which is a
    // pointer.
    void SetSecurityIcon(TransferWindow* tw, const IProtocol& protocol, uint32_t authentication,
                         uint32_t protection) override;
    void UpdateBusyCursor(TransferWindow* tw) override;
    bool IsTransferWindowOpen(TransferWindow* tw) override;
    bool IsTransferWindowMain(TransferWindow* tw) override;
    void BringTransferWindowToFront(TransferWindow* tw) override;
    void ShowTransferWindow(TransferWindow* tw) override;
    // The last two flags are both bool and sit side by side, so swapping them still compiles;
    // check their order at each call.
    TransferWindow* FindOrOpenTransferWindow(const RemoteItemSpec& spec, int32_t connection_type, bool protection,
                                             TransferWindow* window, bool new_window, bool queue) override;
    TransferWindow* NewTransferWindow() override;
    TransferWindow* NewTitledTransferWindow(const std::string& title, const std::string& font, int16_t fontSize,
                                            const Rect& frame) override;
    void CloseTransferWindow(TransferWindow* tw) override;
    void EndTransferWindowSheet(TransferWindow* tw) override;
    // No exception is passed in, so its details can only come from the exception being handled at
    // the time or from state kept elsewhere.
    void HandleWindowException(TransferWindow* tw) override;
    // The error of a failed server operation on its window: the
    // transcript line, the attention sound while Ludra is in the background,
    // the window brought forward, then an error sheet on it (an alert over
    // another sheet; nothing more while an error alert is up).
    void ShowServerErrorSheet(const TransferWindowError& failure);
    void ReportCommandError(TransferWindow* tw, int32_t status, const std::string& text) override;

    // ---- Sheets ----
    void ChooseLocalFolderSheet(TransferWindow* tw, const std::string& prompt, const std::string& button) override;
    // Takes no callback, so the password cannot come back through the arguments.
    // AskPasswordForCurrentServer is the form that hands it to the caller.
    void AskPasswordSheet(TransferWindow* tw, const std::string& url, const std::string& prompt,
                          const std::string& initial, bool encrypted, bool keychainOffer) override;
    void ShowCertificateTrustSheet(TransferWindow* tw, DomainError error,
                                   const std::vector<std::string>& chain) override;
    // Told apart from the other ConfirmAlertSheet by its eight arguments against five. The
    // optional strings let a caller pass no explanation or no cancel title at all, which is a
    // different value from an empty string.
    void ConfirmAlertSheet(TransferWindow* tw, const std::string& message,
                           const std::optional<std::string>& explanation, const std::string& okTitle,
                           const std::optional<std::string>& cancelTitle, const std::string& helpAnchor,
                           std::function<void()> ok, std::function<void()> cancel) override;
    // The callbacks are held by value and may run after the caller has returned, so they must not
    // capture its local variables by reference.
    void AskPasswordForCurrentServer(TransferWindow* tw, const std::string& url, const std::string& prompt,
                                     const std::string& initial, bool encrypted, bool keychainOffer,
                                     std::function<void(const std::string&)> ok,
                                     std::function<void()> cancel) override;
    void AskTextSheet(TransferWindow* tw, const std::string& prompt, const std::string& initial,
                      std::function<void(const std::string&)> ok, std::function<void()> cancel) override;
    // Has a single callback; a caller that needs a separate step for cancelling uses the
    // five-argument form above.
    void AskTextSheet(TransferWindow* tw, const std::string& prompt, const std::string& initial,
                      std::function<void(const std::string&)> answer) override;
    // Unlike the other calls in this group it receives no window, so the implementation has to
    // find one itself. The callback returns a bool, which lets it give a verdict on the name
    // entered.
    void ShowEnterLongNameSheetForCommand(const std::string& prompt,
                                          std::function<bool(const std::string&)> accept) override;
    void ShowGetByNameSheet(TransferWindow* tw) override;
    void ConfirmAlertSheet(TransferWindow* tw, const std::string& message, const std::string& explanation,
                           const std::string& button, std::function<void()> confirmed) override;
    // The parameters match ConnectSheetOpener one for one, so a change to either list has to be
    // made in both.
    void ShowConnectSheet(TransferWindow* tw, const ItemAccessSpecConstOptionalPtr& spec, DomainError error,
                          bool editUsername,
                          std::function<void(const ItemAccessSpecConstOptionalPtr&)> continuation) override;

    // ---- Transfer status ----
    void TransferStatusSetState(TransferStatusEntry* entry, int state) override;
    // An empty optional means no error is passed, which differs from an optional holding some
    // DomainError value.
    void PostTopLevelDownloadNotification(TransferWindow* tw, const std::string& sourceURL,
                                          const std::string& destinationURL,
                                          std::optional<DomainError> error) override;
    // The result is not optional here, so the caller has to supply a DomainError whatever the
    // outcome.
    void TransferStatusEndFileXfer(TransferStatusEntry* entry, DomainError result) override;
    void TransferStatusEndTransfer(TransferStatusEntry* entry, DomainError result) override;
    void TransferStatusReset(TransferStatusEntry* entry) override;
    // The offset is 64 bits wide because a resumed file can start past 2,147,483,647, the largest
    // int32_t.
    void TransferStatusStartFileXfer(TransferStatusEntry* entry, const std::string& name, int64_t offset,
                                     bool upload) override;
    void TransferStatusSetFormat(TransferStatusEntry* entry, int code) override;
    void TransferStatusSetApproxSize(TransferStatusEntry* entry, int64_t size) override;
    void TransferStatusIncrementTxferCount(TransferStatusEntry* entry, int64_t count) override;
    void TransferStatusSetTxferBuffered(TransferStatusEntry* entry, int64_t buffered) override;
    void TransferStatusSetFilename(TransferStatusEntry* entry, const std::string& name) override;
    // The return type matches the serial that TransferStatusBeginQueuedOperation takes; keep the
    // two the same width, or a serial could be cut short.
    int32_t TransferStatusPreallocateQueuedOperation(TransferWindow* tw) override;
    void TransferStatusBeginQueuedOperation(TransferWindow* tw, int32_t serial) override;
    void TransferStatusBeginBatch(TransferWindow* tw) override;
    void TransferStatusSetItemName(TransferWindow* tw, const std::string& name) override;
    void TransferStatusSetBatchProgress(TransferWindow* tw, int steps) override;
    // Both totals are unsigned, so a -1 passed for an unknown file count would arrive as
    // 4,294,967,295.
    void TransferStatusStartBatch(TransferWindow* tw, uint32_t files, uint64_t bytes) override;

    // ---- Listing and selection ----
    void ReloadFileList(TransferWindow* tw) override;
    void UpdateAsOfText(TransferWindow* tw, int64_t date) override;
    void UpdateItemCountText(TransferWindow* tw) override;
    void MergeListingEntries(TransferWindow* tw, const CodedFFnameList& list) override;
    void InsertListingEntry(TransferWindow* tw, const CodedFFname& entry) override;
    void ReplaceListingEntry(TransferWindow* tw, int index, const CodedFFname& entry, bool scroll) override;
    // Takes a position rather than an entry, so an index saved before an insertion or removal may
    // name a different entry afterwards.
    void RemoveListingEntry(TransferWindow* tw, int index) override;
    void SelectListingEntryNamed(TransferWindow* tw, const std::string& name) override;
    // The set is a copy that does not follow later selection changes. It is sorted and free of
    // duplicates: rows 5, 2 and 5 come out as 2, 5.
    std::set<int> SelectedRows(TransferWindow* tw) override;
    std::vector<CodedFFname> SelectedItemsList(TransferWindow* tw) override;
    // Takes the same set type that SelectedRows returns, so that result can be passed straight in.
    std::vector<CodedFFname> ItemsListForIndexes(TransferWindow* tw, const std::set<int>& rows) override;
    void EnsureSelectionSummary(TransferWindow* tw) override;
    SelectionSummary SummarizeSelection(TransferWindow* tw, const std::set<int>& rows) override;

    // ---- Shortcut lists (untitled_shortcut_list.cpp) ----
    void OpenUntitledShortcutList(TransferWindow* tw, const std::string& title,
                                  const std::vector<std::string>& paths) override;

    // ---- Quitting after an upload (quit_question.cpp) ----
    bool QuitRequiresInteraction() override;
    // Returns nothing, so the caller cannot learn from this call whether quitting went ahead.
    void TerminateApplication() override;
};

// Installs the glue and the put panels (start-up, once the record table
// exists).
void InstallTransferWindows();
