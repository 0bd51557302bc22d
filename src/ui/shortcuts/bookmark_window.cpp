/*
 * Forwards calls on a window handle to the list window controller behind it, so callers need
 * neither the controller's class nor their own null tests. Controller() is the common guard, and
 * each function chooses what to answer when it yields nothing. The free functions at the end add
 * 1-based positions and change marking on top of the row-based ones. BookmarkWindowIterator
 * instead copies the collection once and walks the copy, so later changes to the list do not shift
 * its position.
 */
#include "ui/shortcuts/bookmark_window.h"

#include "ui/shortcuts/shortcut_list_window_controller.h"

namespace {

// Folds a null handle and a handle without a controller into one null result.
ShortcutListWindowController* Controller(BookmarkWindow* window)
{
    return window != nullptr ? window->controller : nullptr;
}

}  // namespace

void BookmarkWindow::Append(BookmarkWindow* window, const ShortcutCollectionPtr& shortcuts)
{
    if (auto* controller = Controller(window)) controller->append(shortcuts);
}

void BookmarkWindow::Populate(BookmarkWindow* window, const ShortcutCollectionSavedDataPtr& savedData)
{
    if (auto* controller = Controller(window)) controller->populate(savedData);
}

ShortcutPtr BookmarkWindow::ItemAtIndex(BookmarkWindow* window, uint32_t row)
{
    auto* controller = Controller(window);
    return controller != nullptr ? controller->itemAtIndex(row) : ShortcutPtr();
}

uint32_t BookmarkWindow::IndexOf(BookmarkWindow* window, const ShortcutConstPtr& shortcut)
{
    auto* controller = Controller(window);
    const int64_t row = controller != nullptr ? controller->indexOf(shortcut) : -1;
    // A missing controller was turned into -1 above, so it gives the same kNoIndex as a shortcut
    // that is not listed.
    return row < 0 ? ShortcutCollection::kNoIndex : static_cast<uint32_t>(row);
}

uint32_t BookmarkWindow::Insert(BookmarkWindow* window, const ShortcutPtr& shortcut)
{
    auto* controller = Controller(window);
    return controller != nullptr ? controller->insert(shortcut) : ShortcutCollection::kNoIndex;
}

void BookmarkWindow::ReplaceItemAtIndex(BookmarkWindow* window, uint32_t row, const ShortcutPtr& shortcut)
{
    if (auto* controller = Controller(window)) controller->replaceItemAtIndex(row, shortcut);
}

ShortcutCollection BookmarkWindow::Shortcuts(BookmarkWindow* window, bool selectedOnly)
{
    auto* controller = Controller(window);
    return controller != nullptr ? controller->shortcuts(selectedOnly) : ShortcutCollection(std::string());
}

ShortcutCollection BookmarkWindow::ShortcutsInSet(BookmarkWindow* window, const ShortcutRows& rows)
{
    auto* controller = Controller(window);
    return controller != nullptr ? controller->shortcutsInSet(rows) : ShortcutCollection(std::string());
}

// Without a controller this answers a null pointer, unlike the by-value Shortcuts, so callers have
// to test it.
ShortcutCollectionPtr BookmarkWindow::ShortcutsPtr(BookmarkWindow* window)
{
    auto* controller = Controller(window);
    return controller != nullptr ? controller->shortcutsPtr() : ShortcutCollectionPtr();
}

ShortcutRows BookmarkWindow::SelectedRows(BookmarkWindow* window)
{
    auto* controller = Controller(window);
    return controller != nullptr ? controller->selectedRows() : ShortcutRows();
}

void BookmarkWindow::MarkDirty(BookmarkWindow* window)
{
    if (auto* controller = Controller(window)) controller->markDirty();
}

void BookmarkWindow::Show(BookmarkWindow* window)
{
    auto* controller = Controller(window);
    if (controller == nullptr) return;
    // Restoring comes first because show() alone leaves a minimised window minimised. Afterwards
    // raise() brings it to the top and activateWindow() asks for the keyboard focus.
    if (controller->isMinimized()) controller->showNormal();
    controller->show();
    controller->raise();
    controller->activateWindow();
}

bool BookmarkWindow::IsVisible(BookmarkWindow* window)
{
    auto* controller = Controller(window);
    // Qt still counts a minimised window as visible, so both tests are needed. IsVisible and
    // IsMiniaturized are never true together, and both are false for a hidden window.
    return controller != nullptr && controller->isVisible() && !controller->isMinimized();
}

bool BookmarkWindow::IsMiniaturized(BookmarkWindow* window)
{
    auto* controller = Controller(window);
    return controller != nullptr && controller->isVisible() && controller->isMinimized();
}

BookmarkWindowIterator::BookmarkWindowIterator(BookmarkWindow* window, bool selectedOnly)
    : mSnapshot(BookmarkWindow::Shortcuts(window, selectedOnly))
{
}

BookmarkWindowIterator::BookmarkWindowIterator(BookmarkWindow* window, const ShortcutRows& rows)
    : mSnapshot(BookmarkWindow::ShortcutsInSet(window, rows))
{
}

ShortcutPtr BookmarkWindowIterator::Next()
{
    // mNext stops at the count, so calls after the end keep answering empty.
    if (mNext >= mSnapshot.Count()) return ShortcutPtr();
    return mSnapshot.Get(mNext++, ShortcutSortOrder()).get_shared();
}

uint32_t IndexOfBookmark(BookmarkWindow* window, ShortcutPtr shortcut)
{
    return BookmarkWindow::IndexOf(window, shortcut);
}

ShortcutPtr GetBookmark(uint32_t oneBasedIndex, BookmarkWindow* window)
{
    // Checked before the subtraction, where 0 would wrap round to 4294967295. Index 1 is row 0.
    if (oneBasedIndex == 0) return ShortcutPtr();
    return BookmarkWindow::ItemAtIndex(window, oneBasedIndex - 1);
}

uint32_t AddBookmark(const ShortcutPtr& shortcut, BookmarkWindow* window)
{
    BookmarkWindow::Insert(window, shortcut);
    BookmarkWindow::MarkDirty(window);
    // Looked up afresh because Insert answers the stored position, which need not be the displayed
    // row.
    return IndexOfBookmark(window, shortcut);
}

void ReplaceBookmark(uint32_t oneBasedIndex, const ShortcutPtr& shortcut, BookmarkWindow* window)
{
    // Leaves before MarkDirty, so an index of 0 does not mark the list changed.
    if (oneBasedIndex == 0) return;
    BookmarkWindow::ReplaceItemAtIndex(window, oneBasedIndex - 1, shortcut);
    BookmarkWindow::MarkDirty(window);
}

// Defined here because turning the controller into a QWidget needs its full class, which the
// header only declares. Null stays null.
QWidget* BookmarkWindow::GetWindow(BookmarkWindow* window)
{
    return Controller(window);
}
