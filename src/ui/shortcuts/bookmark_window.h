// The handle through which code outside a shortcut list window (the engine,
// the application delegate, the menus, the transfer windows) works on it.
// Each function acts on the handle's controller; a handle without one
// answers empty values.
#pragma once

#include "engine/services/shortcuts_window_services.h"
#include "shortcuts/shortcut.h"
#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_collection_saved_data.h"

#include <cstdint>
#include <vector>

class QWidget;
class ShortcutListWindowController;

// Table rows, ascending and each once.
using ShortcutRows = std::vector<uint32_t>;

// Owned by its controller.
struct BookmarkWindow : ShortcutListWindow {
    ShortcutListWindowController* controller = nullptr;

    static void Append(BookmarkWindow* window, const ShortcutCollectionPtr& shortcuts);
    static void Populate(BookmarkWindow* window, const ShortcutCollectionSavedDataPtr& savedData);
    static ShortcutPtr ItemAtIndex(BookmarkWindow* window, uint32_t row);
    // All bits set when the very object is not listed.
    static uint32_t IndexOf(BookmarkWindow* window, const ShortcutConstPtr& shortcut);
    // The new stored position.
    static uint32_t Insert(BookmarkWindow* window, const ShortcutPtr& shortcut);
    static void ReplaceItemAtIndex(BookmarkWindow* window, uint32_t row, const ShortcutPtr& shortcut);
    static ShortcutCollection Shortcuts(BookmarkWindow* window, bool selectedOnly);
    static ShortcutCollection ShortcutsInSet(BookmarkWindow* window, const ShortcutRows& rows);
    static ShortcutCollectionPtr ShortcutsPtr(BookmarkWindow* window);
    static ShortcutRows SelectedRows(BookmarkWindow* window);
    static void MarkDirty(BookmarkWindow* window);
    static void Show(BookmarkWindow* window);
    static bool IsVisible(BookmarkWindow* window);
    static bool IsMiniaturized(BookmarkWindow* window);
    // The list's window, on which the engine puts its sheets and panels.
    static QWidget* GetWindow(BookmarkWindow* window);
};

// A snapshot of a window's shortcuts in its display order when made; the
// shortcuts stay valid after the window drops them.
class BookmarkWindowIterator {
public:
    BookmarkWindowIterator(BookmarkWindow* window, bool selectedOnly);
    BookmarkWindowIterator(BookmarkWindow* window, const ShortcutRows& rows);
    // Empty after the last one.
    ShortcutPtr Next();

private:
    uint32_t mNext = 0;
    ShortcutCollection mSnapshot;
};

// The 1-based functions of the shortcut creation paths.
uint32_t IndexOfBookmark(BookmarkWindow* window, ShortcutPtr shortcut);
// Empty for 0 or past the last row.
ShortcutPtr GetBookmark(uint32_t oneBasedIndex, BookmarkWindow* window);
// Inserts, marks the window changed (the default window saves at once) and
// answers the shortcut's row.
uint32_t AddBookmark(const ShortcutPtr& shortcut, BookmarkWindow* window);
void ReplaceBookmark(uint32_t oneBasedIndex, const ShortcutPtr& shortcut, BookmarkWindow* window);

