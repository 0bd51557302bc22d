/*
 * Feeds menus and shortcut keys from one table of application-wide commands. BuildApplicationMenus
 * fills a menu bar of its own, while the builders registered by InstallApplicationMenus add the
 * same rows to a window's menus, or only their keys to a window. MakeItem stamps an item with its
 * row's name, and ValidateApplicationAction reads that name back to refresh title, check mark and
 * enabled state when a menu opens. The window list and the recent folders are also renewed at that
 * moment, so they need no notice of changes in between.
 */
#include "ui/shell/application_actions.h"

#include "core/services_text_window.h"
#include "core/transcript.h"
#include "engine/browse/name_dialogs.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/connect/new_connection_window.h"
#include "engine/connect/shortcut_connections.h"
#include "engine/services/mirror_window_services.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "shortcuts/recent_connections.h"
#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_conversions.h"
#include "ui/application_menu_hook.h"
#include "ui/guarded_connect.h"
#include "ui/kept_with.h"
#include "ui/menu_helpers.h"
#include "ui/panel_runners.h"
#include "ui/prefs/preferences_window_controller.h"
#include "ui/prefs/shortcuts_menu_controller.h"
#include "ui/resume/resume_download_window.h"
#include "ui/shell/about_window.h"
#include "ui/shell/app_delegate.h"
#include "ui/shell/diagnostics_window.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/transfer/action_engine.h"
#include "ui/transfer/folder_menus.h"
#include "ui/transfer/quit_question.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"
#include "ui/transfer/window_actions.h"
#include "ui/transfer/window_lifecycle.h"
#include "ui/window_activation.h"
#include "ui/window_ref.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace {

// Not the transfer windows' own property, whose validation skips these.
constexpr const char* kActionProperty = "ludraApplicationAction";

// The download command of the Get items when no window takes them: the
// name sheet, with the Get menu's download options.
uint64_t GetMenuDownloadFlags()
{
    return encode_download_args(false, false, false, true, false) | cmd_flag::name_dialog_shown;
}

void GetOther(QAction*) { ActionEngine().SelectionCommandDlog(cmd_Get, nullptr, GetMenuDownloadFlags(), true, nullptr); }
void GetOtherAs(QAction*)
{
    // The same command as GetOther, with one more flag that asks for the download folder.
    ActionEngine().SelectionCommandDlog(cmd_Get, nullptr, GetMenuDownloadFlags() | cmd_flag::ask_download_folder,
                                        true, nullptr);
}
void NewConnection(QAction*) { new_connection_window(nullptr, std::nullopt, DomainError(), false); }

void OpenDocument(QAction*)
{
    const std::vector<QUrl> chosen = ChooseDocumentsPanel(
        {QObject::tr("Ludra documents (*.ludraShortcuts *.ludraMirror *.plist)"), QObject::tr("All files (*)")});
    std::vector<std::filesystem::path> files;
    // Only local files have a path to hand on; other addresses the panel returns are dropped, and
    // if none is left the delegate is not called.
    for (const QUrl& url : chosen)
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    if (!files.empty()) LudraAppDelegate::Shared().OpenFiles(files);
}

void ResumeDownloads(QAction*) { ShowResumeDownloadWindow(); }
void Mirror(QAction*) { ShowMirrorWindow(true, false); }
void Preferences(QAction*) { ShowPreferencesWindow(); }
void ShowShortcuts(QAction*) { ShortcutWindows().ShowDefaultShortcutsWindow(); }
void NewShortcut(QAction*)
{
    // Asked again although the item is disabled without that window: the enabled state dates from
    // the last validation, and the window may have gone since.
    if (ShortcutWindows().DefaultShortcutsWindowExists()) ShortcutWindows().NewShortcut();
}
void ShowTranscript(QAction*)
{
    const TextWindowRef transcript = GetTranscriptWindow();
    TextWindowRef::ScrollToEnd(transcript);
    ShowWindowThing(transcript);
    SetWindowThingVisible(transcript, true);
}
void CollectDiagnostics(QAction*) { ShowDiagnosticsWindow(); }
void About(QAction*) { ShowAboutWindow(); }
// The delegate's quit, which every window's Quit takes.
void Quit(QAction*) { RequestApplicationQuit(); }

void GoToRecentFolder(QAction* item)
{
    // Without a transfer window in front, or a controller for it, the choice does nothing. The
    // item goes along so that the window's action can tell which entry was chosen.
    if (TransferWindowController* window = ControllerOf(FrontmostTransferWindow()))
        PerformWindowAction(*window, "goToRecentFolder", item);
}

QAction* MakeItem(const ApplicationAction& entry, QObject* owner)
{
    // The table holds untranslated titles, so the translation is looked up here, as the item is
    // made.
    auto* item = new QAction(QObject::tr(entry.title), owner);
    item->setObjectName(QString(entry.name) + "Action");
    // The link from an item back to its row. Validation finds the row by this name, since title
    // and object name are not consulted.
    item->setProperty(kActionProperty, QString(entry.name));
    if (!entry.shortcut.isEmpty()) item->setShortcut(entry.shortcut);
    // The function pointer is copied, so the connection does not rely on the entry. The item is
    // its own sender, and the connection ends with it or with the owner.
    auto run = entry.run;
    GuardedConnect(item, &QAction::triggered, owner, [run, item] { run(item); });
    return item;
}

void ValidateMenu(QMenu& menu)
{
    // Separators, submenus, listed windows and shortcuts carry no such property and must be passed
    // over: their name would read as empty, and ValidateApplicationAction would disable them.
    for (QAction* item : menu.actions())
        if (item->property(kActionProperty).isValid()) ValidateApplicationAction(*item);
}

constexpr const char* kWindowListProperty = "ludraWindowListItem";

// The title as the window shows it: "[*]" stands for changes not saved.
QString ShownTitle(const QWidget& window)
{
    QString title = window.windowTitle();
    // A title "List[*]" becomes "List*" while the window has unsaved changes and "List" otherwise.
    title.replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
    return title;
}

// The Window menu ends with the open windows, as the desktop's Window menu
// does, so that a covered one can be reached: choosing one brings it
// forward, and the one in front is checked. Sheets and alerts go with their
// window. The list is made each time the menu opens.
void AddWindowList(QMenu& menu)
{
    GuardedConnect(&menu, &QMenu::aboutToShow, &menu, [&menu] {
        // The loop runs over a copy of the action list, so items can be taken out of the menu on
        // the way.
        for (QAction* item : menu.actions()) {
            if (!item->property(kWindowListProperty).toBool()) continue;
            menu.removeAction(item);
            // Removing an item does not delete it; without this call the old ones would pile up as
            // children of the menu. Deletion waits for the event loop, so an item still delivering
            // its signal is not destroyed under it.
            item->deleteLater();
        }
        const QWidget* front = QApplication::activeWindow();
        bool first = true;
        for (QWidget* window : ApplicationWindows()) {
            const QString title = ShownTitle(*window);
            if (window->windowModality() != Qt::NonModal || title.isEmpty()) continue;
            // The line appears once, before the first window listed, and not at all in an
            // otherwise empty menu. It bears the list's mark too, so the next opening removes it
            // with the items.
            if (std::exchange(first, false) && !menu.isEmpty())
                menu.addSeparator()->setProperty(kWindowListProperty, true);
            // A single ampersand would mark a mnemonic and vanish from the text: "A&B" has to be
            // passed as "A&&B" to read right.
            QAction* item = menu.addAction(QString(title).replace('&', QStringLiteral("&&")));
            item->setProperty(kWindowListProperty, true);
            item->setCheckable(true);
            item->setChecked(window == front);
            // Becomes null if the window is deleted while the menu is open or before the timer
            // fires, so the choice then does nothing.
            QPointer<QWidget> target(window);
            // Once the menu has gone: the window system takes no focus
            // asked for before the menu let the keyboard go.
            GuardedConnect(item, &QAction::triggered, item, [target] {
                // The timer hangs on the application and not on the item, so it still fires if the
                // item has been deleted by then.
                QTimer::singleShot(0, qApp, [target] {
                    if (target) BringWindowForward(*target);
                });
            });
        }
    });
}

// Connects to the shortcut; with Alt held, opens it for editing instead.
void ShortcutChosen(const ShortcutPtr& shortcut, bool edit)
{
    if (edit) {
        edit_shortcut_connection(shortcut);
    } else {
        open_shortcut_record(CodedURLForShortcut(shortcut, false));
    }
}

// The recent connections, newest first, rebuilt each time the submenu
// opens.
RecentConnectionsMenuHook& InstalledRecentConnectionsMenuHook()
{
    // Handed out by reference, so that InstallRecentConnectionsMenuHook can assign to it. It is
    // empty until then, and AddRecentConnectionsMenu builds the list itself.
    static auto* hook = new RecentConnectionsMenuHook;  // lives for the whole run
    return *hook;
}

void AddRecentConnectionsMenu(QMenu& shortcuts)
{
    QMenu* recent = shortcuts.addMenu(QObject::tr("Recent Connections"));
    recent->setObjectName("recentConnectionsMenu");
    recent->setAccessibleName(QObject::tr("Recent Connections"));
    // The hook is looked up when the menu is made, not when it opens, so installing one later
    // changes only menus made after that.
    if (InstalledRecentConnectionsMenuHook()) {
        InstalledRecentConnectionsMenuHook()(*recent, ShortcutChosen);
        return;
    }
    GuardedConnect(recent, &QMenu::aboutToShow, recent, [recent] {
        recent->clear();
        const ShortcutCollectionPtr connections = GetRecentConnections();
        // No sort key: the collection's stored order is shown as it is, and the index below counts
        // in that order.
        const ShortcutSortOrder stored{ShortcutCollectionPreferences::sortKey_None, false};
        for (uint32_t at = 0; connections && at < connections->Count(); ++at) {
            // Each item captures its shortcut rather than its index, so a connection added while
            // the menu is open cannot make an item open its neighbour.
            const ShortcutPtr shortcut = connections->Get(at, stored).get_shared();
            QAction* item = recent->addAction(QString::fromStdString(shortcut->GetName()));
            item->setObjectName(QString("recentConnection%1").arg(at));
            GuardedConnect(item, &QAction::triggered, recent, [shortcut] {
                // Alt counts at the moment of choosing, not when the submenu opened.
                ShortcutChosen(shortcut, (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0);
            });
        }
        // Reached with no collection as well as with an empty one; the disabled line tells the
        // user that the list is empty rather than broken.
        if (recent->isEmpty()) recent->addAction(QObject::tr("No Recent Connections"))->setEnabled(false);
    });
}

// The Shortcuts menu's own items stay ahead of the shortcuts that the
// shortcut windows fill in; picking one connects, its edit alternative
// opens it for editing.
void AddShortcutsMenu(QMenuBar& bar, QAction* before)
{
    QObject* owner = &bar;
    auto* menu = new QMenu(QObject::tr("Shortcuts"), &bar);
    bar.insertMenu(before, menu);
    menu->setObjectName("shortcutsMenu");
    menu->setAccessibleName(QObject::tr("Shortcuts"));
    for (const ApplicationAction& entry : ApplicationActions()) {
        const std::string name = entry.name;
        // These are further items for rows that also stand in the File and Window menus. The
        // table's order holds, so New Shortcut comes before Show Shortcuts.
        if (name == "showShortcuts" || name == "newShortcut") menu->addAction(MakeItem(entry, owner));
    }
    AddRecentConnectionsMenu(*menu);
    GuardedConnect(menu, &QMenu::aboutToShow, owner, [menu] { ValidateMenu(*menu); });
    // The controller goes with the menu, and so with its window.
    KeepWith(*menu, ShortcutsMenuController::controllerWithMenu(*menu, nullptr, int(menu->actions().size()), true,
                                                                ShortcutChosen));
}

}  // namespace

const std::vector<ApplicationAction>& ApplicationActions()
{
    using Q = QKeySequence;
    // The order of rows is the order within each menu. A row without a menu gets no menu item, but
    // its name still counts as known and enabled. The menu names are untranslated keys, and the
    // titles are only marked for translation, so the table can be kept for the whole run.
    static const std::vector<ApplicationAction> kActions = {
        {"newConnection", QT_TR_NOOP("New Connection"), Q(Q::New), "File", NewConnection},
        {"openDocument", QT_TR_NOOP("Open…"), Q(Q::Open), "File", OpenDocument},
        {"newShortcut", QT_TR_NOOP("New Shortcut…"), Q(), "File", NewShortcut},
        {"resumeDownloadWindow", QT_TR_NOOP("Resume Download…"), Q(), "File", ResumeDownloads},
        {"quit", QT_TR_NOOP("Quit"), Q(Qt::CTRL | Qt::Key_Q), "File", Quit},
        {"showPreferences", QT_TR_NOOP("Preferences…"), Q(Qt::CTRL | Qt::Key_Comma), "Edit", Preferences},
        {"get", QT_TR_NOOP("Get"), Q(Qt::CTRL | Qt::Key_G), "Remote", GetOther},
        {"getAs", QT_TR_NOOP("Get As"), Q(Qt::CTRL | Qt::ALT | Qt::Key_G), "Remote", GetOtherAs},
        {"mirror", QT_TR_NOOP("Mirror…"), Q(Qt::CTRL | Qt::Key_M), "Remote", Mirror},
        {"getOther", QT_TR_NOOP("Get Other"), Q(), nullptr, GetOther},
        {"getOtherAs", QT_TR_NOOP("Get Other As"), Q(), nullptr, GetOtherAs},
        {"showShortcuts", QT_TR_NOOP("Show Shortcuts"), Q(Qt::CTRL | Qt::Key_K), "Window", ShowShortcuts},
        {"windowMenuShowTranscript", QT_TR_NOOP("Transcript"), Q(), "Window", ShowTranscript},
        {"collectDiagnostics", QT_TR_NOOP("Collect Diagnostics…"), Q(), "Help", CollectDiagnostics},
        {"showAboutWindow", QT_TR_NOOP("About Ludra"), Q(), "Help", About},
    };
    return kActions;
}

bool ApplicationActionEnabled(const std::string& name)
{
    // These two depend on the program's state and must be tested before the loop, which would find
    // them in the table and call them enabled. An unknown name is disabled.
    if (name == "resumeDownloadWindow") return HasResumableDownloads();
    if (name == "newShortcut") return ShortcutWindows().DefaultShortcutsWindowExists();
    for (const ApplicationAction& entry : ApplicationActions())
        if (name == entry.name) return true;
    return false;
}

std::string ApplicationActionTitle(const std::string& name)
{
    if (name == "get" || name == "getOther") return QObject::tr("Get…").toStdString();
    if (name == "getAs" || name == "getOtherAs") return QObject::tr("Get As…").toStdString();
    // Empty means that the item keeps the title it was made with.
    return {};
}

void ValidateApplicationAction(QAction& item)
{
    const std::string name = item.property(kActionProperty).toString().toStdString();
    const std::string title = ApplicationActionTitle(name);
    // Replaces the table's "Get" by "Get…" at the first validation; the other rows keep their
    // text.
    if (!title.empty()) item.setText(QString::fromStdString(title));
    // The window items are checked while their window is the active one.
    if (name == "showShortcuts") Utilities::markForWindow(item, ShortcutWindows().DefaultShortcutsWindowIfMade());
    if (name == "windowMenuShowTranscript")
        Utilities::markForWindow(item, FromWindowRef(TextWindowRef::Window(GetTranscriptWindow())));
    item.setEnabled(ApplicationActionEnabled(name));
}

bool RecentFoldersEnabled(int windowState, bool powerUserAsync)
{
    // Comes first because powerUserAsync must not enable the folders without a connection. With
    // one, a busy window offers them only when powerUserAsync is set, an idle one in either case.
    if (windowState == WindowState::NOT_CONNECTED) return false;
    return powerUserAsync || windowState == WindowState::IDLE || windowState == WindowState::IDLE_DISC;
}

void UpdateGoMenu(QMenu& goMenu, int head)
{
    TransferWindow* tw = FrontmostTransferWindow();
    // The null test has to precede the state, which is read from the window; with no window the
    // folders are disabled.
    const bool enabled = tw != nullptr && RecentFoldersEnabled(tw->ludra_state, PowerUserAsync.Get());
    BuildRecentFoldersMenu(goMenu, tw, tw != nullptr, !enabled, head, 0, GoToRecentFolder);
}

void BuildApplicationMenus(QMenuBar& bar)
{
    std::map<std::string, QMenu*> menus;
    for (const char* title : {"File", "Edit", "Remote", "Window", "Help"}) {
        QMenu* menu = bar.addMenu(QObject::tr(title));
        menu->setObjectName(QString(title).toLower() + "Menu");
        menu->setAccessibleName(QObject::tr(title));
        // Keyed by the untranslated title, as the table's rows are. A row naming a menu outside
        // this list would look up a null pointer in the loop below, so a new menu has to be added
        // here too.
        menus[title] = menu;
        GuardedConnect(menu, &QMenu::aboutToShow, &bar, [menu] { ValidateMenu(*menu); });
    }
    for (const ApplicationAction& entry : ApplicationActions()) {
        if (entry.menu == nullptr) continue;
        QAction* item = MakeItem(entry, &bar);
        menus[entry.menu]->addAction(item);
        // Validated at once, because a shortcut key can trigger the item before its menu has ever
        // been opened.
        ValidateApplicationAction(*item);
    }
    AddWindowList(*menus["Window"]);
    // Inserted before the Window menu, which gives File, Edit, Remote, Shortcuts, Window, Help.
    AddShortcutsMenu(bar, menus["Window"]->menuAction());
}

void InstallApplicationMenus()
{
    InstallApplicationMenuBuilder([](QMainWindow& window, const MenuNamed& menuNamed) {
        // What the window's own table already offers, it handles itself.
        std::set<std::string> own;
        // Matched by name: where both tables have a command, the window's version stays and the
        // application's row is left out.
        for (const WindowAction& entry : TransferWindowActions()) own.insert(entry.name);
        std::set<QMenu*> separated;
        for (const ApplicationAction& entry : ApplicationActions()) {
            if (entry.menu == nullptr || own.count(entry.name) != 0) continue;
            QMenu* menu = menuNamed(entry.menu);
            // The application's items follow the window's own after a line.
            if (separated.insert(menu).second && !menu->isEmpty()) menu->addSeparator();
            QAction* item = MakeItem(entry, &window);
            menu->addAction(item);
            // Connected for each item, since the menu also holds the window's own items, which
            // this code must not validate. With the item as context, the connection ends when the
            // item goes.
            GuardedConnect(menu, &QMenu::aboutToShow, item, [item] { ValidateApplicationAction(*item); });
            ValidateApplicationAction(*item);
        }
        // After the loop, so that the windows are listed below the application's items.
        AddWindowList(*menuNamed("Window"));
        // The Go menu ends with the recent folders of the window in front.
        QMenu* go = menuNamed("Go");
        go->addSeparator();
        // Counted after the line is added, so that it belongs to the fixed part: six items and the
        // line give 7, and the recent folders follow from there.
        const int head = int(go->actions().size());
        GuardedConnect(go, &QMenu::aboutToShow, go, [go, head] { UpdateGoMenu(*go, head); });
    });
    // Every window answers the keys of the items that have one, where its
    // own items do not take them already.
    InstallApplicationKeysBuilder([](QWidget& window) {
        for (const ApplicationAction& entry : ApplicationActions()) {
            if (entry.shortcut.isEmpty() || WindowTakesKey(window, entry.shortcut)) continue;
            QAction* item = MakeItem(entry, &window);
            // Each window has its own item for the same key. Limited to its window, only the
            // active one's answers; application-wide, the equal keys would be ambiguous.
            item->setShortcutContext(Qt::WindowShortcut);
            // Ownership alone does not make a key work: Qt listens for it only once the action has
            // been added to a widget.
            window.addAction(item);
        }
    });
}

void InstallRecentConnectionsMenuHook(RecentConnectionsMenuHook hook)
{
    // Replaces any earlier hook; an empty one brings back the built-in list for menus made from
    // then on.
    InstalledRecentConnectionsMenuHook() = std::move(hook);
}
