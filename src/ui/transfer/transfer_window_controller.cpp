/*
 * Builds one transfer window (search bar, file table, status lines, toolbar and menus) and keeps
 * it in step with the engine's record, mTw. User input mostly goes by name to PerformWindowAction;
 * listing changes come in through methods such as EntriesInserted, which carry the selection over.
 * SelectionChanged is where a new selection is remembered, summarized into the record and shown in
 * the buttons. Entries are numbered three ways: table rows as filtered, coded indexes from 0, and
 * listing positions from 1, which are a coded index plus one. The window can outlive its record:
 * DetachRecord sets mTw to null, and answers that arrive later find the record again by window ID.
 */
#include "ui/transfer/transfer_window_controller.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/name_dialogs.h"
#include "engine/browse/name_limits.h"
#include "engine/browse/navigation.h"
#include "engine/browse/selection.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/files/put_entry_points.h"
#include "engine/services/window_glue.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "transfer/format_codes.h"
#include "ui/alert_runners.h"
#include "ui/application_menu_hook.h"
#include "ui/content_scaling.h"
#include "system/application_lookup.h"
#include "system/application_ref.h"
#include "ui/guarded_connect.h"
#include "ui/icon.h"
#include "model/transfer_window_access.h"
#include "ui/transfer/action_engine.h"
#include "ui/transfer/contextual_menu.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/folder_menus.h"
#include "ui/transfer/quick_look_glue.h"
#include "ui/transfer/rename_in_place.h"
#include "ui/transfer/responsive_date_field.h"
#include "ui/transfer/file_table_view.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_list.h"
#include "ui/transfer/window_actions.h"
#include "ui/transfer/window_drag_and_drop.h"
#include "ui/transfer/window_lifecycle.h"
#include "ui/transfer/window_texts.h"
#include "ui/transfer_window_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Compared with GetServerType's answer; a match makes the folder sheets start with "[.]" instead
// of an empty name.
constexpr int16_t kVMSServerType = 2;
constexpr const char* kRefreshPlainImage = "arrow-clockwise-plain";
constexpr const char* kRefreshHoverImage = "arrow-clockwise-mouseover";

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Turns coded indexes, which count from 0, into the listing's positions, which count from 1: {0,
// 2} becomes {1, 3}. SummarizeSelection and SelectionCommand are given these positions.
std::set<int> ListingRows(const std::set<int>& codedIndexes)
{
    std::set<int> rows;
    for (const int coded : codedIndexes) rows.insert(coded + 1);
    return rows;
}

// The object name is more than a label: findChild looks up buttons and actions by it, so renaming
// one here means changing its lookups too. It stays untranslated, while the accessible name is
// translated by the caller.
void Name(QWidget* widget, const char* objectName, const QString& accessibleName)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName);
}

// A line whose text changes ("3 items", the transfer's progress): a screen
// reader reads the text itself, so it has no fixed name, only a description
// of what it shows.
void NameChangingLine(QLabel* label, const char* objectName, const QString& description)
{
    label->setObjectName(objectName);
    label->setAccessibleDescription(description);
}

// The name is stored untranslated in the record and goes through tr() when shown; the code is what
// the menu's check marks are compared with.
struct DownloadModeChoice {
    uint32_t code;
    const char* name;
};
constexpr DownloadModeChoice kDownloadModes[] = {{1, "Automatic"}, {2, "Text"}, {3, "Binary"}};

// Packs four characters with the first in the highest byte: "fTXT" gives 0x66545854. The cast to
// uint8_t keeps a character above 127 from being sign-extended over the other bytes. The parameter
// type, four characters and the terminator, rejects literals of another length at compile time.
constexpr uint32_t FourChar(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}
// The order here is the order of the items in the upload format menu.
constexpr uint32_t kUploadFormats[] = {FourChar("fAUT"), FourChar("fTXT"), FourChar("fBIN"), FourChar("fMBN"),
                                       FourChar("fAPS"), FourChar("fHQX")};

}  // namespace

// Null for a null record, for a record without an annex, and for whatever null the annex itself
// holds, so callers need a single test.
TransferWindowController* ControllerOf(TransferWindow* tw)
{
    return tw != nullptr && tw->mAnnex ? tw->mAnnex->controller : nullptr;
}

// The record must exist, since its ID is read at once. The ID is copied because it is still needed
// when mTw has been cleared. The build order matters: the status area is added to the central
// widget's layout, and BuildActions makes the toolbar buttons that drag and drop is connected to.
TransferWindowController::TransferWindowController(TransferWindow* tw) : mTw(tw), mWindowID(tw->window_id)
{
    setObjectName("transferWindow");
    // An accepted close also deletes this object. Callbacks that may run later therefore capture
    // the window ID and not the controller.
    setAttribute(Qt::WA_DeleteOnClose);
    mModel = new FileListModel(tw, this);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    mSearchBar = new QWidget;
    Name(mSearchBar, "searchPanel", tr("Search"));
    auto* searchLayout = new QHBoxLayout(mSearchBar);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    mSearchField = new QLineEdit;
    Name(mSearchField, "searchField", tr("Filter names"));
    mSearchField->setPlaceholderText(tr("Filter names"));
    mSearchField->setClearButtonEnabled(true);
    // Qt's own buttons inside controls get names too.
    for (QToolButton* button : mSearchField->findChildren<QToolButton*>()) button->setAccessibleName(tr("Clear"));
    searchLayout->addWidget(mSearchField);
    auto* doneButton = new QToolButton;
    Name(doneButton, "hideSearchButton", tr("Done"));
    doneButton->setText(tr("Done"));
    searchLayout->addWidget(doneButton);
    mSearchBar->setVisible(false);
    layout->addWidget(mSearchBar);
    GuardedConnect(mSearchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Taken before the filter changes, because filtering renumbers the table's rows. Coded
        // indexes do not depend on the filter, so they can be selected again afterwards; entries
        // the new filter hides drop out of the selection.
        const std::set<int> selected = SelectedCodedIndexes();
        mModel->SetFilter(text.toStdString());
        RestoreSelection(selected);
        UpdateItemCountText();
    });
    GuardedConnect(doneButton, &QToolButton::clicked, this, [this] { HideSearchBar(); });
    // Escape clears the filter; in an empty field it hides the search bar.
    mSearchField->installEventFilter(this);

    BuildTable();
    layout->addWidget(mTable, 1);
    BuildStatusArea(central);
    setCentralWidget(central);
    BuildActions();
    // Has to follow BuildTable and BuildActions: the cast relies on mTable being the FileTableView
    // made there, and the parent folder button gets the object name searched for here from the
    // toolbar code.
    ConnectDragAndDrop(*this, *static_cast<FileTableView*>(mTable), findChild<QToolButton*>("parentFolderButton"),
                       mPathButton);
    // Every transfer window takes the one stored content scale.
    for (QWidget* control : central->findChildren<QWidget*>()) setShouldScaleContent(*control, true);
    // Comes after the loop that marks the controls, which finds just those already placed under
    // the central widget; a control added later would not be marked.
    initializeContentScaling(*central);
    UpdateContentScale(*this, DefaultTransferWindowConentScale.Get());

    resize(720, 480);
    AddTransferWindow(this);
    // The engine's notifications name the record; they reach the window so.
    SetTransferWindowWidget(tw, this);
}

TransferWindowController::~TransferWindowController()
{
    // Does nothing for the record when DetachRecord has already run, as mTw is null by then.
    UnregisterAsRecordWindow();
    RemoveTransferWindow(this);
}

// Clears the record's widget only while it is still this window, so that a registration made for
// another widget is left alone.
void TransferWindowController::UnregisterAsRecordWindow()
{
    if (mTw != nullptr && TransferWindowWidget(mTw) == this) SetTransferWindowWidget(mTw, nullptr);
}

void TransferWindowController::BuildTable()
{
    auto* table = new FileTableView;
    mTable = table;
    Name(mTable, "fileListTableView", tr("Files"));
    // The model is set before the selection model is connected further down: setting a model gives
    // the view a new selection model, and a connection to the earlier one would miss the changes.
    mTable->setModel(mModel);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTable->setShowGrid(false);
    mTable->setWordWrap(false);
    mTable->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The model reports a coded index, not a table row, so a rename reaches the right entry in a
    // filtered list too. mTw is read when the rename happens, not when this is set up.
    mModel->onRename = [this](int coded, const std::string& name) { RenameEntryInPlace(mTw, coded, name); };
    // The table's own corner button selects every row.
    for (QAbstractButton* button : mTable->findChildren<QAbstractButton*>())
        if (button->accessibleName().isEmpty()) button->setAccessibleName(tr("Select all"));
    mTable->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(mTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click below the last row gives an invalid index and is passed on as row -1, which
        // stands for no row. The position is relative to the viewport, hence the viewport's
        // mapToGlobal.
        const QModelIndex index = mTable->indexAt(at);
        PopulateContextualMenuForRow(index.isValid() ? index.row() : -1)->popup(mTable->viewport()->mapToGlobal(at));
    });
    // The view does not take ownership of a delegate, so the table is made its parent to have it
    // deleted.
    mTable->setItemDelegateForColumn(int(ListingColumn::Date), new ResponsiveDateDelegate(mTable));
    mTable->verticalHeader()->setVisible(false);
    mTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One height for all rows, taken from the table's font plus 6 pixels; in Fixed mode the user
    // can't resize them.
    mTable->verticalHeader()->setDefaultSectionSize(mTable->fontMetrics().height() + 6);
    QHeaderView* header = mTable->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    // The first column takes the width the other three leave over; those start at the widths below
    // and can still be dragged.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(1, 140);
    header->resizeSection(2, 90);
    header->resizeSection(3, 150);
    ApplySortIndicator();
    GuardedConnect(header, &QHeaderView::sectionClicked, this,
                   [this](int section) { SortByColumn(ListingColumn(section)); });
    GuardedConnect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { SelectionChanged(); });
    GuardedConnect(mTable, &QTableView::doubleClicked, this, [this] {
        // The modifiers are asked for at the moment of the double-click; with Control held, the
        // entry is opened in a new window.
        DoubleClick((ActionEngine().KeyboardModifiers() & Qt::ControlModifier) != 0);
    });
    GuardedConnect(table, &FileTableView::openRequested, this,
                   [this] { PerformWindowAction(*this, "commandDownArrow", nullptr); });
    GuardedConnect(table, &FileTableView::tabPressed, this, [this](bool backward) { TabToNextItem(backward); });
    // The Delete key in the list deletes the selected entries, as the menu's
    // Delete Items… does, with the same question first.
    auto* deleteKey = new QAction(mTable);
    deleteKey->setObjectName("deleteKeyAction");
    deleteKey->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::KeypadModifier | Qt::Key_Delete)});
    // The shortcut works only while the table itself has the focus. Delete pressed in the search
    // field or in a name being edited goes on editing text.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    mTable->addAction(deleteKey);
    GuardedConnect(deleteKey, &QAction::triggered, this, [this] {
        // Looked up when the key is pressed because the action does not exist yet: BuildActions
        // runs after BuildTable.
        QAction* item = findChild<QAction*>("deleteSelectedAction");
        if (item == nullptr) return;
        // The enabled state may date from an earlier selection, so it is brought up to date before
        // it decides whether the key does anything.
        ValidateWindowAction(*this, *item);
        if (item->isEnabled()) item->trigger();
    });
}

void TransferWindowController::BuildStatusArea(QWidget* parent)
{
    // The cast is unchecked: the parent must already have a QVBoxLayout, as the constructor's
    // central widget does.
    auto* layout = static_cast<QVBoxLayout*>(parent->layout());
    auto* counts = new QHBoxLayout;
    mItemCount = new QLabel;
    NameChangingLine(mItemCount, "itemCountTextField", tr("Item count"));
    mAsOf = new QLabel;
    NameChangingLine(mAsOf, "asOfTextField", tr("Listing date"));
    // Stays hidden until SetAsOfText is given a text.
    mAsOf->setVisible(false);
    mSecurity = new QLabel;
    Name(mSecurity, "securityIconImageView", tr("Connection security"));
    mSecurity->setVisible(false);  // shown by the lock once a connection is secured
    counts->addWidget(mItemCount);
    counts->addStretch(1);
    counts->addWidget(mAsOf);
    counts->addWidget(mSecurity);
    layout->addLayout(counts);
    mStatus1 = new QLabel;
    NameChangingLine(mStatus1, "statusTextField", tr("Status"));
    mStatus2 = new QLabel;
    NameChangingLine(mStatus2, "status2TextField", tr("Progress"));
    mProgress = new QProgressBar;
    Name(mProgress, "progressIndicator", tr("Transfer progress"));
    mProgress->setRange(0, 1000);
    mProgress->setValue(0);
    mProgress->setTextVisible(false);
    mProgress->setVisible(false);
    layout->addWidget(mStatus1);
    layout->addWidget(mStatus2);
    layout->addWidget(mProgress);
}

void TransferWindowController::BuildActions()
{
    QToolBar* toolbar = addToolBar(tr("Toolbar"));
    Name(toolbar, "toolbar", tr("Toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->setMovable(false);
    // Qt makes this button itself and names it internally, so the code copes with not finding it.
    if (auto* more = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button")) more->setAccessibleName(tr("More"));
    // Keyed by the untranslated title, which is also what the action table's entries name their
    // menu by; translating the keys would break that lookup.
    std::map<std::string, QMenu*> menus;
    for (const char* title : {"File", "Edit", "View", "Go", "Remote", "Help"}) {
        QMenu* menu = menuBar()->addMenu(tr(title));
        // "File" becomes "fileMenu"; the name is formed from the untranslated title and so is the
        // same in every language.
        menu->setObjectName(QString(title).toLower() + "Menu");
        menu->setAccessibleName(tr(title));
        menus[title] = menu;
        // Items are validated each time the menu opens, so their state fits the window at that
        // moment even if no UpdateButtons came before.
        GuardedConnect(menu, &QMenu::aboutToShow, this, [this, menu] {
            ValidateWindowActions(*this, menu->actions());
            HideRepeatedTitlesWhileOpen(*menu);
        });
    }
    // Holds just the actions with a toolbar name, keyed by action name, for the toolbar loop
    // below.
    std::map<std::string, QAction*> toolbarActions;
    for (const WindowAction& entry : TransferWindowActions()) {
        auto* action = new QAction(tr(entry.title), this);
        // UpdateButtons, the Delete key and other lookups find an action by this pattern:
        // "refresh" is found as "refreshAction".
        action->setObjectName(QString(entry.name) + "Action");
        action->setProperty(kActionNameProperty, QString(entry.name));
        if (!entry.shortcut.isEmpty()) action->setShortcut(entry.shortcut);
        if (entry.menu != nullptr) {
            // An entry's menu has to be one of the six titles made above. The map's operator would
            // answer an unknown title with a null menu.
            menus[entry.menu]->addAction(action);
        } else {
            // An action that belongs to no menu is added to the window itself; without a widget to
            // belong to, its shortcut would not work.
            addAction(action);
        }
        if (entry.toolbarName != nullptr) toolbarActions[entry.name] = action;
        const std::string name = entry.name;
        GuardedConnect(action, &QAction::triggered, this,
                       [this, action, name] { PerformWindowAction(*this, name, action); });
    }
    // The application's own items join the window's menus.
    AddApplicationMenus(*this, [this, &menus](const char* title) {
        // Each extra menu is made the first time its title is asked for and found in the map after
        // that.
        if (menus.count(title) == 0) {
            // Before the Help menu, which stays last.
            auto* menu = new QMenu(tr(title), this);
            menuBar()->insertMenu(menus["Help"]->menuAction(), menu);
            menu->setObjectName(QString(title).toLower() + "Menu");
            menu->setAccessibleName(tr(title));
            menus[title] = menu;
        }
        return menus[title];
    });
    // The toolbar's buttons, in the order a person meets them.
    for (const char* name : {"getFromToolbar", "put", "editFromToolbar", "webviewFromToolbar", "deleteFromToolbar",
                             "goToParent", "refreshButton", "stopRemoteOperation"}) {
        // A name without a toolbar action yields null here and is skipped below, so the row of
        // buttons simply gets shorter.
        QAction* action = toolbarActions[name];
        const WindowAction* entry = FindWindowAction(name);
        if (action == nullptr || entry == nullptr) continue;
        toolbar->addAction(action);
        // The toolbar creates the button when the action is added, so it can be named only now.
        // Later code finds it by this name, as eventFilter does with "refreshButton".
        if (QWidget* button = toolbar->widgetForAction(action)) {
            button->setObjectName(entry->toolbarName);
            button->setAccessibleName(tr(entry->title));
        }
    }

    // The refresh button shows its arrow, lit while the pointer is over it.
    if (QAction* refresh = toolbarActions["refreshButton"]) {
        // Has to be set before SetRefreshImage, which returns at once while it is null.
        mRefreshAction = refresh;
        SetRefreshImage(kRefreshPlainImage);
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(refresh))) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // Entering and leaving the button is noticed in eventFilter, which swaps the two
            // images.
            button->installEventFilter(this);
        }
    }

    mRecentButton = new QToolButton;
    Name(mRecentButton, "recentToolbarItem", tr("Recent folders"));
    mRecentButton->setText(tr("Recent"));
    mRecentButton->setPopupMode(QToolButton::InstantPopup);
    mRecentMenu = new QMenu(mRecentButton);
    Name(mRecentMenu, "recentToolbarItemMenu", tr("Recent folders"));
    if (QAction* clear = findChild<QAction*>("clearRecentDirectoriesAction")) mRecentMenu->addAction(clear);
    GuardedConnect(mRecentMenu, &QMenu::aboutToShow, this, [this] { UpdateRecentFoldersMenu(); });
    mRecentButton->setMenu(mRecentMenu);
    toolbar->addWidget(mRecentButton);

    mPathButton = new QToolButton;
    Name(mPathButton, "pathToolbarItem", tr("Folder path"));
    mPathButton->setText(tr("Path"));
    mPathButton->setPopupMode(QToolButton::InstantPopup);
    mPathMenu = new QMenu(mPathButton);
    Name(mPathMenu, "pathToolbarItemMenu", tr("Folder path"));
    // A disabled item that serves as the menu's heading.
    QAction* pathTitle = mPathMenu->addAction(tr("Enclosing folders"));
    pathTitle->setEnabled(false);
    GuardedConnect(mPathMenu, &QMenu::aboutToShow, this, [this] { UpdatePathMenu(); });
    mPathButton->setMenu(mPathMenu);
    toolbar->addWidget(mPathButton);

    mModeButton = new QToolButton;
    Name(mModeButton, "modeToolbarItem", tr("Download mode"));
    mModeButton->setPopupMode(QToolButton::InstantPopup);
    auto* modeMenu = new QMenu(mModeButton);
    Name(modeMenu, "downloadModeMenu", tr("Download mode"));
    for (const DownloadModeChoice& mode : kDownloadModes) {
        QAction* item = modeMenu->addAction(tr(mode.name));
        item->setCheckable(true);
        // UpdateButtons compares this code with the record's to decide which item is checked.
        item->setData(mode.code);
        // The choice is copied into the handler; its name points to a string literal, which lives
        // as long as the program. The null test inside covers a menu used after the record was
        // detached.
        GuardedConnect(item, &QAction::triggered, this, [this, mode] {
            if (mTw == nullptr) return;
            mTw->download_mode = mode.name;
            mTw->download_mode_code = mode.code;
            // A click toggles the check mark of the clicked item alone. UpdateButtons sets all of
            // them from the record, so choosing Text after Binary leaves Text as the one checked.
            UpdateButtons();
        });
    }
    mModeButton->setMenu(modeMenu);
    toolbar->addWidget(mModeButton);
    // The same choices in the Remote menu, with the same check marks.
    modeMenu->setTitle(tr("Download Mode"));
    menus["Remote"]->addSeparator();
    // The toolbar button and the Remote menu share this one menu object, so there is no second set
    // of check marks to keep in step.
    menus["Remote"]->addMenu(modeMenu);

    mFormatButton = new QToolButton;
    Name(mFormatButton, "formatToolbarItem", tr("Upload format"));
    mFormatButton->setPopupMode(QToolButton::InstantPopup);
    auto* formatMenu = new QMenu(mFormatButton);
    Name(formatMenu, "uploadFormatMenu", tr("Upload format"));
    for (const uint32_t format : kUploadFormats) {
        QAction* item = formatMenu->addAction(Text(UploadFormatName(format)));
        item->setCheckable(true);
        // The numeric code is the item's data, since the record stores the format as this number
        // and not as its name.
        item->setData(format);
        GuardedConnect(item, &QAction::triggered, this, [this, format] {
            if (mTw == nullptr) return;
            mTw->upload_format = format;
            UpdateButtons();
        });
    }
    mFormatButton->setMenu(formatMenu);
    toolbar->addWidget(mFormatButton);
    formatMenu->setTitle(tr("Upload Format"));
    menus["Remote"]->addMenu(formatMenu);

    // One menu object, filled anew for each right click by PopulateContextualMenuForRow.
    mContextMenu = new QMenu(this);
    Name(mContextMenu, "contextualMenu", tr("File actions"));
    // Comes last because it looks up both the web view action and its toolbar button by name.
    SetWebViewToolbarItemImage();
}

// Puts the browser's icon on the web view button. When no browser or no icon is found, the button
// stays as it is, and a failure is only logged, since the icon is decoration.
void TransferWindowController::SetWebViewToolbarItemImage()
{
    QAction* webview = findChild<QAction*>("webviewFromToolbarAction");
    if (webview == nullptr) return;
    try {
        // The icon of the program that opens web addresses, when known.
        const std::optional<Utilities::ApplicationRef> browser = Utilities::DefaultHandlerForURLScheme("http");
        if (!browser) return;
        const QIcon icon = Utilities::ApplicationIcon(*browser);
        if (icon.isNull()) return;
        webview->setIcon(icon);
        if (auto* button = findChild<QToolButton*>("webviewButton"))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } catch (...) {
        LogCurrentException();
    }
}

void TransferWindowController::RefreshToolbars()
{
    // Runs over all open windows, because each has its own action and button to carry the icon.
    for (TransferWindowController* window : TransferWindowsInOrder()) window->SetWebViewToolbarItemImage();
}

// A failure to load the image is logged and leaves the previous icon in place.
void TransferWindowController::SetRefreshImage(const char* name)
{
    if (mRefreshAction == nullptr) return;
    try {
        mRefreshAction->setIcon(Utilities::LoadBundleImage(name));
    } catch (...) {
        LogCurrentException();
    }
}

// Watches two objects: the search field for Escape and the refresh button for the pointer. Escape
// is consumed by returning true; the pointer events are passed on, so that the button still
// handles them itself.
bool TransferWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mSearchField && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out before the comparison, so it alone does not stop Escape
        // from working; with Shift, Control or another modifier the key is left to the field.
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (mSearchField->text().isEmpty()) {
                HideSearchBar();
            } else {
                // Clearing sends textChanged, and the handler connected in the constructor then
                // resets the filter and restores the selection.
                mSearchField->clear();
            }
            return true;
        }
    }
    if (mRefreshAction != nullptr && watched == findChild<QToolButton*>("refreshButton")) {
        if (event->type() == QEvent::Enter) {
            // Only a button that can be pressed now lights up.
            if (mRefreshAction->isEnabled() && (mTw == nullptr || !TransferWindowHasSheet(mTw)))
                SetRefreshImage(kRefreshHoverImage);
        } else if (event->type() == QEvent::Leave) {
            // Done without asking whether the button is enabled, so a button that was disabled
            // while lit does not stay lit.
            SetRefreshImage(kRefreshPlainImage);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TransferWindowController::UpdateRecentFoldersMenu()
{
    BuildRecentFoldersMenu(*mRecentMenu, mTw, ListsRecentFolders(mTw), false, 1, 0,
                           [this](QAction* item) { PerformWindowAction(*this, "goToRecentFolder", item); });
    // Follows the build, because the items were only just created and have not been validated yet.
    ValidateWindowActions(*this, mRecentMenu->actions());
}

// Rebuilds the menu whenever it opens. Without a record or a connection both specs stay empty, and
// BuildPathMenu is called all the same, so that a path from an earlier connection is not left
// standing.
void TransferWindowController::UpdatePathMenu()
{
    ItemAccessSpecPtr location;
    ItemAccessSpecPtr home;
    if (mTw != nullptr && mTw->ludra_state != WindowState::NOT_CONNECTED) {
        try {
            location = Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(mTw, true);
            home = Deprecated::ItemAccessSpecForTransferWindowServer(mTw, includePassword_No, true);
        } catch (...) {
            // A failure in either call lands here. If the location was found but the server's spec
            // failed, the location is dropped too, and no path is shown.
            location.reset();
        }
    }
    BuildPathMenu(*mPathMenu, location, home,
                  [this](QAction* item) { PerformWindowAction(*this, "goToRecentFolder", item); });
}

// Row -1 means a click outside the rows. ContextualMenuRows settles which rows the menu is for
// from the clicked row and the selected ones. The returned menu belongs to the window and is
// refilled by the next call, so callers must not delete it.
QMenu* TransferWindowController::PopulateContextualMenuForRow(int row)
{
    std::set<int> selected;
    for (const QModelIndex& index : mTable->selectionModel()->selectedRows()) selected.insert(index.row());
    const std::set<int> rows = ContextualMenuRows(row, selected);
    PopulateContextualMenu(*mContextMenu, *this, mModel->CodedIndexesForRows(rows));
    return mContextMenu;
}

// The header only displays the order; the model holds it. Call this after each change of the
// model's order, as SortByColumn does.
void TransferWindowController::ApplySortIndicator()
{
    const ListingOrder& order = mModel->Order();
    mTable->horizontalHeader()->setSortIndicator(int(order.column),
                                                 order.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TransferWindowController::SortByColumn(ListingColumn column)
{
    ListingOrder order = mModel->Order();
    // A click on the column already sorted by turns the direction round; another column starts in
    // its own default direction. Two clicks on a new column therefore give the default and then
    // its opposite.
    order.ascending = order.column == column ? !order.ascending : DefaultAscending(column);
    order.column = column;
    // The selected entries stay selected at their new places.
    std::vector<std::string> selectedNames;
    CodedFFname entry;
    if (mTw != nullptr && mTw->file_list) {
        // Sorting moves entries to new coded indexes, so the selection is remembered by name. The
        // listing counts from 1, hence coded + 1.
        for (const int coded : SelectedCodedIndexes())
            if (mTw->file_list->Get(coded + 1, entry)) selectedNames.emplace_back(entry.name);
    }
    mModel->SetOrder(order);
    ApplySortIndicator();
    std::set<int> reselect;
    if (mTw != nullptr && mTw->file_list) {
        for (const std::string& name : selectedNames) {
            // Answers a position from 1, or less than 1 when the name is not found. Position 4
            // goes back into the selection as coded index 3.
            const int index = mTw->file_list->FindByName(name, true);
            if (index > 0) reselect.insert(index - 1);
        }
    }
    RestoreSelection(reselect);
    // Saved last, once the model and the header both show the new order.
    SaveListingOrder(order);
}

// ---- The engine's changes ----

void TransferWindowController::ReloadTable()
{
    // The descriptors are set only when they differ, which spares a listing that is already in the
    // table's order another sort.
    if (mTw != nullptr && mTw->file_list && mTw->file_list->SortDescriptors() != DescriptorsForOrder(mModel->Order()))
        mTw->file_list->SetSortDescriptors(DescriptorsForOrder(mModel->Order()));
    // The filter is brought up to date first, because the count text below reads the number of
    // shown rows.
    mModel->UpdateFilter();
    // The selection is dropped and not carried over: after a reload the old indexes may stand for
    // other entries.
    mTable->clearSelection();
    UpdateItemCountText();
}

void TransferWindowController::RecomputeKinds()
{
    if (mTw == nullptr || mTw->window_id == 0 || !mTw->file_list) return;
    // The kinds may reorder a listing sorted by kind: the selected entries
    // stay selected at their new places.
    std::vector<CodedItemPtr> selected;
    // Holds the items themselves rather than their indexes or names. The pointers keep them alive
    // during the change, and each is then found again by its address.
    for (const int coded : SelectedCodedIndexes())
        if (CodedItemPtr item = mTw->file_list->ItemAt(coded + 1)) selected.push_back(std::move(item));
    mTw->file_list->RecomputeKinds();
    mModel->UpdateFilter();
    std::set<int> reselect;
    // Positions count from 1, and an item no longer in the listing gives less than 1 and is left
    // out of the selection.
    for (const CodedItemPtr& item : selected)
        if (const int index = mTw->file_list->IndexOf(item.get()); index > 0) reselect.insert(index - 1);
    RestoreSelection(reselect);
}

// The inserted indexes are positions in the finished list, and the set hands them out in ascending
// order, which the counting needs. With entry 2 selected and {1, 3} inserted, 1 moves it to 3, and
// 3 then moves it to 4. Going through them in another order could miss a shift.
void TransferWindowController::EntriesInserted(const std::set<int>& codedIndexes)
{
    std::set<int> selected;
    for (int coded : SelectedCodedIndexes()) {
        for (const int inserted : codedIndexes)
            if (inserted <= coded) ++coded;
        selected.insert(coded);
    }
    // Comes after the new selection is worked out, since that starts from the indexes as they were
    // before the insertion.
    mModel->InsertedCodedIndexes(codedIndexes);
    RestoreSelection(selected);
    UpdateItemCountText();
}

// The removed indexes are positions in the old list. A selected entry among them is dropped; the
// others move down by the number removed below them. With {2, 5} selected and {1, 2} removed, 2
// goes and 5 becomes 3.
void TransferWindowController::EntriesRemoved(const std::set<int>& codedIndexes)
{
    std::set<int> selected;
    for (const int coded : SelectedCodedIndexes()) {
        if (codedIndexes.count(coded) != 0) continue;
        const int below = int(std::distance(codedIndexes.begin(), codedIndexes.lower_bound(coded)));
        selected.insert(coded - below);
    }
    mModel->RemovedCodedIndexes(codedIndexes);
    RestoreSelection(selected);
    UpdateItemCountText();
}

// Replaces the selection as a single change. The flag makes SelectionChanged ignore the signals in
// between; without it, the moment after clearing would count as an empty selection, and the
// record's summary and the buttons would change twice. The closing call runs even when the
// selection ends up the same, because coded indexes may have moved.
void TransferWindowController::RestoreSelection(const std::set<int>& codedIndexes)
{
    mUpdatingSelection = true;
    mTable->clearSelection();
    SelectCodedIndexes(codedIndexes, true);
    mUpdatingSelection = false;
    SelectionChanged();
}

// Indexes out of range or hidden by the filter are passed over, so callers may hand in a selection
// from before a change. Without extend the old selection is replaced, and if nothing passes the
// test it ends up empty.
void TransferWindowController::SelectCodedIndexes(const std::set<int>& codedIndexes, bool extend)
{
    QItemSelection selection;
    for (const int coded : codedIndexes) {
        if (coded < 0 || coded >= mModel->EntryCount() || mModel->IsHidden(coded)) continue;
        const int row = mModel->RowForCodedIndex(coded);
        selection.select(mModel->index(row, 0), mModel->index(row, mModel->columnCount() - 1));
    }
    const auto command = extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    mTable->selectionModel()->select(selection, command | QItemSelectionModel::Rows);
    // NoUpdate moves the keyboard's starting point to the first selected row without touching the
    // selection. The test is needed because an empty selection has no first range.
    if (!selection.isEmpty())
        mTable->selectionModel()->setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::NoUpdate);
}

void TransferWindowController::DeselectCodedIndexes(const std::set<int>& codedIndexes)
{
    for (const int coded : codedIndexes) {
        if (coded < 0 || coded >= mModel->EntryCount() || mModel->IsHidden(coded)) continue;
        const int row = mModel->RowForCodedIndex(coded);
        // Naming one cell is enough: the Rows flag widens it to the whole row.
        mTable->selectionModel()->select(mModel->index(row, 0),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

// Makes no check for range or hidden entries, unlike the selecting methods. TabToNextItem passes
// an index it has already found to be shown.
void TransferWindowController::ScrollCodedIndexToVisible(int codedIndex)
{
    mTable->scrollTo(mModel->index(mModel->RowForCodedIndex(codedIndex), 0));
}


// The model's rows are the entries the filter lets through, while EntryCount is used for the whole
// listing.
int TransferWindowController::ShownItemCount() const { return mModel->rowCount(); }

int TransferWindowController::SelectedItemCount() const
{
    return int(mTable->selectionModel()->selectedRows().size());
}

void TransferWindowController::UpdateItemCountText()
{
    mItemCount->setText(Text(ItemCountText(mModel->EntryCount(), ShownItemCount(), SelectedItemCount())));
}

// An empty text hides the line and leaves its old words in the label; they are replaced when the
// next text arrives.
void TransferWindowController::SetAsOfText(const std::string& text)
{
    if (!text.empty()) mAsOf->setText(Text(text));
    mAsOf->setVisible(!text.empty());
}

// Runs after user selections through the signal and once at the end of RestoreSelection. The
// indexes and the count are updated without a record too; everything after that needs one.
void TransferWindowController::SelectionChanged()
{
    if (mUpdatingSelection) return;
    std::set<int> rows;
    for (const QModelIndex& index : mTable->selectionModel()->selectedRows()) rows.insert(index.row());
    // Rows change their meaning with filter and order, so the selection is kept as coded indexes,
    // from which it can be restored.
    mSelectedCodedIndexes = mModel->CodedIndexesForRows(rows);
    UpdateItemCountText();
    if (mTw == nullptr) return;
    const SelectionSummary summary = SummarizeSelection(mTw, ListingRows(SelectedCodedIndexes()));
    const SelectionSummary& cached = mTw->selection_summary;
    // Equal only if both summaries are valid, so the first selection after an invalid cache always
    // counts as a change. Comparing spares state_kind_changed when, say, one plain file is
    // exchanged for another with the same summary.
    const bool same = cached.valid && summary.valid && cached.folder == summary.folder &&
                      cached.file == summary.file && cached.alias == summary.alias &&
                      cached.not_folder == summary.not_folder && cached.not_file == summary.not_file &&
                      cached.no_folder == summary.no_folder && cached.no_file == summary.no_file &&
                      cached.items == summary.items && cached.multiple == summary.multiple;
    // Stored before state_kind_changed is called, so that the record already holds the new summary
    // at that point.
    mTw->selection_summary = summary;
    if (!same) state_kind_changed(mTw);
    UpdateButtons();
    // An open preview follows the selection while the window is at rest. It
    // shows the current row, so it fetches that row's file alone: the whole
    // selection would be a whole folder after Select All, each file fetched
    // into a copy of its own.
    const int state = mTw->ludra_state;
    const bool atRest =
        state == WindowState::NOT_CONNECTED || state == WindowState::IDLE_DISC || state == WindowState::IDLE;
    const QModelIndex current = mTable->currentIndex();
    // The current row need not be selected: Control-clicking a selected row deselects it but
    // leaves it current. Nothing is fetched in that case.
    if (!IsQuickLookShowing() || !atRest || !current.isValid() ||
        !mTable->selectionModel()->isRowSelected(current.row(), current.parent()))
        return;
    const std::set<int> shown = ListingRows({mModel->CodedIndexForRow(current.row())});
    const SelectionSummary item = SummarizeSelection(mTw, shown);
    // A folder is not fetched for the preview.
    if (item.items && item.no_folder)
        ActionEngine().SelectionCommand(cmd_View, mTw, shown, cmd_flag::view_quick_look_media, false, nullptr);
}

// Brings all of the window's actions up to date, then the check marks and captions of the two
// format buttons, which read the record and are skipped without one.
void TransferWindowController::UpdateButtons()
{
    QList<QAction*> items;
    for (const WindowAction& entry : TransferWindowActions())
        if (auto* action = findChild<QAction*>(QString(entry.name) + "Action")) items.push_back(action);
    ValidateWindowActions(*this, items);
    if (mTw == nullptr) return;
    // A code of 0, where no mode was chosen yet, is shown as Automatic, whose code is 1. With code
    // 3 only Binary is checked.
    for (QAction* item : mModeButton->menu()->actions()) item->setChecked(item->data().toUInt() == mTw->download_mode_code ||
                                                                          (mTw->download_mode_code == 0 && item->data().toUInt() == 1));
    mModeButton->setText(tr("Mode: %1").arg(tr(mTw->download_mode.c_str())));
    for (QAction* item : mFormatButton->menu()->actions()) item->setChecked(item->data().toUInt() == mTw->upload_format);
    try {
        // A format code without a name raises a logic_error, which would otherwise leave a mere
        // caption update; the button then reads just "Format".
        mFormatButton->setText(tr("Format: %1").arg(Text(UploadFormatName(mTw->upload_format))));
    } catch (const std::logic_error&) {
        mFormatButton->setText(tr("Format"));
    }
}

// Unregistering comes first because it needs mTw. The model is detached as well, as it was given
// the record on its own in the constructor.
void TransferWindowController::DetachRecord()
{
    UnregisterAsRecordWindow();
    mTw = nullptr;
    mModel->DetachRecord();
}

// ---- Actions ----

bool TransferWindowController::AcceptsUserCommand() const
{
    if (mTw == nullptr) return false;
    // A connected or disconnected window at rest takes commands; a busy one takes them only with
    // the PowerUserAsync preference on.
    return PowerUserAsync.Get() || mTw->ludra_state == WindowState::IDLE || mTw->ludra_state == WindowState::IDLE_DISC;
}

// This and the short methods after it pass no menu item, and go the same way as the menus and the
// toolbar, so an action's behavior is kept in one place.
void TransferWindowController::Get() { PerformWindowAction(*this, "get", nullptr); }

void TransferWindowController::GetOther() { PerformWindowAction(*this, "getOther", nullptr); }

void TransferWindowController::Put() { PerformWindowAction(*this, "put", nullptr); }

void TransferWindowController::GoToParent() { PerformWindowAction(*this, "goToParent", nullptr); }

void TransferWindowController::Refresh() { PerformWindowAction(*this, "refresh", nullptr); }

void TransferWindowController::Stop() { PerformWindowAction(*this, "stopRemoteOperation", nullptr); }

// Does nothing without a selection. A window that accepts commands opens the entries here or in a
// new window; a busy one opens just a single entry, and only when a new window was asked for.
void TransferWindowController::DoubleClick(bool newWindow)
{
    if (mTw == nullptr || !selection_has_items(mTw)) return;
    if (AcceptsUserCommand()) {
        ActionEngine().DoubleClick(mTw, newWindow);
    } else if (newWindow && !selection_is_multiple(mTw)) {
        // A busy window still opens one entry in a new window.
        ActionEngine().DoubleClick(mTw, true);
    }
}

void TransferWindowController::GoToFolder()
{
    if (mTw == nullptr) return;
    const bool vms = GetServerType(mTw) == kVMSServerType;
    const std::string initial = vms ? LocalizedString("[.]", "Go to folder sheet: initial directory name for VMS servers")
                                    : std::string();
    // The sheet answers later, when the window may be closed. The ID is looked up then, and an
    // answer for a window that is gone is dropped.
    const uint32_t id = mWindowID;
    // On VMS the "." between the brackets is selected, ready to be typed over.
    ShowEnterLongNameSheet(this, LocalizedString("Go to the folder:", "Go to folder sheet: sheet caption"), initial,
                           vms ? 1 : 0, vms ? 1 : 0, std::string(),
                           [id](const std::string& path) {
                               if (TransferWindow* tw = TransferWindowFromID(id))
                                   ActionEngine().ChangeDir(tw, path, false, false, false);
                           },
                           nullptr);
}

// Works like GoToFolder up to the answer, then wraps the name in a one-entry list and runs it as a
// name command.
void TransferWindowController::NewFolder()
{
    if (mTw == nullptr) return;
    const bool vms = GetServerType(mTw) == kVMSServerType;
    const std::string initial = vms ? LocalizedString("[.]", "Go to folder sheet: initial directory name for VMS servers")
                                    : std::string();
    const uint32_t id = mWindowID;
    ShowEnterLongNameSheet(
        this, LocalizedString("Enter a name for the new folder:", "Create folder sheet: sheet caption"), initial,
        vms ? 1 : 0, vms ? 1 : 0, std::string(),
        [id](const std::string& name) {
            TransferWindow* tw = TransferWindowFromID(id);
            if (tw == nullptr) return;
            CodedFFname entry;
            // SetName refuses a name that does not fit the entry. This is reported and nothing is
            // sent, so no folder with a shortened name is made.
            if (!entry.SetName(name.c_str())) {
                report_name_too_long(name);
                return;
            }
            entry.code = FOLDER_FF_CODE;
            entry.authentication = uint8_t(tw->connection_type);
            entry.encrypt = IsDataChannelProtected(tw) ? 1 : 0;
            CodedFFnameList names;
            names.Append(entry);
            NameCommand command;
            command.command = cmd_MakeFolder;
            command.window = tw;
            // Points to the local list, which must therefore stay alive until the command has been
            // run.
            command.names = &names;
            // A status other than 0 is turned into an exception, so a failure is not lost in the
            // callback.
            if (const int32_t status = ActionEngine().RunNameCommand(command); status != 0) throw OSError(status);
        },
        nullptr);
}

// The field keeps its text while the bar is hidden, so the filter is applied again here; otherwise
// the field would show a text that the list does not follow.
void TransferWindowController::ShowSearchBar()
{
    mSearchBar->setVisible(true);
    mModel->SetFilter(mSearchField->text().toStdString());
    UpdateItemCountText();
    mSearchField->setFocus();
}

// Removes the filter but not the field's text. The selection is read first and restored once all
// entries are visible again.
void TransferWindowController::HideSearchBar()
{
    const std::set<int> selected = SelectedCodedIndexes();
    mSearchBar->setVisible(false);
    mModel->SetFilter(std::nullopt);
    RestoreSelection(selected);
    UpdateItemCountText();
    mTable->setFocus();
}

// Starts from the selected entry with the lowest coded index and does nothing without a selection.
// The new entry replaces the whole selection.
void TransferWindowController::TabToNextItem(bool backward)
{
    if (mTw == nullptr || !mTw->file_list || mTw->file_list->Count() == 0) return;
    const std::set<int> selected = SelectedCodedIndexes();
    if (selected.empty()) return;
    CodedFFname current;
    mTw->file_list->Get(*selected.begin() + 1, current);
    const std::string start = mTw->file_list->ItemAt(*selected.begin() + 1)->GetName();
    // The next name in name order that the filter shows, whatever order the
    // table is sorted in; a hidden entry is passed over by searching on from
    // its name, until the search comes back round.
    const bool caseSensitive = CaseSensitiveNames.Get();
    std::string name = start;
    int best = -1;
    // Bounded by the number of entries, so the search ends even when the filter hides all of them.
    for (int step = 0; step < mTw->file_list->Count(); ++step) {
        const int index = backward ? mTw->file_list->NextItemBackward(name, caseSensitive)
                                   : mTw->file_list->NextItemForward(name, caseSensitive);
        if (index < 1) break;
        const std::string found = mTw->file_list->ItemAt(index)->GetName();
        const int order = CompareDisplayNames(found, name);
        // Past the end the search answers the greatest (or smallest) name.
        if (backward ? order >= 0 : order <= 0) break;
        if (!mModel->IsHidden(index - 1)) {
            best = index - 1;
            break;
        }
        // With a, b and c listed and b hidden, going forward from a finds b, searches on from b
        // and selects c. From c the search answers c again, the comparison gives 0, and the
        // selection stays as it is.
        name = found;
    }
    if (best < 0) return;
    SelectCodedIndexes({best}, false);
    ScrollCodedIndexToVisible(best);
}

// ---- Closing ----

void TransferWindowController::ShowBusyWindowWarning(std::function<void(bool close)> answer)
{
    std::string message = LocalizedString("The connection to \"%1%\" is busy.", "Busy transfer window close alert");
    const std::string host = mTw != nullptr ? mTw->hostname : "";
    // The message is a translated text, so the marker may be missing; it is then shown without the
    // host name. The marker is three characters long, and its first occurrence is replaced.
    if (const size_t at = message.find("%1%"); at != std::string::npos) message.replace(at, 3, host);
    ShowBusyCloseAlert(this, message,
                       LocalizedString("Closing the window will interrupt transfers in progress.  Are you sure you "
                                       "want to close?",
                                       "Busy transfer window close alert explanation"),
                       LocalizedString("Close", "Busy transfer window close alert button"),
                       LocalizedString("Cancel", "Cancel button title"), std::nullopt,
                       [answer = std::move(answer)](int response) { answer(response == kAlertFirstButtonReturn); });
}

// The flag is set before close(), because closeEvent runs inside that call and reads it to skip
// the busy question.
void TransferWindowController::CloseWithoutAsking()
{
    mClosingAllowed = true;
    close();
}

void TransferWindowController::closeEvent(QCloseEvent* event)
{
    // A busy window refuses this close and asks first. The answer comes after this function has
    // returned, so it carries the window ID and closes the window through the record if that still
    // exists; on Cancel nothing happens.
    if (!mClosingAllowed && mTw != nullptr && IsTransferWindowBusy(mTw)) {
        event->ignore();
        const uint32_t id = mWindowID;
        ShowBusyWindowWarning([id](bool closeIt) {
            if (TransferWindow* tw = TransferWindowFromID(id); closeIt && tw != nullptr) CloseTransferWindowChain(tw);
        });
        return;
    }
    event->accept();
    if (TransferWindow* tw = mTw) {
        try {
            DisposeTransferWindow(tw);
        } catch (...) {
            // Disposing never throws; the window goes either way.
        }
    }
    DetachRecord();
}
