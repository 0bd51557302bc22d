/*
 * Keeps each transfer's files in a folder of its own, one level below a single application folder
 * in the temporary area. Making one goes through getAppTemporaryItemsFolder, which finds or makes
 * the parent, before createFolder adds the child. Deleting resolves that parent again and goes
 * ahead only when the item's place below it fits.
 */
#include "system/transfer_temporary_folder.h"

#include "system/local_files.h"
#include "system/local_files_status.h"
#include "system/temporary_items.h"

#include <unistd.h>

#include <cstring>
#include <string>

using Utilities::FileRef;

namespace {

constexpr const char* kApplicationFolderName = "com.ludralabs.Ludra";
constexpr const char* kTransferFolderName = "Ludra Temporary Folder";

// Deletes a folder only when it is empty, or any other item: the way the
// file system deletes one item. True when it went.
bool DeleteOneItem(const FileRef& item)
{
    try {
        const std::string path = item.GetPath();
        const bool folder = item.GetCatalogInfo().isFolder;
        // rmdir refuses a folder that still has contents, and the callers rely on that refusal
        // instead of looking inside first.
        return (folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0;
    } catch (...) {
        return false;  // gone already, or never a name to delete
    }
}

}  // namespace

OSErr getAppTemporaryItemsFolder(std::optional<FileRef>& folder)
{
    std::optional<FileRef> temporaryItems;
    try {
        temporaryItems = Utilities::FindTemporaryItemsFolder(Utilities::kChewableItemsFolderType, true);
    } catch (...) {
        return Utilities::StatusFromCurrentFileException();
    }
    if (findSubfolder(*temporaryItems, kApplicationFolderName, &folder)) return 0;
    return createFolder(*temporaryItems, kApplicationFolderName, folder, false);
}

OSErr createTemporaryFolder(std::optional<FileRef>& folder)
{
    std::optional<FileRef> applicationFolder;
    if (OSErr status = getAppTemporaryItemsFolder(applicationFolder); status != 0) return status;
    return createFolder(*applicationFolder, kTransferFolderName, folder, false);
}

void deleteTemporaryFolder(const FileRef& item)
{
    std::optional<FileRef> container;
    if (itemOrParentIfFolder(item, container) != 0) return;
    std::optional<FileRef> applicationFolder;
    // The lookup makes the application folder when it is missing, so a deletion can create it.
    if (getAppTemporaryItemsFolder(applicationFolder) != 0) return;

    if (sameFSRef(*container, *applicationFolder)) {
        DeleteOneItem(item);
        return;
    }
    char name[kItemNameBufferSize];
    if (getItemName(*container, name) != 0) return;
    // Only the prefix is compared, so "Ludra Temporary Folder 2" passes too.
    if (std::strncmp(name, kTransferFolderName, std::strlen(kTransferFolderName)) != 0) return;
    std::optional<FileRef> containerParent;
    try {
        containerParent = container->GetParent();
    } catch (...) {
        return;
    }
    // The name could occur elsewhere, so the place is checked as well.
    if (!sameFSRef(*containerParent, *applicationFolder)) return;
    if (DeleteOneItem(item)) DeleteOneItem(*container);
}
