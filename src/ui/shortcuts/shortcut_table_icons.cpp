/*
 * Makes the table's icons together on the first request and hands out references to that one set.
 * Folder and document images come from Qt's icon provider, the mystery item and the locks from the
 * program's own images. The set is a function-local static, so the references stay good while the
 * program runs.
 */
#include "ui/shortcuts/shortcut_table_icons.h"

#include "core/exception_logging.h"
#include "model/remote_item_info.h"
#include "model/security_options.h"
#include "ui/icon.h"
#include "ui/security_lock_icon.h"

#include <QFileIconProvider>

namespace {

struct TableIcons {
    QIcon folder;
    QIcon document;
    QIcon mystery;
    QIcon closedLock;
    QIcon openLock;
    // Stays empty; it exists so that ShortcutSecurityIcon has something to refer to when there is
    // no lock.
    QIcon none;
};

// A missing image draws nothing; the table is still shown.
QIcon ProgramImage(const std::string& name)
{
    try {
        return Utilities::LoadBundleImage(name);
    } catch (...) {
        LogCurrentException();
        return QIcon();
    }
}

const TableIcons& Icons()
{
    // The first call must come after the Qt application object exists, as icons depend on it.
    static const TableIcons icons = [] {
        const QFileIconProvider provider;
        TableIcons made;
        made.folder = provider.icon(QFileIconProvider::Folder);
        made.document = provider.icon(QFileIconProvider::File);
        made.mystery = ProgramImage("mysteryitem");
        made.closedLock = ProgramImage(kLockClosedImage);
        made.openLock = ProgramImage(kLockOpenImage);
        return made;
    }();
    return icons;
}

}  // namespace

const QIcon& ShortcutKindIcon(const RemoteItemSpec& location)
{
    const boost::shared_ptr<RemoteItemInfo> info = location.GetInfoPtr();
    if (!info) return Icons().mystery;
    // Tested before the file flag, so an alias gets the folder icon even when it is also marked as
    // a file.
    if (info->IsFolder() == true || info->IsAlias() == true) return Icons().folder;
    if (info->IsFile() == true) return Icons().document;
    return Icons().mystery;
}

const QIcon& FolderKindIcon() { return Icons().folder; }
const QIcon& FileKindIcon() { return Icons().document; }
const QIcon& UnknownKindIcon() { return Icons().mystery; }

const QIcon& ShortcutSecurityIcon(int securityLevel)
{
    // Levels above 2 also get the closed lock; negative ones fall through to no image.
    if (securityLevel >= 2) return Icons().closedLock;
    if (securityLevel == 1) return Icons().openLock;
    return Icons().none;
}
