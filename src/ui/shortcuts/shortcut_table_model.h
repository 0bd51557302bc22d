// The table of a shortcut list window: one shortcut per row in five
// columns, row r being the shortcut the collection gives for index r under
// the list's current sort order. Sorting never reorders the stored list: a
// header click only changes the list's sort order, and the collection's
// cached sorted view answers the rows.
#pragma once

#include "shortcuts/shortcut_collection_preferences.h"
#include "shortcuts/shortcut_list_model.h"

#include <QAbstractTableModel>

#include <memory>

class ShortcutTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kNameColumn, kHostColumn, kSecurityColumn, kUserColumn, kPathColumn, kColumnCount };

    explicit ShortcutTableModel(QObject* parent = nullptr);

    void setListModel(std::shared_ptr<ShortcutListModel> model);
    // Every row is read again (after any change to the list or its order).
    void reload();

    // The sort key of a column; the column of a sort key (-1 for none).
    static ShortcutCollectionPreferences::ESortKey SortKeyOfColumn(int column);
    static int ColumnOfSortKey(ShortcutCollectionPreferences::ESortKey key);
    // The column identifiers ("ShortcutName", ...).
    static QString ColumnIdentifier(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A column below 0 (no sorted column) keeps the order and the rows.
    void sort(int column, Qt::SortOrder order) override;

private:
    std::shared_ptr<ShortcutListModel> mModel;
};
