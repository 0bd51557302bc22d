/*
 * Builds the window and keeps three things in step: the rows the table shows, the selected
 * records, and the enabled state of the commands. A change of selection runs selectionChanged(),
 * which notes the records behind the selected rows; reload() uses those notes to select the same
 * records after the list has changed. Removing and resuming first turn row numbers into records,
 * since row numbers shift as soon as a record is hidden. Both hand exceptions to
 * HandleCurrentException() rather than letting them out into the event loop.
 */
#include "ui/resume/resume_download_window_controller.h"

#include "core/error.h"
#include "core/error_handler.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "transfer/download_services.h"
#include "transfer/resume_records.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/resume/resume_command.h"
#include "ui/resume/resume_download_rows.h"
#include "ui/resume/resume_download_table_model.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

QString Text(const char* key, const char* comment)
{
    return QString::fromStdString(LocalizedString(key, comment));
}

std::vector<int> SelectedRows(const QTableView& table)
{
    std::vector<int> rows;
    for (const QModelIndex& index : table.selectionModel()->selectedRows()) rows.push_back(index.row());
    // The selection model promises no order, while deleteSelected() walks the rows backwards and
    // resume() takes the last one as the bottom row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Stores the hidden record again under its key; a failure leaves it hidden
// for this run only.
void StoreHidden(RestartInfo& record)
{
    std::string stored;
    if (WriteRestartInfo(record, stored) != 0) return;
    int16_t used = 0;
    // The record takes over the key reported back only on success; after a failure it keeps the
    // key it had.
    if (AddResumeDownloadRecord(stored, record.record_key, used) == 0) record.record_key = used;
}

}  // namespace

// The instance is made with new and never deleted: a plain static object would be destroyed after
// main returns, when the QApplication that widgets need may be gone.
ResumeDownloadWindowController& ResumeDownloadWindowController::sharedResumeDownloadWindowController()
{
    // Lives until the program ends, as the list it shows does.
    static ResumeDownloadWindowController* shared = new ResumeDownloadWindowController;
    return *shared;
}

ResumeDownloadWindowController::ResumeDownloadWindowController(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("ResumeDownloadWindow");
    setWindowTitle(Text("Resume Download", "Resume Download window title"));
    setAccessibleName(windowTitle());
    // The table comes first because buildActions() adds its actions to it, and wireSignals() needs
    // the table, its model and both buttons.
    buildTable();
    buildButtons();
    buildActions();
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(mTable);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mHelpButton);
    buttons->addStretch();
    buttons->addWidget(mResumeButton);
    layout->addLayout(buttons);
    setCentralWidget(content);
    resize(520, 300);
    wireSignals();
    // Nothing is selected yet and no signal has said so, so the commands are disabled here.
    updateResumeButton();
}

void ResumeDownloadWindowController::buildTable()
{
    mModel = new ResumeDownloadTableModel(this);
    mTable = new QTableView(this);
    mTable->setObjectName("resumeDownloadTable");
    mTable->setAccessibleName(Text("Interrupted downloads", "Resume Download window table"));
    mTable->setModel(mModel);
    // Whole rows matter beyond looks: selectedRows() reports a row only when all its columns are
    // selected.
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTable->setShowGrid(false);
    mTable->verticalHeader()->hide();
    mTable->horizontalHeader()->setSectionResizeMode(ResumeDownloadTableModel::NameColumn, QHeaderView::Stretch);
    mTable->horizontalHeader()->setSectionResizeMode(ResumeDownloadTableModel::RemainingColumn,
                                                     QHeaderView::ResizeToContents);
    mTable->horizontalHeader()->setSectionResizeMode(ResumeDownloadTableModel::TotalColumn,
                                                     QHeaderView::ResizeToContents);
    // The context menu is made from the actions added to the table, so an entry added in
    // buildActions() appears there without further code.
    mTable->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ResumeDownloadWindowController::buildButtons()
{
    mResumeButton = new QPushButton(Text("Resume", "Resume Download window button"), this);
    mResumeButton->setObjectName("resumeButton");
    mResumeButton->setAccessibleName(mResumeButton->text());
    mResumeButton->setDefault(true);
    mHelpButton = new QPushButton(Text("Help", "Resume Download window button"), this);
    mHelpButton->setObjectName("helpButton");
    mHelpButton->setAccessibleName(mHelpButton->text());
}

// The window's commands, shared by its buttons, keys and the table's menu.
void ResumeDownloadWindowController::buildActions()
{
    struct ActionEntry {
        QAction** action;
        const char* title;
        const char* objectName;
        QList<QKeySequence> shortcuts;
        std::function<void()> handler;
    };
    // Each entry points to the member that receives its action, so updateResumeButton() can later
    // enable or disable it.
    const ActionEntry entries[] = {
        {&mResumeAction, "Resume", "resumeAction", {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
         [this] { resume(); }},
        {&mDeleteAction, "Remove from List", "removeAction",
         {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}, [this] { deleteSelected(); }},
    };
    for (const ActionEntry& entry : entries) {
        auto* action = new QAction(Text(entry.title, "Resume Download window command"), this);
        action->setObjectName(entry.objectName);
        action->setShortcuts(entry.shortcuts);
        // The action belongs to the table, so its keys work while the table or a child of it has
        // the focus. Return on the Help button does not trigger a resume.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        GuardedConnect(action, &QAction::triggered, this, entry.handler);
        mTable->addAction(action);
        *entry.action = action;
    }
}

void ResumeDownloadWindowController::wireSignals()
{
    GuardedConnect(mResumeButton, &QPushButton::clicked, this, [this] { resume(); });
    GuardedConnect(mHelpButton, &QPushButton::clicked, this, [this] { help(); });
    // This selection model came with setModel(). Setting another model would give the table a new
    // one, and this connection would have to be made again.
    GuardedConnect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { selectionChanged(); });
}

void ResumeDownloadWindowController::reload()
{
    // The selection follows its records, not their row numbers: by now the
    // list may have changed above a selected row.
    const std::vector<RestartInfoPtr> selected = mSelectedRecords;
    // The reset empties the table's selection without a selectionChanged signal, and the select()
    // below does send one, which rewrites mSelectedRecords. The copy taken above is therefore what
    // the loop compares with.
    mModel->Reload();
    QItemSelection keep;
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const RestartInfoPtr record = VisibleResumeRecord(row);
        // With records A, B, C and C selected in row 2, hiding A moves C to row 1, and row 1 is
        // selected. A record that has come into use since drops out. The range spans all columns
        // so that the row counts as selected.
        if (std::find(selected.begin(), selected.end(), record) != selected.end() &&
            ResumeDownloadTableModel::RowCanBeSelected(row))
            keep.select(mModel->index(row, 0), mModel->index(row, ResumeDownloadTableModel::ColumnCount - 1));
    }
    mTable->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    // When no record could be kept, select() changes nothing and sends no signal, so the old
    // records and the enabled buttons would remain without this call.
    selectionChanged();
}

void ResumeDownloadWindowController::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window shown again with a selection keeps it.
    if (!mTable->selectionModel()->hasSelection()) {
        for (int row = 0; row < mModel->rowCount(); ++row) {
            // If every row is in use, or there are none, nothing gets selected and the commands
            // stay disabled.
            if (!ResumeDownloadTableModel::RowCanBeSelected(row)) continue;
            // Setting the current row as well gives the arrow keys their starting point and makes
            // this the row that resume() takes.
            mTable->selectionModel()->setCurrentIndex(mModel->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
            break;
        }
    }
    mTable->setFocus(Qt::OtherFocusReason);
}

// The rows and the list agree whenever the user changes the selection.
void ResumeDownloadWindowController::selectionChanged()
{
    // Records are noted instead of row numbers because reload() runs after the list has changed,
    // when the old numbers may point at other records.
    mSelectedRecords.clear();
    for (int row : SelectedRows(*mTable))
        if (RestartInfoPtr record = VisibleResumeRecord(row)) mSelectedRecords.push_back(std::move(record));
    updateResumeButton();
}

void ResumeDownloadWindowController::updateResumeButton()
{
    // Rows in use cannot be selected, so a selection is enough to know that both commands have a
    // record to work on. It also means a running download cannot be removed from the list here.
    const bool selected = mTable->selectionModel()->hasSelection();
    mResumeButton->setEnabled(selected);
    mResumeAction->setEnabled(selected);
    mDeleteAction->setEnabled(selected);
}

void ResumeDownloadWindowController::deleteSelected()
{
    // From the last row up, each record found before any is hidden.
    const std::vector<int> rows = SelectedRows(*mTable);
    std::vector<RestartInfoPtr> records;
    // With rows 1 and 2 selected, hiding the record of row 1 first would make the old row 2 the
    // new row 1, and looking up row 2 afterwards would find another record or none.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) records.push_back(VisibleResumeRecord(*row));
    for (const RestartInfoPtr& record : records) {
        if (!record) continue;
        // The try block sits inside the loop so that a failure with one record is handled by
        // itself and the next one still gets its turn.
        try {
            // The flag is set before storing because StoreHidden() writes the record as it stands.
            record->hidden = 1;
            StoreHidden(*record);
            CurrentDownloadGlue().RefreshAllTransferWindowStates();
            // From the moment hidden is 1 the lookup skips this record, so the view must count its
            // rows again before it draws the old number of them.
            reload();
        } catch (...) {
            HandleCurrentException();
        }
    }
    updateResumeButton();
}

void ResumeDownloadWindowController::resume()
{
    // One download is resumed: the row selected last, which is the
    // current row while it is selected (the one clicked or added last),
    // otherwise the bottom one of the selected rows.
    const std::vector<int> rows = SelectedRows(*mTable);
    if (rows.empty()) return;
    const QModelIndex current = mTable->selectionModel()->currentIndex();
    // With rows 1, 3 and 5 selected and row 3 clicked last, row 3 is resumed. If that click
    // deselected row 3, it is still current but no longer selected, and row 5 is taken. A reload
    // also clears the current row while restoring the selection, which leads to the bottom row
    // too.
    const int row = current.isValid() && mTable->selectionModel()->isRowSelected(current.row(), {})
                        ? current.row()
                        : rows.back();
    const RestartInfoPtr record = VisibleResumeRecord(row);
    if (!record) return;
    try {
        std::optional<Utilities::FileRef> file;
        if (record->partial_file) file = Utilities::FileRef::TryMake(*record->partial_file);
        // An alias is followed before the check, so IsFile() judges its target and the command
        // below gets the target's path.
        if (file) file->ResolveAliasFile();
        // No stored file, a reference that cannot be made and a path that is not a file all end in
        // the same error.
        if (!file || !file->IsFile()) ThrowWithBacktrace(NumericErrorFromDomainError(kDomainErrorPartialFileMissing));
        StartResumeCommand(*record, file->GetPath());
    } catch (...) {
        HandleCurrentException();
    }
}

void ResumeDownloadWindowController::help()
{
    LudraController::sharedController().displayHelpAnchor("Windows:ResumeDownloadWindow");
}
