/*
 * Answers what a group of shortcuts has in common by walking them one at a time through a
 * BookmarkWindowIterator. Rows handed in by a caller pass through ExistingRows before the walk,
 * while the selection is taken by the iterator itself. Both web address questions end in
 * AllHaveWebURLs, which uses up the iterator it is given.
 */
#include "ui/shortcuts/shortcut_selection_facts.h"

#include "webmap/webview_mappings_controller.h"

namespace {

// A shortcut without a location counts as having no web address, so a single one turns the answer
// for its whole group to false.
bool HasWebURL(const ShortcutPtr& shortcut)
{
    const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
    return location && GetWebViewMappingsController()->TranslateToWeb(location);
}

bool AllHaveWebURLs(BookmarkWindowIterator& iterator)
{
    // The walk ends at the first shortcut without a web address and leaves the iterator partly
    // advanced, so each question needs a fresh one.
    for (ShortcutPtr shortcut = iterator.Next(); shortcut; shortcut = iterator.Next())
        if (!HasWebURL(shortcut)) return false;
    return true;
}

// Rows past the list's end are left out: the window may have changed
// since the rows were taken.
ShortcutRows ExistingRows(BookmarkWindow* window, const ShortcutRows& rows)
{
    ShortcutRows existing;
    for (uint32_t row : rows)
        if (BookmarkWindow::ItemAtIndex(window, row)) existing.push_back(row);
    return existing;
}

}  // namespace

void GetShortcutSelectionFlags(BookmarkWindow* window, const ShortcutRows& rows, bool* any, bool* several,
                               bool* anyFolder, bool* anyFile, bool* allFiles)
{
    bool anySeen = false, severalSeen = false, folderSeen = false, fileSeen = false, onlyFiles = true;
    BookmarkWindowIterator iterator(window, ExistingRows(window, rows));
    for (ShortcutPtr shortcut = iterator.Next(); shortcut; shortcut = iterator.Next()) {
        // Tested before anySeen is set: the first shortcut sets only anySeen, the second sets
        // severalSeen.
        if (anySeen) severalSeen = true;
        anySeen = true;
        const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
        const auto info = location ? location->GetInfoPtr() : nullptr;
        // bool() settles the comparison to yes or no, so an undetermined flag ends as no.
        const bool folder = info && bool(info->IsFolder() == true);
        const bool file = info && bool(info->IsFile() == true);
        folderSeen = folderSeen || folder;
        fileSeen = fileSeen || file;
        // A shortcut without info also clears this: one file and one such shortcut give anyFile
        // true, allFiles false.
        onlyFiles = onlyFiles && file;
    }
    if (any) *any = anySeen;
    if (several) *several = severalSeen;
    if (anyFolder) *anyFolder = folderSeen;
    if (anyFile) *anyFile = fileSeen;
    if (allFiles) *allFiles = onlyFiles;
}

bool SelectedShortcutsHaveWebURLs(BookmarkWindow* window)
{
    BookmarkWindowIterator iterator(window, true);
    return AllHaveWebURLs(iterator);
}

bool ShortcutsAtRowsHaveWebURLs(BookmarkWindow* window, const ShortcutRows& rows)
{
    BookmarkWindowIterator iterator(window, ExistingRows(window, rows));
    return AllHaveWebURLs(iterator);
}

std::vector<ShortcutPtr> ShortcutsOfListAtRows(BookmarkWindow* window, const std::set<int>& rows)
{
    std::vector<ShortcutPtr> shortcuts;
    for (int row : rows) {
        // Must come before the cast, which would turn -1 into row 4294967295.
        if (row < 0) continue;
        if (ShortcutPtr shortcut = BookmarkWindow::ItemAtIndex(window, uint32_t(row))) shortcuts.push_back(shortcut);
    }
    return shortcuts;
}

std::set<int> SelectedRowsOfList(BookmarkWindow* window)
{
    std::set<int> rows;
    for (uint32_t row : BookmarkWindow::SelectedRows(window)) rows.insert(int(row));
    return rows;
}
