/*
 * Ties one shortcut list model to a sortable table in a window and turns table rows into shortcuts
 * and back. The methods that edit the list change the model and then reload the table, but they do
 * not record the change: that takes a separate call to markDirty. From there the default shortcuts
 * window marks itself modified and saves at once, while a document window only calls its callback.
 * The sort order lives in the model, and each row is looked up under it.
 */
#include "ui/shortcuts/shortcut_list_window_controller.h"

#include "core/error_handler.h"
#include "core/user_action.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "ui/ludra_controller.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_list_drag_and_drop.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_context_menu.h"
#include "ui/shortcuts/shortcut_table_model.h"
#include "ui/transfer/window_title.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

void ShortcutTableView::keyboardSearch(const QString& search)
{
    // The search runs down the current index's column: keep it on the names.
    const QModelIndex current = currentIndex();
    // NoUpdate moves the current index to the name column and leaves the selected rows as they
    // are.
    if (model() != nullptr && current.isValid() && current.column() != ShortcutTableModel::kNameColumn)
        selectionModel()->setCurrentIndex(model()->index(current.row(), ShortcutTableModel::kNameColumn),
                                          QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

ShortcutListWindowController::ShortcutListWindowController(QWidget* parent)
    : QWidget(parent, Qt::Window),
      mHandle(std::make_unique<BookmarkWindow>()),
      mModel(std::make_shared<ShortcutListModel>())
{
    // The handle points back here for as long as the controller lives; the destructor takes the
    // pointer out again.
    mHandle->controller = this;
    setObjectName("shortcutListWindow");
    setAccessibleName("Shortcuts");
    resize(720, 420);

    // The table model and the table get this window as parent, so Qt deletes them with it and the
    // members stay plain pointers.
    mTableModel = new ShortcutTableModel(this);
    mTableModel->setListModel(mModel);
    mTable = new ShortcutTableView(this);
    mTable->setObjectName("shortcutsTableView");
    mTable->setAccessibleName("Shortcuts");
    mTable->setModel(mTableModel);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTable->setShowGrid(false);
    mTable->setWordWrap(false);
    mTable->verticalHeader()->setObjectName("shortcutsRowHeader");
    mTable->verticalHeader()->setAccessibleName("Rows");
    mTable->verticalHeader()->hide();
    mTable->horizontalHeader()->setObjectName("shortcutsTableHeader");
    mTable->horizontalHeader()->setAccessibleName("Columns");
    mTable->horizontalHeader()->setStretchLastSection(true);
    mTable->setColumnWidth(ShortcutTableModel::kNameColumn, 200);
    mTable->setColumnWidth(ShortcutTableModel::kHostColumn, 180);
    mTable->setColumnWidth(ShortcutTableModel::kSecurityColumn, 70);
    mTable->setColumnWidth(ShortcutTableModel::kUserColumn, 110);
    // Enabling sorting makes Qt sort at once by whatever the header indicator shows, so the wanted
    // first order is set after it.
    mTable->setSortingEnabled(true);
    // A new window shows its list by name, ascending.
    mTable->sortByColumn(ShortcutTableModel::kNameColumn, Qt::AscendingOrder);

    auto* helpButton = new QPushButton("?", this);
    helpButton->setObjectName("helpButton");
    helpButton->setAccessibleName("Help");
    helpButton->setToolTip("Help");
    helpButton->setFixedWidth(32);
    connect(helpButton, &QPushButton::clicked, this, [this] { help(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTable);
    layout->addLayout(buttons);
    // These take the whole controller, so they come last, when the handle, the model and the table
    // are all in place.
    ShortcutListActions::ConnectOpeningActions(*this);
    ConnectShortcutListDragAndDrop(*this);
    ConnectShortcutContextMenu(*this);
}

ShortcutListWindowController::~ShortcutListWindowController()
{
    // Members are destroyed after this body; code that reaches the handle during that time finds
    // no controller instead of a half-destroyed one.
    mHandle->controller = nullptr;
}

// Throws before anything changes, so a failed call leaves the old model in both the window and the
// table model. The new model brings its own sort order, which the header then has to show.
void ShortcutListWindowController::setModel(std::shared_ptr<ShortcutListModel> model)
{
    if (!model) throw std::logic_error("a shortcut list window needs a model");
    mModel = std::move(model);
    mTableModel->setListModel(mModel);
    showSortIndicator();
}

void ShortcutListWindowController::reloadTable()
{
    mTableModel->reload();
}

// Copies the model's sort order to the header. A sort key that has no column leaves the indicator
// where it was.
void ShortcutListWindowController::showSortIndicator()
{
    const ShortcutSortOrder order = mModel->curSortOrder();
    const int column = ShortcutTableModel::ColumnOfSortKey(order.first);
    if (column < 0) return;
    QHeaderView* header = mTable->horizontalHeader();
    // With sorting enabled, a changed indicator makes the table sort again. Blocking the header's
    // signals keeps this a matter of display, so the order just read from the model is not set a
    // second time.
    const QSignalBlocker blocker(header);
    header->setSortIndicator(column, order.second ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- The model hand-off ----

void ShortcutListWindowController::populate(const ShortcutCollectionSavedDataPtr& savedData)
{
    if (!savedData) throw std::logic_error("populate needs saved data");
    // The saved data is kept beside the collection it holds because save() later asks the model
    // for it and writes through it.
    mModel->setSavedData(savedData);
    mModel->setShortcuts(savedData->GetCollection());
    reloadTable();
}

void ShortcutListWindowController::populateWithShortcuts(const ShortcutCollectionPtr& shortcuts)
{
    // Empty saved data cuts the tie to a file loaded earlier; otherwise save() would write through
    // the old file's object although the list now comes from elsewhere.
    mModel->setSavedData(ShortcutCollectionSavedDataPtr());
    mModel->setShortcuts(shortcuts);
    reloadTable();
}

void ShortcutListWindowController::populateWithCodedURLs(const CodedURLList& records)
{
    mModel->readFromCodedURLs(records);
    reloadTable();
}

void ShortcutListWindowController::populateFromURL(const std::string& path)
{
    mModel->readFrom(path);
    reloadTable();
}

// A failure comes back only as the error code, and the window's modified mark stays as it was, so
// the caller has to act on both.
std::error_code ShortcutListWindowController::saveTo(const std::string& path) const
{
    return mModel->saveTo(path);
}

// ---- The list ----

uint32_t ShortcutListWindowController::count() const
{
    return static_cast<uint32_t>(mModel->shortcuts()->Count());
}

ShortcutPtr ShortcutListWindowController::itemAtIndex(uint32_t row) const
{
    if (row >= count()) return ShortcutPtr();
    return mModel->shortcuts()->Get(row, mModel->curSortOrder()).get_shared();
}

// The signed 64-bit result has room for every uint32_t row as well as for -1.
int64_t ShortcutListWindowController::indexOf(const ShortcutConstPtr& shortcut) const
{
    const uint32_t row = mModel->shortcuts()->IndexOf(shortcut, mModel->curSortOrder());
    return row == ShortcutCollection::kNoIndex ? -1 : static_cast<int64_t>(row);
}

// The new item ends the stored order, hence count() - 1. In a list of five sorted by name it may
// show in row 0 while this returns 4, so the result must not be passed to selectItem or
// deleteItem; indexOf gives the row.
uint32_t ShortcutListWindowController::insert(const ShortcutPtr& shortcut)
{
    appendShortcut(shortcut);
    return count() - 1;
}

void ShortcutListWindowController::appendShortcut(const ShortcutPtr& shortcut)
{
    mModel->shortcuts()->Append(shortcut);
    reloadTable();
}

void ShortcutListWindowController::append(const ShortcutCollectionPtr& shortcuts)
{
    mModel->shortcuts()->AppendAll(Utilities::required_ptr<ShortcutCollection>(shortcuts).get_shared());
    reloadTable();
}

void ShortcutListWindowController::replaceItemAtIndex(uint32_t row, const ShortcutPtr& shortcut)
{
    mModel->shortcuts()->Replace(row, mModel->curSortOrder(), shortcut);
    reloadTable();
}

void ShortcutListWindowController::deleteItem(uint32_t row)
{
    mModel->shortcuts()->Remove(row, mModel->curSortOrder());
    reloadTable();
}

// Duplicates are dropped because a row removed twice would take its neighbour too. Rows {1, 3, 3}
// become 3, then 1; going upwards, removing row 1 first would turn the old row 3 into row 2. The
// table reloads once, after the last removal.
void ShortcutListWindowController::deleteItems(const ShortcutRows& rows)
{
    ShortcutRows highestFirst = rows;
    std::sort(highestFirst.begin(), highestFirst.end(), std::greater<>());
    highestFirst.erase(std::unique(highestFirst.begin(), highestFirst.end()), highestFirst.end());
    const ShortcutSortOrder order = mModel->curSortOrder();
    for (const uint32_t row : highestFirst) mModel->shortcuts()->Remove(row, order);
    reloadTable();
}

// Builds a new collection in table order, from the selection or from all rows 0 to count() - 1. To
// work on the list's own collection, use shortcutsPtr.
ShortcutCollection ShortcutListWindowController::shortcuts(bool selectedOnly) const
{
    if (selectedOnly) return shortcutsInSet(selectedRows());
    ShortcutRows all(count());
    for (uint32_t row = 0; row < all.size(); ++row) all[row] = row;
    return shortcutsInSet(all);
}

// The rows may come in any order and with repeats: {4, 1, 4} gives the items of row 1 and row 4,
// once each.
ShortcutCollection ShortcutListWindowController::shortcutsInSet(const ShortcutRows& rows) const
{
    ShortcutRows ascending = rows;
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    ShortcutCollection collection{std::string()};
    for (const uint32_t row : ascending) collection.Append(Utilities::required_ptr<Shortcut>(itemAtIndex(row)));
    return collection;
}

// This is the model's own collection and not a copy, so a change made through it is a change to
// this list.
ShortcutCollectionPtr ShortcutListWindowController::shortcutsPtr() const
{
    return mModel->shortcuts().get_shared();
}

ShortcutSortOrder ShortcutListWindowController::sortOrder() const
{
    return mModel->curSortOrder();
}

void ShortcutListWindowController::setSortOrder(ShortcutSortOrder order)
{
    // The model is set first because showSortIndicator reads the order back from it.
    mModel->setCurSortOrder(order);
    showSortIndicator();
    reloadTable();
}

// Rows are tried from the top under the current sort order, so among equal names the uppermost one
// wins.
ShortcutPtr ShortcutListWindowController::find(const QString& text, bool caseSensitive) const
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (uint32_t row = 0; row < count(); ++row) {
        ShortcutPtr shortcut = itemAtIndex(row);
        if (QString::fromStdString(shortcut->GetName()).compare(text, sensitivity) == 0) return shortcut;
    }
    return ShortcutPtr();
}

// ---- The selection ----

void ShortcutListWindowController::selectItem(uint32_t row, bool select)
{
    if (row >= count()) return;
    // One index stands for the row and the Rows flag widens it to all columns. Neither Select nor
    // Deselect clears anything else, so the other rows keep their state.
    const QModelIndex index = mTableModel->index(static_cast<int>(row), 0);
    mTable->selectionModel()->select(index, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                QItemSelectionModel::Rows);
}

void ShortcutListWindowController::selectAll(bool select)
{
    if (select)
        mTable->selectAll();
    else
        mTable->clearSelection();
}

bool ShortcutListWindowController::isItemSelected(uint32_t row) const
{
    return row < count() && mTable->selectionModel()->isRowSelected(static_cast<int>(row), QModelIndex());
}

bool ShortcutListWindowController::isSelection() const
{
    return mTable->selectionModel()->hasSelection();
}

// Qt does not promise the rows in table order, so they are sorted here and callers can count on
// ascending rows.
ShortcutRows ShortcutListWindowController::selectedRows() const
{
    ShortcutRows rows;
    for (const QModelIndex& index : mTable->selectionModel()->selectedRows())
        rows.push_back(static_cast<uint32_t>(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

ShortcutRows ShortcutListWindowController::selectionFromIBActionSender(const QObject* sender) const
{
    // A null sender, or one that is no action, fails the cast and falls through to the table's
    // selection. An action that carries an empty ShortcutRows still counts: the result is then
    // empty, whatever is selected.
    if (const auto* action = qobject_cast<const QAction*>(sender); action != nullptr && action->data().canConvert<ShortcutRows>())
        return action->data().value<ShortcutRows>();
    return selectedRows();
}

ShortcutPtr ShortcutListWindowController::firstShortcutFromSelection(const ShortcutRows& rows) const
{
    if (rows.empty()) return ShortcutPtr();
    // The rows need not be sorted; the lowest number is the uppermost row.
    return itemAtIndex(*std::min_element(rows.begin(), rows.end()));
}

// ---- Changes and saving ----

bool ShortcutListWindowController::isDefaultShortcutsWindow() const
{
    // mHandle is set for the window's whole life, so a null answer here can only give false.
    return mHandle.get() == DefaultShortcutsWindowIfMade();
}

void ShortcutListWindowController::markDirty()
{
    // Documents end here: their window's modified mark and their saving are left to the callback,
    // which may also be unset.
    if (!isDefaultShortcutsWindow()) {
        if (mDocumentChanged) mDocumentChanged();
        return;
    }
    // Marked before saving, since save() takes the mark off again only when the write succeeded.
    setWindowModified(true);
    // A transfer window's title names the shortcut of its location.
    UpdateAllTransferWindowTitles();
    save();
}

void ShortcutListWindowController::save()
{
    if (!isDefaultShortcutsWindow()) return;
    // A list filled without saved data has nowhere to be written, so its window stays marked
    // modified.
    const ShortcutCollectionSavedDataPtr savedData = mModel->savedData();
    if (!savedData) return;
    // Declared outside the try block so that it still stands while the catch block handles the
    // error.
    const ScopedUserAction action("Ludra Shortcuts could not be saved");
    try {
        // The two steps after this rely on a finished write: if Save throws, neither of them runs.
        savedData->Save();
        NoteDefaultShortcutsStored(*savedData);
        setWindowModified(false);
    } catch (...) {
        // The window stays marked edited; the next change tries again.
        HandleCurrentException();
    }
}

void ShortcutListWindowController::help()
{
    LudraController::sharedController().displayHelpAnchor("Windows:ShortcutListWindowIntro");
}

void ShortcutListWindowController::closeEvent(QCloseEvent* event)
{
    // The window is never deleted on close, so an accepted close only hides
    // it: the default shortcuts window lives for the whole run. Refusing the
    // close would also refuse a quit, which closes every window first.
    event->accept();
}
