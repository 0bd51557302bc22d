// The window of one shortcut list: the default shortcuts window (one per
// run, saved at every change, hidden when closed) or a shortcut list
// document's window (a change only marks the document changed). Indexes
// taken and returned are table rows under the list's current sort order,
// except insert's result, a stored position.
#pragma once

#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_list_model.h"
#include "ui/shortcuts/bookmark_window.h"

#include <QTableView>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ShortcutTableModel;

// The table: type-select matches the shortcut names only.
class ShortcutTableView final : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void keyboardSearch(const QString& search) override;
};

class ShortcutListWindowController final : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutListWindowController(QWidget* parent = nullptr);
    ~ShortcutListWindowController() override;

    BookmarkWindow* bw() { return mHandle.get(); }
    const std::shared_ptr<ShortcutListModel>& model() const { return mModel; }
    // A document shares its model with its window.
    void setModel(std::shared_ptr<ShortcutListModel> model);
    ShortcutTableView* shortcutsTableView() const { return mTable; }
    // Called for every change of a document window's list.
    void setDocumentChanged(std::function<void()> changed) { mDocumentChanged = std::move(changed); }

    // ---- The model hand-off ----
    void populate(const ShortcutCollectionSavedDataPtr& savedData);
    void populateWithShortcuts(const ShortcutCollectionPtr& shortcuts);
    void populateWithCodedURLs(const CodedURLList& records);
    // Raises what the reading raises; the table reloads only on success.
    void populateFromURL(const std::string& path);
    std::error_code saveTo(const std::string& path) const;

    // ---- The list ----
    uint32_t count() const;
    // Empty past the last row.
    ShortcutPtr itemAtIndex(uint32_t row) const;
    // The row of that very object; -1 when not listed.
    int64_t indexOf(const ShortcutConstPtr& shortcut) const;
    // Appends to the stored order; the new stored position.
    uint32_t insert(const ShortcutPtr& shortcut);
    void appendShortcut(const ShortcutPtr& shortcut);
    void append(const ShortcutCollectionPtr& shortcuts);
    void replaceItemAtIndex(uint32_t row, const ShortcutPtr& shortcut);
    void deleteItem(uint32_t row);
    // From the highest row down, so each names the row it named before.
    void deleteItems(const ShortcutRows& rows);
    ShortcutCollection shortcuts(bool selectedOnly) const;
    // Every row must exist.
    ShortcutCollection shortcutsInSet(const ShortcutRows& rows) const;
    ShortcutCollectionPtr shortcutsPtr() const;
    ShortcutSortOrder sortOrder() const;
    void setSortOrder(ShortcutSortOrder order);
    // The first shortcut whose whole name equals the text.
    ShortcutPtr find(const QString& text, bool caseSensitive) const;

    // ---- The selection ----
    void selectItem(uint32_t row, bool select);
    void selectAll(bool select);
    bool isItemSelected(uint32_t row) const;
    bool isSelection() const;
    ShortcutRows selectedRows() const;
    // A menu item's rows (its data a ShortcutRows) or the table's selection.
    ShortcutRows selectionFromIBActionSender(const QObject* sender) const;
    ShortcutPtr firstShortcutFromSelection(const ShortcutRows& rows) const;

    // ---- Changes and saving ----
    bool isDefaultShortcutsWindow() const;
    void markDirty();
    void save();
    void help();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void reloadTable();
    void showSortIndicator();

    std::unique_ptr<BookmarkWindow> mHandle;
    std::shared_ptr<ShortcutListModel> mModel;
    ShortcutTableView* mTable = nullptr;
    ShortcutTableModel* mTableModel = nullptr;
    std::function<void()> mDocumentChanged;
};

