// The WebView pane: the user's web address mappings as "server -> web"
// rows, with Add and Edit through the mapping sheet and Delete here. The
// sheet stores through the mappings controller, which asks this list to
// reload (RefreshPreferencesWebViewMappings).
#include "core/localized_string.h"
#include "ui/guarded_connect.h"
#include "ui/prefs/preferences_window_controller.h"
#include "ui/webmap/webview_sheet_controller.h"
#include "webmap/webview_mappings_controller.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// What the mappings ask of the window, answered by the open window only.
class PreferencesWebViewRefresh : public WebViewMappingsPreferences {
public:
    void RefreshPreferencesWebViewMappings() override
    {
        // Looked up at each call, so no pointer to a closed window is kept; with no window the
        // request is dropped.
        if (PreferencesWindowController* controller = PreferencesWindowController::sharedController()) {
            controller->refreshPreferencesWebViewMappings();
        }
    }
};

}  // namespace

// The installed object holds no window, so it can be put in place before the preferences window
// exists and stay there when it closes.
void InstallPreferencesWebViewRefresh()
{
    InstallWebViewMappingsPreferences(std::make_shared<PreferencesWebViewRefresh>());
}

// Has to run before refreshPreferencesWebViewMappings, which uses the table and both buttons
// without a null check. The pane comes back with no rows and with Edit and Delete still enabled;
// the first refresh fills the rows and sets the buttons. The pane has no parent yet, so the caller
// places it.
QWidget* PreferencesWindowController::buildWebViewPane()
{
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    mWebViewTable = new QTableWidget(0, 1);
    mWebViewTable->setObjectName("webViewTableView");
    mWebViewTable->setAccessibleName(tr("WebView mappings"));
    mWebViewTable->setHorizontalHeaderLabels({tr("Server address -> web address")});
    mWebViewTable->horizontalHeader()->setStretchLastSection(true);
    mWebViewTable->verticalHeader()->hide();
    mWebViewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mWebViewTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mWebViewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mWebViewTable->setMinimumHeight(160);
    column->addWidget(mWebViewTable);
    auto* buttons = new QHBoxLayout;
    // Appends to the row as well as making the button, so the order of the calls below is the
    // order on screen.
    auto button = [&](const char* name, const QString& title) {
        auto* made = new QPushButton(title);
        made->setObjectName(name);
        made->setAccessibleName(title);
        buttons->addWidget(made);
        return made;
    };
    QPushButton* add = button("webViewAddButton", tr("Add…"));
    mWebViewEditButton = button("webViewEditButton", tr("Edit…"));
    mWebViewDeleteButton = button("webViewDeleteButton", tr("Delete"));
    buttons->addStretch();
    column->addLayout(buttons);
    GuardedConnect(add, &QPushButton::clicked, this, [this] { Attempt([this] { addWebViewMapping(); }); });
    GuardedConnect(mWebViewEditButton, &QPushButton::clicked, this, [this] { Attempt([this] { editWebViewMapping(); }); });
    GuardedConnect(mWebViewDeleteButton, &QPushButton::clicked, this,
                   [this] { Attempt([this] { deleteWebViewMapping(); }); });
    // Covers selection changes by the user and by deleteWebViewMapping;
    // refreshPreferencesWebViewMappings blocks this signal and updates the buttons itself.
    GuardedConnect(mWebViewTable, &QTableWidget::itemSelectionChanged, this, [this] { updateWebViewButtons(); });
    return pane;
}

// Makes the rows again from the collection and keeps the current row by its index, not by its
// mapping: if row 1 was current, whatever mapping is now at index 1 gets selected.
void PreferencesWindowController::refreshPreferencesWebViewMappings()
{
    const QSignalBlocker quiet(mWebViewTable);
    // Read before the rows change, since shrinking the table can move the current row. It is -1
    // when there is none.
    const int selected = mWebViewTable->currentRow();
    const uint32_t count = mWebViewMappings ? mWebViewMappings->GetCollection()->Count() : 0;
    mWebViewTable->clearContents();
    mWebViewTable->setRowCount(int(count));
    // Row n shows the mapping at index n. Edit and Delete use the row number as the collection
    // index, so the table must not be sorted or filtered without changing them too.
    for (uint32_t row = 0; row < count; ++row) {
        const WebViewMappingPtr mapping = mWebViewMappings->GetCollection()->Get(row);
        auto* cell = new QTableWidgetItem(QString::fromStdString(mapping->GetServerURL() + " -> " + mapping->GetWebURL()));
        mWebViewTable->setItem(int(row), 0, cell);
    }
    mWebViewTable->clearSelection();
    // An index past the new end selects nothing: with row 2 current and two mappings left, 2 < 2
    // fails and both buttons go grey.
    if (selected >= 0 && selected < int(count)) mWebViewTable->selectRow(selected);
    updateWebViewButtons();
}

void PreferencesWindowController::updateWebViewButtons()
{
    const bool any = !mWebViewTable->selectionModel()->selectedRows().isEmpty();
    mWebViewEditButton->setEnabled(any);
    mWebViewDeleteButton->setEnabled(any);
}

// Starts the sheet with no addresses and a null mapping, where editWebViewMapping passes the
// present ones. Nothing is added here; the new row appears when a refresh is asked for.
void PreferencesWindowController::addWebViewMapping()
{
    ShowWebViewMappingEditorSheet64(
        this, LocalizedString("Add a new WebView entry", "WebView mapping editor sheet new mapping prompt"),
        LocalizedString("Before you can use WebView with a server, you need to specify its corresponding Ludra and "
                        "web addresses once:",
                        "WebView mapping editor sheet new mapping explanation"),
        false, std::nullopt, std::nullopt, false, WebViewMappingOptionalPtr(), false, true, {});
}

void PreferencesWindowController::editWebViewMapping()
{
    const QModelIndexList rows = mWebViewTable->selectionModel()->selectedRows();
    if (rows.isEmpty() || !mWebViewMappings) return;
    const int row = rows.first().row();
    // The rows are a copy made at the last refresh, so the index is checked against the collection
    // as it is now.
    if (row < 0 || uint32_t(row) >= mWebViewMappings->GetCollection()->Count()) return;
    const WebViewMappingPtr mapping = mWebViewMappings->GetCollection()->Get(uint32_t(row));
    ShowWebViewMappingEditorSheet64(
        this, LocalizedString("Edit the WebView entry for %1%", "WebView mapping editor sheet edit mapping prompt; %1% == server name"),
        LocalizedString("You are editing the WebView entry for %1%. Please specify the corresponding web address:",
                        "WebView mapping editor sheet edit mapping prompt; %1% == server name or the folder folder "
                        "name on server name"),
        true, mapping->GetServerURL(), mapping->GetWebURL(), false, WebViewMappingOptionalPtr(mapping), true, false,
        {});
}

// Deletes the selected mapping; the row below moves up into the selection,
// or the new last row is selected. With no valid row selected nothing
// happens.
void PreferencesWindowController::deleteWebViewMapping()
{
    const QModelIndexList rows = mWebViewTable->selectionModel()->selectedRows();
    if (rows.isEmpty() || !mWebViewMappings) return;
    const int row = rows.first().row();
    if (row < 0 || uint32_t(row) >= mWebViewMappings->GetCollection()->Count()) return;
    mWebViewMappings->GetCollection()->EraseItemAtIndex(uint32_t(row));
    // Stored before the table is refreshed, so the erased mapping is gone from both the collection
    // and its saved form by the time the row disappears.
    mWebViewMappings->Save();
    // Brings the row count in line with the shorter collection; the selection below depends on
    // that count.
    refreshPreferencesWebViewMappings();
    const int count = mWebViewTable->rowCount();
    mWebViewTable->clearSelection();
    // With three rows, deleting row 1 leaves two and selects row 1 again, the former row 2.
    // Deleting row 2 fails 2 < 2 and selects row 1, the new last one. Deleting the sole row
    // selects nothing.
    if (row < count) {
        mWebViewTable->selectRow(row);
    } else if (count > 0) {
        mWebViewTable->selectRow(count - 1);
    }
    updateWebViewButtons();
}
