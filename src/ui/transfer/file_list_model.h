// The file table's model: the rows of a transfer window's listing
// (file_list of its record) less the entries that the search filter hides.
// No entry is copied: every cell is read from the listing when asked for.
//
// Two index spaces: a coded-name index c is the 0-based position of an
// entry in the listing (listing entry c + 1); a row is a row of the table.
// The row of c is c less the number of hidden indexes below c, so hidden
// entries need no proxy model: the hidden set is kept sorted and counted
// by bisection.
#pragma once

#include "ui/transfer/listing_order.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CodedItem;
struct TransferWindow;

class FileListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The Date column's modification time as a QDateTime (none when unknown),
    // which its cell formats to fit its width.
    static constexpr int kDateRole = Qt::UserRole + 1;

    explicit FileListModel(TransferWindow* tw, QObject* parent = nullptr);

    // The window has closed: the table shows nothing from now on.
    void DetachRecord();
    TransferWindow* Record() const { return mTw; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The name is edited in place; the new name goes to `onRename`, and the
    // row shows the entry's name until the listing changes.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    std::function<void(int coded, const std::string& name)> onRename;

    // ---- Index conversions ----
    int EntryCount() const;
    int RowForCodedIndex(int coded) const;
    // The shown entry of the row: the largest coded index whose row is at
    // most `row`, searched from `hint` up.
    int CodedIndexForRow(int row, int hint = 0) const;
    // Rows in ascending order, each search starting at the previous answer.
    std::set<int> CodedIndexesForRows(const std::set<int>& rows) const;
    bool IsHidden(int coded) const;
    const std::vector<int>& HiddenIndexes() const { return mHidden; }

    // ---- The listing changed (the listing already holds the change) ----
    // Entries arrived at these coded indexes: hidden indexes at or above
    // each move up, then the new entries are tested against the filter.
    void InsertedCodedIndexes(const std::set<int>& indexes);
    // Entries left these coded indexes: they leave the hidden set and the
    // hidden indexes above each move down.
    void RemovedCodedIndexes(const std::set<int>& indexes);
    void Reload();

    // ---- Filter ----
    // None: no search, every entry shown. An empty text hides nothing.
    void SetFilter(std::optional<std::string> filter);
    const std::optional<std::string>& Filter() const { return mFilter; }
    // Tests the entries at these indexes again, and every entry.
    void Refilter(const std::set<int>& indexes);
    void UpdateFilter();
    bool ShouldHide(int coded) const;

    // ---- Order ----
    const ListingOrder& Order() const { return mOrder; }
    // Sorts the listing in the order (the filter is applied afresh).
    void SetOrder(const ListingOrder& order);

private:
    bool EntryAt(int coded, CodedFFname& entry) const;
    // The entry's own icon (of its file type, badged for links), drawn.
    QIcon EntryIcon(const CodedItem& item) const;

    TransferWindow* mTw;
    std::vector<int> mHidden;  // ascending coded indexes
    std::optional<std::string> mFilter;
    ListingOrder mOrder;
    mutable std::map<std::string, QIcon> mIcons;  // by what each is drawn from
};
