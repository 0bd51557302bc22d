// What the engine asks of its windows: the glue between a transfer
// window's record and its window controller (title, edited mark, toolbar,
// security icon, busy cursor, the transfer-status entry, the command queue,
// sheets and the selection). The windowing library derives from
// TransferWindowGlue and installs its object at start-up; until then each
// operation's quiet default below runs, so the engine builds and runs
// without any window. The engine calls the plain functions after the class.
#pragma once

#include "core/domain_error.h"
#include "engine/installed_service.h"
#include "engine/transfer_window.h"
#include "model/coded_ffname.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class IProtocol;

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
    virtual void RunNextQueuedCommand(TransferWindow*) {}
    virtual void ClearQueuedCommands(TransferWindow*) {}
    virtual bool HasQueuedCommands(TransferWindow*) { return false; }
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
    virtual bool ServerSupportsMacBinary(TransferWindow* tw) { return tw->cached_macbinary; }
    virtual int32_t GetServerType(TransferWindow* tw) { return tw->server_type; }

    // Addresses for the download notifications: the current folder, and an
    // item of it.
    virtual std::string CurrentLocationURL(TransferWindow*) { return {}; }
    virtual std::string TransferWindowItemURL(TransferWindow*, const CodedFFname&) { return {}; }
    // "TopLevelDownloadNotification" with the window's controller as object
    // and the user information of the finished download.
    virtual void PostTopLevelDownloadNotification(TransferWindow*, const std::string& /*sourceURL*/,
                                                  const std::string& /*destinationURL*/,
                                                  std::optional<DomainError> /*error*/)
    {
    }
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
inline void EndTransferWindowSheet(TransferWindow* tw) { GetTransferWindowGlue().EndTransferWindowSheet(tw); }
inline void CloseTransferWindow(TransferWindow* tw) { GetTransferWindowGlue().CloseTransferWindow(tw); }
inline void EnsureSelectionSummary(TransferWindow* tw) { GetTransferWindowGlue().EnsureSelectionSummary(tw); }
inline SelectionSummary SummarizeSelection(TransferWindow* tw, const std::set<int>& rows)
{
    return GetTransferWindowGlue().SummarizeSelection(tw, rows);
}
inline bool ServerSupportsMacBinary(TransferWindow* tw) { return GetTransferWindowGlue().ServerSupportsMacBinary(tw); }
inline int32_t GetServerType(TransferWindow* tw) { return GetTransferWindowGlue().GetServerType(tw); }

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
}  // namespace TransferStatusUI
