/*
 * Carries out the shortcut list's commands: downloading, uploading, viewing, editing, opening and
 * showing in the browser. An action started from a menu or control asks the window which rows its
 * sender means, checks how many there are and passes them on with a command and option bits. The
 * calls go through the installed ShortcutActionEngine, whose methods forward to the application's
 * engine functions, so installing another engine redirects them. OpenShortcut and the web mapping
 * lookup are called directly instead. Nothing is kept here between actions except which engine is
 * installed.
 */
#include "ui/shortcuts/shortcut_list_actions.h"

#include "core/domain_error.h"
#include "core/error_alerts.h"
#include "core/localized_string.h"
#include "engine/browse/editor_choices.h"
#include "engine/browse/name_dialogs.h"
#include "engine/browse/shortcut_selection_commands.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/connect/new_connection_window.h"
#include "engine/connect/open_coded_url.h"
#include "engine/files/put_entry_points.h"
#include "shortcuts/shortcut_conversions.h"
#include "system/application_lookup.h"
#include "ui/alert_runners.h"
#include "ui/guarded_connect.h"
#include "ui/shortcuts/open_shortcut.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_selection_facts.h"
#include "ui/transfer/quick_look_glue.h"
#include "ui/webmap/webview_sheet_controller.h"
#include "ui/window_ref.h"
#include "webmap/webview_mappings_controller.h"

#include <QAction>
#include <QGuiApplication>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace {

// The option words of the commands.
constexpr uint64_t kGetDownload = 0x40000;
// A single bit like the one above, so the two combine with a bitwise or: 0x40000 | 0x100000 gives
// 0x140000.
constexpr uint64_t kAskDestination = 0x100000;
constexpr uint64_t kAskForItem = cmd_flag::name_dialog_shown;
constexpr uint64_t kQuickLook = cmd_flag::view_quick_look_media;
constexpr uint64_t kViewAsText = cmd_flag::no_quick_look;
constexpr uint64_t kTypeEditor = cmd_flag::edit_with_type_editor;

// At this many pages the user is asked first.
constexpr std::size_t kPagesToConfirm = 10;

// The default engine, in use as long as gInstalled is null.
ShortcutActionEngine gEngine;
ShortcutActionEngine* gInstalled = nullptr;

// Asks anew on each call, so a newly installed engine takes effect with the next call and not only
// after a restart.
ShortcutActionEngine& Engine() { return ShortcutActionEngine::Installed(); }

// The engine functions take a set of ints: whatever order the rows come in, they arrive ascending
// and without repeats.
std::set<int> EngineRows(const ShortcutRows& rows) { return std::set<int>(rows.begin(), rows.end()); }

// Left out, application is null, meaning that the caller has chosen none. The value of ask is
// passed through unchanged.
void Selection(ShortcutListWindowController& window, int32_t command, const ShortcutRows& rows, uint64_t flags,
               bool ask, std::shared_ptr<const Utilities::ApplicationRef> application = nullptr)
{
    Engine().SelectionCommand(command, window.bw(), rows, flags, ask, std::move(application));
}

// Each shortcut's failure is reported; the later ones still open.
void OpenReporting(ShortcutListWindowController& window, const ShortcutPtr& shortcut)
{
    // The try block covers a single shortcut, which is what lets the loop in doubleClick() go on
    // after a failure. ReportFailure reads the exception being handled, so it has to be called
    // inside the catch.
    try {
        OpenShortcut(shortcut, false);
    } catch (...) {
        Engine().ReportFailure(window.bw());
    }
}

// Makes a fresh copy, so whatever the mapping code does to the location it is given does not reach
// the stored shortcut.
RemoteItemSpecPtr LocationOf(const ShortcutPtr& shortcut)
{
    return boost::make_shared<RemoteItemSpec>(*shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec());
}

}  // namespace

void ShortcutActionEngine::SelectionCommand(int32_t command, BookmarkWindow* window, const ShortcutRows& rows,
                                            uint64_t flags, bool ask,
                                            std::shared_ptr<const Utilities::ApplicationRef> application)
{
    do_selection_command(command, nullptr, window, EngineRows(rows), flags, ask, std::move(application));
}

void ShortcutActionEngine::ShortcutsCommand(int32_t command, const std::vector<ShortcutPtr>& shortcuts, uint64_t flags)
{
    shortcuts_command(command, shortcuts, flags, nullptr);
}

// Takes no row numbers, unlike SelectionCommand; getOther() and getOtherAs() use it when the item
// is still to be asked for.
void ShortcutActionEngine::SelectionCommandDlog(int32_t command, BookmarkWindow* window, uint64_t flags, bool ask)
{
    do_selection_command_dlog(command, nullptr, window, flags, ask, nullptr);
}

int32_t ShortcutActionEngine::OpenCodedURL(const CodedURL& record, bool newWindow)
{
    return open_coded_url(record, newWindow);
}

void ShortcutActionEngine::NewConnectionWindow(const CodedURL& record)
{
    new_connection_window(nullptr, record, DomainError(), false);
}

void ShortcutActionEngine::PutToShortcut(BookmarkWindow* window, const ItemAccessSpecConstPtr& spec)
{
    // The panels take the list's window as the shortcut window.
    do_put_to_shortcut(BookmarkWindow::GetWindow(window), spec);
}

void ShortcutActionEngine::ChooseEditor(BookmarkWindow* window, const ShortcutRows& rows)
{
    choose_editor_application(nullptr, window, EngineRows(rows));
}

// The leading :: selects the free function. Without it the name would find this member again and
// the call would recurse without end; CloseQuickLook below needs it for the same reason.
bool ShortcutActionEngine::IsQuickLookShowing() { return ::IsQuickLookShowing(); }

void ShortcutActionEngine::CloseQuickLook() { ::CloseQuickLook(); }

void ShortcutActionEngine::OpenURL(const std::string& address) { Utilities::OpenURL(address); }

bool ShortcutActionEngine::ConfirmOpeningPages(std::size_t count)
{
    boost::format message(LocalizedString("Are you sure you want to view %1% items in your web browser?",
                                          "Confirm WebView of many shortcuts; %1% is the number of shortcuts"));
    return ConfirmAlert((message % count).str());
}

void ShortcutActionEngine::SetUpWebViewMapping(QWidget* window, RemoteItemSpecPtr location, bool viewAfterwards)
{
    SetUpWebViewMappingForItem(window, std::move(location), viewAfterwards);
}

// Valid only while an exception is being handled, since it takes the failure from there and not
// from an argument.
void ShortcutActionEngine::ReportFailure(BookmarkWindow* window)
{
    ReportCurrentExceptionInWindow(ToWindowRef(BookmarkWindow::GetWindow(window)));
}

// Asks the system for the keys held right now, where keyboardModifiers() would give the state as
// of the last event received.
Qt::KeyboardModifiers ShortcutActionEngine::KeyboardModifiers() { return QGuiApplication::queryKeyboardModifiers(); }

ShortcutActionEngine& ShortcutActionEngine::Installed() { return gInstalled != nullptr ? *gInstalled : gEngine; }

// Keeps the bare pointer and takes no ownership: the engine must outlive its installation. Passing
// null brings back the default engine.
void ShortcutActionEngine::Install(ShortcutActionEngine* engine) { gInstalled = engine; }

namespace ShortcutListActions {

void get(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    // With no rows to work on, the command turns into the one that asks for an item, so it still
    // does something on an empty selection.
    if (rows.empty()) return getOther(window);
    Selection(window, cmd_Get, rows, kGetDownload, false);
}

void getAs(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    if (rows.empty()) return getOtherAs(window);
    // The same download as in get(), with the bit for asking the destination added.
    Selection(window, cmd_Get, rows, kGetDownload | kAskDestination, false);
}

void getOther(ShortcutListWindowController& window)
{
    Engine().SelectionCommandDlog(cmd_Get, window.bw(), kGetDownload | kAskForItem, true);
}

void getOtherAs(ShortcutListWindowController& window)
{
    // All three bits are set here: download, ask for the destination and ask for the item.
    // getOther() leaves out the middle one.
    Engine().SelectionCommandDlog(cmd_Get, window.bw(), kGetDownload | kAskDestination | kAskForItem, true);
}

void openFolder(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    // Acts on exactly one row; none or several do nothing, and neither does a row that yields no
    // shortcut.
    if (rows.size() != 1) return;
    if (ShortcutPtr shortcut = window.firstShortcutFromSelection(rows)) OpenReporting(window, shortcut);
}

void doubleClick(ShortcutListWindowController& window)
{
    // Read once before the loop, so letting go of the key while the shortcuts open does not split
    // the selection between the two ways of opening.
    const bool alternate = Engine().KeyboardModifiers().testFlag(Qt::AltModifier);
    BookmarkWindowIterator selected(window.bw(), true);
    // Next() answers null after the last shortcut, which ends the loop; an empty selection opens
    // nothing.
    for (ShortcutPtr shortcut = selected.Next(); shortcut; shortcut = selected.Next()) {
        if (alternate) {
            Engine().NewConnectionWindow(CodedURLForShortcut(shortcut, true));
        } else {
            OpenReporting(window, shortcut);
        }
    }
}

void put(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    // An upload needs a single target, so several rows are turned down rather than the first being
    // used.
    if (rows.size() != 1) return;
    if (ShortcutPtr shortcut = window.firstShortcutFromSelection(rows))
        Engine().PutToShortcut(window.bw(), shortcut->GetConstItemAccessSpec().get_shared());
}

void quicklook(ShortcutListWindowController& window, const QObject* sender)
{
    // The command works as a toggle. This test comes before the selection is read, so an open
    // panel closes even when nothing or more than one row is selected.
    if (Engine().IsQuickLookShowing()) return Engine().CloseQuickLook();
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    if (rows.size() != 1) return;
    Selection(window, cmd_View, rows, kQuickLook, false);
}

void viewAsText(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    // Any number of rows will do here, where quicklook() insists on one.
    if (!rows.empty()) Selection(window, cmd_View, rows, kViewAsText, false);
}

void edit(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    if (!rows.empty()) Selection(window, cmd_Edit, rows, kTypeEditor, false);
}

void editWith(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    // Differs from edit() only in the last argument, which tells the engine to ask.
    if (!rows.empty()) Selection(window, cmd_Edit, rows, kTypeEditor, true);
}

// The rows come from the caller and not from a sender, and the chosen application is handed on to
// the engine, so ask stays false.
void editWithChosen(ShortcutListWindowController& window, const ShortcutRows& rows,
                    std::shared_ptr<const Utilities::ApplicationRef> application)
{
    if (!rows.empty()) Selection(window, cmd_Edit, rows, kTypeEditor, false, std::move(application));
}

void editWithOtherChosen(ShortcutListWindowController& window, const ShortcutRows& rows)
{
    // No application is known yet: the engine lets the user choose one for these rows.
    if (!rows.empty()) Engine().ChooseEditor(window.bw(), rows);
}

void webview(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    if (rows.empty()) return;
    std::vector<ShortcutPtr> shortcuts;
    BookmarkWindowIterator iterator(window.bw(), rows);
    for (ShortcutPtr shortcut = iterator.Next(); shortcut; shortcut = iterator.Next()) shortcuts.push_back(shortcut);
    const auto mappings = GetWebViewMappingsController();
    // The pages are collected first and opened only once every shortcut has been translated. If
    // the second of three lacks a mapping, the sheet comes up for that one and none of the three
    // opens, not even the first.
    std::vector<RemoteItemSpecPtr> pages;
    for (const ShortcutPtr& shortcut : shortcuts) {
        RemoteItemSpecPtr page = mappings->TranslateToWeb(LocationOf(shortcut));
        if (!page) {
            // The sheet sets up the mapping this shortcut lacks.
            Engine().SetUpWebViewMapping(&window, LocationOf(shortcut), true);
            return;
        }
        pages.push_back(page);
    }
    // Nine pages open without a question, ten bring it up; the count is tested first, so
    // ConfirmOpeningPages is not called for fewer. A refusal opens none of them.
    if (pages.size() >= kPagesToConfirm && !Engine().ConfirmOpeningPages(pages.size())) return;
    for (const RemoteItemSpecPtr& page : pages) Engine().OpenURL(page->GetURLString(Utilities::encodingUTF8, false, false));
}

void webviewEdit(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    // With several rows selected, the first shortcut is the one whose mapping is edited; an empty
    // selection is expected to yield none. Unlike in webview(), the page is not shown afterwards.
    if (ShortcutPtr shortcut = window.firstShortcutFromSelection(rows))
        Engine().SetUpWebViewMapping(&window, LocationOf(shortcut), false);
}

void ConnectOpeningActions(ShortcutListWindowController& window)
{
    ShortcutTableView* table = window.shortcutsTableView();
    // The double click and the key action below share one handler, so both open the whole
    // selection and not just the row clicked.
    GuardedConnect(table, &QAbstractItemView::doubleClicked, &window, [&window] { doubleClick(window); });
    // The table is the action's parent and deletes it.
    auto* open = new QAction("Open Selected Shortcuts", table);
    open->setObjectName("openSelectedShortcutsAction");
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    // Limits the keys to times when the table or a child of it has the focus, so they keep their
    // usual meaning in the window's other widgets.
    open->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // An action's shortcut works only once the action has been added to a widget; being its child
    // is not enough.
    table->addAction(open);
    GuardedConnect(open, &QAction::triggered, &window, [&window] { doubleClick(window); });
}

}  // namespace ShortcutListActions
