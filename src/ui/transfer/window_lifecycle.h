// Opening, finding and closing transfer windows: a free record slot made
// into an open window, the window that is to run a command for a server or
// folder, clones, the close chain of linked windows, the tear-down of a
// closed window, and the small questions and searches over the windows.
#pragma once

#include "model/remote_item_spec.h"

#include <cstdint>
#include <functional>
#include <string>

class QMenu;
class QObject;
class QAction;
class TextWindowRef;
struct TransferWindow;

// 0 and the new window in *out, or -108 when every slot has a window (no
// slot changes then).
int32_t NewTransferWindow(const std::string& title, TransferWindow** out);
// -50 for a window that is not connected.
int32_t CloneTransferWindow(TransferWindow* tw, TransferWindow** out);
// Closes the window, then each partner window that is still connecting.
void CloseTransferWindowChain(TransferWindow* tw);
// The tear-down when the window closes; every step runs even when an
// earlier one failed; a window that is not open is left alone.
void DisposeTransferWindow(TransferWindow* tw);

// ---- Predicates ----
bool TransferWindowHasSheet(TransferWindow* tw);
// The window shows an error alert (LudraController's) as its sheet.
bool IsErrorAlertShowing(TransferWindow* tw);
bool IsTransferWindowReusable(TransferWindow* tw);
bool IsTransferWindowAvailable(TransferWindow* tw);
bool IsFreshTransferWindow(TransferWindow* tw);
bool TransferWindowMatchesServer(TransferWindow* tw, const RemoteItemSpec& spec);
bool TransferWindowMatchesLocation(TransferWindow* tw, const RemoteItemSpec& spec);

// ---- Searches, in window order (front first) ----
// Without acceptBusy: the first window the predicate holds for that is
// reusable with no command queued or running, or fresh. With it: the last
// such window that has commands, is reusable, or is fresh.
TransferWindow* FindReusableTransferWindow(const std::function<bool(TransferWindow*)>& predicate, bool acceptBusy);
TransferWindow* FindTransferWindowWhere(const std::function<bool(TransferWindow*)>& predicate);
TransferWindow* FrontmostTransferWindow();
// The window whose server-messages window this is; none for any other.
TransferWindow* TransferWindowForTextWindow(const TextWindowRef& window);
// From now on, a messages window that the user closes is let go by its
// transfer window (installed with the transfer windows).
void ReleaseMessagesWindowsWhenClosed();
bool AnyTransferWindowOpen(TransferWindow* tw);

// The window to run a command for the location: the given window when
// fresh or reusable on the same server; else, in window order, one at the
// location, one available on the server, any on the server, a fresh one;
// else a new window titled with the host. Throws OSError when no window
// can be opened.
TransferWindow* RouteTransferWindow(const RemoteItemSpec& location, int32_t connectionType, bool encrypt,
                                    TransferWindow* window, bool newWindow, bool acceptBusy);

// Replaces the menu's items from `first` on by one item per connected
// window, in window order: its title, and its location's address without
// the password as the item's data.
void PopulateWindowListMenu(QMenu& menu, int first, QObject* target, const std::function<void(QAction*)>& action);
// Logs each open window's slot, polling flag and states, and asks it for a
// step (the debug menu's "resume all windows").
void DumpOpenTransferWindows();
