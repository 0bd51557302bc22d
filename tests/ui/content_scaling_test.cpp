/*
 * Checks that content scaling is carried from an owner widget down to its label, button and
 * tables, over a small window built by the fixture. Each test calls initializeContentScaling
 * first, which records the sizes found then, and afterwards setContentScale, which derives every
 * scaled font from those records and not from the font shown last. Tables also ask the owner for
 * their row height, so Owner counts the questions and answers in proportion to the table's own
 * factor.
 */
#include "ui/content_scaling.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// A window that answers for its tables' row height.
class Owner final : public QWidget, public TableViewRowHeightSource {
public:
    double rowHeight = 17;
    int asked = 0;
    double defaultTableViewRowHeight(QTableView& table) override
    {
        ++asked;
        // A table that was never marked for scaling has the factor 0, so the answer becomes 17 * 0
        // = 0.
        return rowHeight * contentScale(table);
    }
};

QFont PointSize(double points)
{
    QFont font;
    font.setPointSizeF(points);
    return font;
}

// WithApplication is a base so that it is constructed before the members, because owner and table
// are widgets and Qt needs its application object first.
class ContentScalingTest : public ::testing::Test, ui_test::WithApplication {
protected:
    void SetUp() override
    {
        label = new QLabel("Host:", &owner);
        label->setFont(PointSize(13));
        setShouldScaleContent(*label, true);
        plain = new QPushButton("Connect", &owner);
        plain->setFont(PointSize(11));
        model.setHorizontalHeaderLabels({"Name", "Size"});
        table = new QTableView(&owner);
        table->setModel(&model);
        table->horizontalHeader()->setFont(PointSize(13));
        setShouldScaleContent(*table, true);
    }

    Owner owner;
    QLabel* label = nullptr;
    QPushButton* plain = nullptr;
    QStandardItemModel model;
    QTableView* table = nullptr;
};

TEST_F(ContentScalingTest, ScalesFromTheFirstRecordedSizes)
{
    initializeContentScaling(owner);
    EXPECT_TRUE(contentScalingInitialized(owner));
    EXPECT_TRUE(contentScalingInitialized(*label));
    EXPECT_DOUBLE_EQ(initialFontSize(*label), 13);

    setContentScale(owner, 2);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 26);
    initializeContentScaling(owner);  // records nothing again
    EXPECT_DOUBLE_EQ(initialFontSize(*label), 13);
    setContentScale(owner, 1);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 13);
    EXPECT_DOUBLE_EQ(plain->font().pointSizeF(), 11) << "a control that does not scale keeps its font";
    EXPECT_DOUBLE_EQ(contentScale(*plain), 0);
}

TEST_F(ContentScalingTest, HeadersStopAtEighteenPointsAndRowsAskTheOwner)
{
    initializeContentScaling(owner);
    EXPECT_DOUBLE_EQ(initialHeaderFontSize(*table), 13);
    // The header follows the factor only up to 18 points: at 1.25 it gets 13 * 1.25 = 16.25, while
    // 13 * 2 = 26 is cut to 18. The recorded factor itself is not cut.
    const struct {
        double scale;
        double header;
    } cases[] = {{0.5, 6.5}, {1, 13}, {1.25, 16.25}, {2, 18}, {10, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        owner.asked = 0;
        setContentScale(owner, c.scale);
        EXPECT_DOUBLE_EQ(table->horizontalHeader()->font().pointSizeF(), c.header);
        EXPECT_DOUBLE_EQ(contentScale(*table->horizontalHeader()), c.scale);
        EXPECT_EQ(owner.asked, 1);
        // Adding a half before the cast rounds to the nearest whole pixel: 21.25 gives 21 and 8.5
        // gives 9.
        EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), int(17 * c.scale + 0.5));
    }

    // A table that does not scale still takes its row height from its owner.
    auto* other = new QTableView(&owner);
    const int rows = other->verticalHeader()->defaultSectionSize();
    owner.asked = 0;
    setContentScale(owner, 1);
    // Both tables under the owner ask once, the unscaled one too.
    EXPECT_EQ(owner.asked, 2);
    EXPECT_EQ(other->verticalHeader()->defaultSectionSize(), rows) << "an answer of 0 leaves the rows as they are";
}

TEST_F(ContentScalingTest, AWidgetAddedLaterIsInitialisedByItself)
{
    initializeContentScaling(owner);
    auto* later = new QLabel("Path:", &owner);
    later->setFont(PointSize(12));
    setShouldScaleContent(*later, true);
    initializeContentScaling(owner);
    EXPECT_DOUBLE_EQ(initialFontSize(*later), 0) << "the parent returns at once";
    initializeContentScaling(*later);
    setContentScale(owner, 1.5);
    EXPECT_DOUBLE_EQ(later->font().pointSizeF(), 18);
}

TEST_F(ContentScalingTest, TheFactorReadsBackInSinglePrecision)
{
    initializeContentScaling(owner);
    setContentScale(owner, 1.2);
    // The getter passes the double 1.2 through a float, and the nearest float widens back to the
    // value expected here.
    EXPECT_EQ(contentScale(*label), 1.2000000476837158);
    EXPECT_EQ(label->property(ContentScaling::kContentScale).toDouble(), 1.2) << "stored as a double";
}

}  // namespace
