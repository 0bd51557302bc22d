// The table of the Resume Download window: a thin model over the
// program-wide resume records (resume_download_rows.h). Rows of records
// that a transfer window is downloading into now are drawn in the
// placeholder colour and cannot be selected.
#pragma once

#include <QAbstractTableModel>

class ResumeDownloadTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, RemainingColumn, TotalColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether the row has a record that is not in use.
    static bool RowCanBeSelected(int row);
    // The list changed: every row is read again.
    void Reload();
};
