// The Date column's cells choose the longest format that fits their width,
// and write today's and yesterday's dates as words only while
// "UseRelativeDates" is on.
#include "prefs/preferences_table.h"
#include "support/scoped_preference.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/responsive_date_field.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "responsive_date_field_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

// What the delegate writes into a cell of the width.
QString CellText(const QDateTime& date, int width)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), date, FileListModel::kDateRole);
    ResponsiveDateDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    option.fontMetrics = QFontMetrics(App().font());
    delegate.initStyleOption(&option, model.index(0, 0));
    return option.text;
}

TEST(ResponsiveDateFieldTest, NarrowColumnsGetShorterFormatsDownToTheShortDate)
{
    App();
    const QDateTime date(QDate(2024, 3, 7), QTime(14, 5, 9));
    const QDateTime now = QDateTime::currentDateTime();
    const QFontMetrics metrics(App().font());
    const QString longest = FormatListingDate(date, 0, true, now);
    EXPECT_EQ(CellText(date, metrics.horizontalAdvance(longest) + 40), longest);
    EXPECT_EQ(CellText(date, 10), QLocale().toString(date.date(), QLocale::ShortFormat));
    // Each narrower width chooses a format that is no longer than the last.
    int previous = 0;
    for (int width = 400; width > 10; width -= 10) {
        const int format = ChooseListingDateFormat(metrics, width, date, true);
        EXPECT_GE(format, previous) << width;
        previous = format;
    }
    EXPECT_EQ(previous, 3);
}

TEST(ResponsiveDateFieldTest, RelativeWordsOnlyWhileThePreferenceIsOn)
{
    App();
    const QDateTime today = QDateTime::currentDateTime();
    const QDateTime yesterday = today.addDays(-1);
    {
        test_support::ScopedPreference<bool> relative(UseRelativeDates, true);
        EXPECT_TRUE(CellText(today, 600).startsWith("Today"));
        EXPECT_TRUE(CellText(yesterday, 10).startsWith("Yesterday"));
    }
    test_support::ScopedPreference<bool> relative(UseRelativeDates, false);
    for (int width : {10, 120, 600}) {
        EXPECT_FALSE(CellText(today, width).contains("Today")) << width;
        EXPECT_FALSE(CellText(yesterday, width).contains("Yesterday")) << width;
    }
}

}  // namespace
