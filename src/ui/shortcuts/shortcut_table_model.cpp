/*
 * Shows a ShortcutListModel as a read-only Qt table without keeping a copy of its shortcuts. Each
 * cell is fetched from the collection when a view asks, so a change to the list shows only after a
 * model reset tells the views to ask again. The kColumns table ties a column's number to its
 * identifier, title and sort key, and sorting goes from column to key to the list model, then to a
 * reset. Without a list model the table has columns but no rows.
 */
#include "ui/shortcuts/shortcut_table_model.h"

#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "shortcuts/shortcut_collection.h"
#include "ui/shortcuts/shortcut_table_icons.h"

#include <array>

namespace {

using Key = ShortcutCollectionPreferences::ESortKey;

struct ColumnDescription {
    const char* identifier;
    const char* title;
    Key key;
};

// Indexed by the Column enum, so the entries must stand in the enum's order. An entry too many
// does not compile, but one too few does and leaves null strings at the end.
constexpr std::array<ColumnDescription, ShortcutTableModel::kColumnCount> kColumns{{
    {"ShortcutName", "Name", ShortcutCollectionPreferences::sortKey_Name},
    {"ShortcutHostname", "Host", ShortcutCollectionPreferences::sortKey_Host},
    {"ShortcutSecurity", "Security", ShortcutCollectionPreferences::sortKey_Security},
    {"ShortcutUsername", "User", ShortcutCollectionPreferences::sortKey_User},
    {"ShortcutPath", "Path", ShortcutCollectionPreferences::sortKey_Path},
}};

QString SecurityText(int level)
{
    if (level >= 2) return QStringLiteral("Encrypted");
    if (level == 1) return QStringLiteral("Login protected");
    return QStringLiteral("Not secured");
}

}  // namespace

ShortcutTableModel::ShortcutTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ShortcutTableModel::setListModel(std::shared_ptr<ShortcutListModel> model)
{
    // The swap must lie between the two reset calls, since the row count may change with it. A
    // null model is allowed and empties the table.
    beginResetModel();
    mModel = std::move(model);
    endResetModel();
}

void ShortcutTableModel::reload()
{
    // Nothing happens between the calls because the list has already changed by now. A reset makes
    // views drop their selection and current row, so a caller that wants them kept has to restore
    // them.
    beginResetModel();
    endResetModel();
}

ShortcutCollectionPreferences::ESortKey ShortcutTableModel::SortKeyOfColumn(int column)
{
    // Columns outside the table fall back to the path key, so the way back through ColumnOfSortKey
    // may differ: column 7 gives sortKey_Path, which gives column 4.
    if (column < 0 || column >= kColumnCount) return ShortcutCollectionPreferences::sortKey_Path;
    return kColumns[static_cast<size_t>(column)].key;
}

int ShortcutTableModel::ColumnOfSortKey(ShortcutCollectionPreferences::ESortKey key)
{
    for (size_t column = 0; column < kColumns.size(); ++column)
        if (kColumns[column].key == key) return static_cast<int>(column);
    return -1;
}

QString ShortcutTableModel::ColumnIdentifier(int column)
{
    if (column < 0 || column >= kColumnCount) return QString();
    return QString::fromLatin1(kColumns[static_cast<size_t>(column)].identifier);
}

int ShortcutTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children; Qt expects 0 there.
    if (parent.isValid() || !mModel) return 0;
    return static_cast<int>(mModel->shortcuts()->Count());
}

int ShortcutTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ShortcutTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the collection's present count, because an index can outlive a
    // list that has shrunk but is not yet reloaded. The column needs no check here, as the switch
    // answers unknown ones with nothing.
    if (!mModel || !index.isValid() || index.row() >= rowCount()) return {};
    const Utilities::required_ptr<Shortcut> shortcut =
        mModel->shortcuts()->Get(static_cast<uint32_t>(index.row()), mModel->curSortOrder());
    // May be null: the name is still shown then, while the icon and the other four columns stay
    // empty.
    const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
    const auto text = [](const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); };
    switch (index.column()) {
    case kNameColumn:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return text(shortcut->GetName());
        if (role == Qt::DecorationRole && location) return ShortcutKindIcon(*location);
        return {};
    case kHostColumn:
        if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && location) return text(location->GetHost());
        return {};
    case kSecurityColumn: {
        if (!location) return {};
        // The display role gets nothing in this column, so the cell shows only the lock; the words
        // for the level go to the tool tip and to accessibility readers.
        const int level = location->GetSecurityOptions()->GetSecurityLevel();
        if (role == Qt::DecorationRole) return ShortcutSecurityIcon(level);
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) return SecurityText(level);
        return {};
    }
    case kUserColumn:
        if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && location) return text(location->GetUser());
        return {};
    case kPathColumn:
        if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && location) return text(location->GetPath());
        return {};
    default:
        return {};
    }
}

QVariant ShortcutTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromLatin1(kColumns[static_cast<size_t>(section)].title);
    return {};
}

Qt::ItemFlags ShortcutTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without the editable and drag flags, Qt's own cell editing and item dragging stay off for
    // these rows.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ShortcutTableModel::sort(int column, Qt::SortOrder order)
{
    if (!mModel || column < 0) return;
    // The order must be stored before the reload, since the rows read afterwards follow it. Column
    // 1 with Qt::DescendingOrder stores {sortKey_Host, true}.
    mModel->setCurSortOrder({SortKeyOfColumn(column), order == Qt::DescendingOrder});
    reload();
}
