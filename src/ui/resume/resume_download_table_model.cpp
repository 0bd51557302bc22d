/*
 * Answers the table view's questions by looking the record up by row number on every call, with no
 * copy of the list kept here. Because the model cannot notice a change by itself, Reload() has to
 * be called after records come, go or change. Until then the view may ask for rows that no longer
 * exist, and those get empty answers.
 */
#include "ui/resume/resume_download_table_model.h"

#include "core/localized_string.h"
#include "ui/resume/resume_download_rows.h"

#include <QApplication>
#include <QPalette>

int ResumeDownloadTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : VisibleResumeRecordCount();
}

int ResumeDownloadTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResumeDownloadTableModel::data(const QModelIndex& index, int role) const
{
    const RestartInfoPtr record = VisibleResumeRecord(index.row());
    // The list may have become shorter since the view last counted its rows.
    if (!record) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case NameColumn: return QString::fromStdString(ResumeRecordName(*record));
        case RemainingColumn: return QString::fromStdString(ResumeRemainingText(*record));
        case TotalColumn: return QString::fromStdString(ResumeTotalText(*record));
        }
        return {};
    case Qt::ForegroundRole:
        // The brush is taken from the palette at each call, so a changed application palette shows
        // at the next repaint.
        return QApplication::palette().brush(record->in_use != 0 ? QPalette::PlaceholderText : QPalette::Text);
    case Qt::TextAlignmentRole:
        if (index.column() != NameColumn) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

QVariant ResumeDownloadTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn: return QString::fromStdString(LocalizedString("Name", "Resume Download window column title"));
    case RemainingColumn:
        return QString::fromStdString(LocalizedString("Remaining", "Resume Download window column title"));
    case TotalColumn: return QString::fromStdString(LocalizedString("Total", "Resume Download window column title"));
    }
    return {};
}

Qt::ItemFlags ResumeDownloadTableModel::flags(const QModelIndex& index) const
{
    // A row without a record gets no flags, which keeps it apart from a row in use, for which
    // RowCanBeSelected() is false as well.
    if (!index.isValid() || !VisibleResumeRecord(index.row())) return Qt::NoItemFlags;
    // A row in use stays enabled, so that it is read out; only its colour
    // and the missing selection set it apart.
    return RowCanBeSelected(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

bool ResumeDownloadTableModel::RowCanBeSelected(int row)
{
    const RestartInfoPtr record = VisibleResumeRecord(row);
    return record && record->in_use == 0;
}

void ResumeDownloadTableModel::Reload()
{
    // Nothing stands between the two calls because the model holds no rows of its own. The reset
    // makes attached views count again and drops their selection and current row, so a caller that
    // wants to keep these must restore them.
    beginResetModel();
    endResetModel();
}
