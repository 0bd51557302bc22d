#include "ui/transfer/responsive_date_field.h"

#include "prefs/preferences_table.h"
#include "ui/transfer/file_list_model.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QStyle>

namespace {

constexpr int kFormatCount = 4;

// The space a cell's text has beside its margins.
constexpr int kCellMargins = 8;

QString DatePart(const QDate& date, QLocale::FormatType type, bool relative, const QDate& today)
{
    if (relative && date == today) return QApplication::translate("ResponsiveDateDelegate", "Today");
    if (relative && date == today.addDays(-1)) return QApplication::translate("ResponsiveDateDelegate", "Yesterday");
    return QLocale().toString(date, type);
}

const QDateTime& SampleDate()
{
    static const QDateTime sample = QDateTime::currentDateTime().addSecs(-31536000);
    return sample;
}

}  // namespace

QString FormatListingDate(const QDateTime& date, int format, bool relative, const QDateTime& now)
{
    const QLocale locale;
    const QDate today = now.date();
    switch (format) {
    case 0:
        return DatePart(date.date(), QLocale::LongFormat, relative, today) + " " +
               locale.toString(date.time(), QLocale::LongFormat);
    case 1:
        return DatePart(date.date(), QLocale::LongFormat, relative, today) + " " +
               locale.toString(date.time(), QLocale::ShortFormat);
    case 2:
        return DatePart(date.date(), QLocale::ShortFormat, relative, today) + " " +
               locale.toString(date.time(), QLocale::ShortFormat);
    default:
        return DatePart(date.date(), QLocale::ShortFormat, relative, today);
    }
}

int ChooseListingDateFormat(const QFontMetrics& metrics, int width, const QDateTime& date, bool relative)
{
    const QDateTime& value = date.isValid() ? date : SampleDate();
    const QDateTime now = QDateTime::currentDateTime();
    for (int format = 0; format < kFormatCount; ++format)
        if (metrics.horizontalAdvance(FormatListingDate(value, format, relative, now)) <= width) return format;
    return kFormatCount - 1;
}

void ResponsiveDateDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QDateTime date = index.data(FileListModel::kDateRole).toDateTime();
    if (!date.isValid()) return;
    const bool relative = UseRelativeDates.Get();
    const int format = ChooseListingDateFormat(option->fontMetrics, option->rect.width() - kCellMargins, date, relative);
    option->text = FormatListingDate(date, format, relative, QDateTime::currentDateTime());
}
