// The commands of a shortcut list window that act on the servers its
// shortcuts point to, leaving the list as it is: get, put, open, preview,
// view as text, edit, and the web pages of the shortcuts. Most hand the
// rows to the engine, which opens or reuses a transfer window at each
// shortcut's location and runs the command there.
//
// The engine entries go through one installed object, so that the
// commands can be driven against a recording stand-in.
#pragma once

#include "model/coded_url.h"
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "ui/shortcuts/bookmark_window.h"

#include <Qt>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;
class ShortcutListWindowController;
namespace Utilities {
class ApplicationRef;
}

class ShortcutActionEngine {
public:
    virtual ~ShortcutActionEngine() = default;
    virtual void SelectionCommand(int32_t command, BookmarkWindow* window, const ShortcutRows& rows, uint64_t flags,
                                  bool ask, std::shared_ptr<const Utilities::ApplicationRef> application);
    // On the shortcuts themselves, listed or not (no asking).
    virtual void ShortcutsCommand(int32_t command, const std::vector<ShortcutPtr>& shortcuts, uint64_t flags);
    // On the rows selected when the engine looks.
    virtual void SelectionCommandDlog(int32_t command, BookmarkWindow* window, uint64_t flags, bool ask);
    // 0 or the failure's whole status.
    virtual int32_t OpenCodedURL(const CodedURL& record, bool newWindow);
    // A new connection window whose connect sheet starts from the record.
    virtual void NewConnectionWindow(const CodedURL& record);
    virtual void PutToShortcut(BookmarkWindow* window, const ItemAccessSpecConstPtr& spec);
    virtual void ChooseEditor(BookmarkWindow* window, const ShortcutRows& rows);
    virtual bool IsQuickLookShowing();
    virtual void CloseQuickLook();
    virtual void OpenURL(const std::string& address);
    // Asked before that many pages open at once; true to go on.
    virtual bool ConfirmOpeningPages(std::size_t count);
    virtual void SetUpWebViewMapping(QWidget* window, RemoteItemSpecPtr location, bool viewAfterwards);
    // Only inside a catch block: the failure of a command, on the window.
    virtual void ReportFailure(BookmarkWindow* window);
    // The modifier keys held now.
    virtual Qt::KeyboardModifiers KeyboardModifiers();

    static ShortcutActionEngine& Installed();
    // Puts `engine` in place (none: the engine itself again); the caller
    // keeps it alive while it is installed.
    static void Install(ShortcutActionEngine* engine);
};

// Each acts on the sender's rows (a menu item's, else the table's
// selected rows) unless said otherwise, and does nothing on rows it
// cannot act on. Failures are reported, never thrown.
namespace ShortcutListActions {

// Nothing selected: as getOther and getOtherAs, which ask what to get.
void get(ShortcutListWindowController& window, const QObject* sender);
void getAs(ShortcutListWindowController& window, const QObject* sender);
// On the table's selected rows, asking first for the item.
void getOther(ShortcutListWindowController& window);
void getOtherAs(ShortcutListWindowController& window);
// Exactly one row.
void openFolder(ShortcutListWindowController& window, const QObject* sender);
// Every selected shortcut in row order: opened, or with Alt held shown in
// a new connection window to be changed before connecting.
void doubleClick(ShortcutListWindowController& window);
// Exactly one row: the put panel as a sheet on this window.
void put(ShortcutListWindowController& window, const QObject* sender);
// Closes the preview when it shows, else previews exactly one row.
void quicklook(ShortcutListWindowController& window, const QObject* sender);
void viewAsText(ShortcutListWindowController& window, const QObject* sender);
void edit(ShortcutListWindowController& window, const QObject* sender);
void editWith(ShortcutListWindowController& window, const QObject* sender);
// The rows of the menu item that carries the editors' submenu.
void editWithChosen(ShortcutListWindowController& window, const ShortcutRows& rows,
                    std::shared_ptr<const Utilities::ApplicationRef> application);
void editWithOtherChosen(ShortcutListWindowController& window, const ShortcutRows& rows);
// Opens each shortcut's web page (asking first at ten or more); when one
// has no web address, the mapping sheet for the first of those instead.
void webview(ShortcutListWindowController& window, const QObject* sender);
void webviewEdit(ShortcutListWindowController& window, const QObject* sender);

// The table's double-click and Ctrl+Down run doubleClick.
void ConnectOpeningActions(ShortcutListWindowController& window);

}  // namespace ShortcutListActions
