// The Date column's cells: the longest of four formats that fits the
// column (medium date and time, medium date with short time, short date and
// time, short date alone; the last when none fits), with "Today" and
// "Yesterday" for recent dates while "UseRelativeDates" is on.
#pragma once

#include <QDateTime>
#include <QStyledItemDelegate>

class QFontMetrics;

// The date in the format of that index (0 longest .. 3 shortest); relative
// words replace the date part of today's and yesterday's dates.
QString FormatListingDate(const QDateTime& date, int format, bool relative, const QDateTime& now);
// The first format whose text of the date (or, with none, of a sample date a
// year ago) fits the width; the shortest when none does.
int ChooseListingDateFormat(const QFontMetrics& metrics, int width, const QDateTime& date, bool relative);

class ResponsiveDateDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Public so that what a cell of a width shows can be read without painting.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
