#include "ui/collapsing_view.h"
#include "ui/rounded_rect_path.h"
#include "ui/section_view.h"
#include "ui/sliding_container_view.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

using Slot = LDLVerticallySlidingContainerView;

// A window holding a column of three slots, 40, 60 and 80 pixels high,
// stacked from its top edge.
class SlidingColumnTest : public ::testing::Test, ui_test::WithApplication {
protected:
    void SetUp() override
    {
        window.setGeometry(100, 150, 300, 180);
        int y = 0;
        for (int i = 0; i < 3; ++i) {
            auto* slot = new Slot(&window);
            slot->setGeometry(0, y, 300, kHeights[i]);
            y += kHeights[i];
            column.push_back(slot);
        }
        Slot::LinkColumn(column);
        window.show();
        top = window.geometry().top();
    }

    int Height() const { return window.height(); }
    std::vector<int> Tops() const
    {
        std::vector<int> tops;
        for (const Slot* slot : column) tops.push_back(slot->y());
        return tops;
    }

    static constexpr int kHeights[3] = {40, 60, 80};
    QWidget window;
    std::vector<Slot*> column;
    int top = 0;
};

TEST_F(SlidingColumnTest, HidingShrinksTheWindowAndShowingGrowsItBack)
{
    Slot* middle = column[1];
    middle->hideAndShrinkWindow();
    EXPECT_TRUE(middle->isHidden());
    EXPECT_EQ(Height(), 120);
    EXPECT_EQ(window.geometry().top(), top) << "the top edge stays";
    EXPECT_EQ(Tops()[0], 0);
    EXPECT_EQ(Tops()[2], 40) << "the slot below follows the bottom edge";

    middle->hideAndShrinkWindow();
    EXPECT_EQ(Height(), 120) << "a hidden slot changes nothing";

    middle->growWindowAndShow();
    EXPECT_FALSE(middle->isHidden());
    EXPECT_EQ(Height(), 180);
    EXPECT_EQ(window.geometry().top(), top);
    EXPECT_EQ(Tops(), (std::vector<int>{0, 40, 100}));

    middle->growWindowAndShow();
    EXPECT_EQ(Height(), 180) << "a visible slot changes nothing";
}

TEST_F(SlidingColumnTest, TheBottomSlotComesBackWhereItWas)
{
    column[2]->hideAndShrinkWindow();
    EXPECT_EQ(Height(), 100);
    column[2]->growWindowAndShow();
    EXPECT_EQ(Height(), 180);
    EXPECT_EQ(Tops(), (std::vector<int>{0, 40, 100}));
}

TEST_F(SlidingColumnTest, AZeroHeightSlotResizesNothing)
{
    column[1]->resize(300, 0);
    column[1]->hideAndShrinkWindow();
    EXPECT_TRUE(column[1]->isHidden());
    EXPECT_EQ(Height(), 180);
    column[1]->growWindowAndShow();
    EXPECT_FALSE(column[1]->isHidden());
    EXPECT_EQ(Height(), 180);
}

TEST_F(SlidingColumnTest, RestackingPacksTheVisibleSlotsAndFitsTheWindow)
{
    Slot::showTheseSlidingViews({}, {});
    EXPECT_EQ(Height(), 180);

    Slot::showTheseSlidingViews({}, {column[0]});
    EXPECT_TRUE(column[0]->isHidden());
    EXPECT_EQ(Height(), 140);
    EXPECT_EQ(window.geometry().top(), top);
    EXPECT_EQ(Tops()[1], 0);
    EXPECT_EQ(Tops()[2], 60);

    Slot::showTheseSlidingViews({column[0]}, {column[2]});
    EXPECT_FALSE(column[0]->isHidden());
    EXPECT_TRUE(column[2]->isHidden());
    EXPECT_EQ(Height(), 100);
    EXPECT_EQ(window.geometry().top(), top);
    EXPECT_EQ(Tops()[0], 0);
    EXPECT_EQ(Tops()[1], 40);
}

TEST_F(SlidingColumnTest, SlotsDescribeThemselves)
{
    column[0]->setName("Options");
    EXPECT_EQ(column[0]->description(), "Options frame: 0.0,0.0 300.0,40.0 isHidden: 0 autoresizingMask: 8");
    EXPECT_TRUE(column[1]->description().startsWith("<LDLVerticallySlidingContainerView 0x"));
    EXPECT_TRUE(column[1]->description().endsWith("> frame: 0.0,40.0 300.0,60.0 isHidden: 0 autoresizingMask: 8"));
}

// A window with a field above a collapsing view holding another field.
class CollapsingViewTest : public ::testing::Test, ui_test::WithApplication {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        outside = new QLineEdit(&window);
        layout->addWidget(outside);
        view = new CollapsingView(&window);
        inside = new QLineEdit(view);
        inside->setFixedHeight(30);
        view->awakeFromNib();
        layout->addWidget(view);
        layout->addStretch();
        window.resize(300, 200);
        window.show();
    }

    QWidget window;
    QLineEdit* outside = nullptr;
    CollapsingView* view = nullptr;
    QLineEdit* inside = nullptr;
    QCheckBox model;
};

TEST_F(CollapsingViewTest, TheFirstValueShowsAtOnceAndLaterOnesAnimate)
{
    EXPECT_EQ(view->contentView(), inside);
    model.setChecked(true);
    view->bindTo(&model, "checked");
    EXPECT_TRUE(view->expanded());
    EXPECT_EQ(view->height(), 30) << "no animation for the first value";
    EXPECT_FALSE(view->isHidden());

    model.setChecked(false);
    EXPECT_FALSE(view->expanded());
    EXPECT_FALSE(view->isHidden()) << "still collapsing";
    QTRY_VERIFY(view->isHidden());
    EXPECT_EQ(view->height(), 0);

    model.setChecked(true);
    QTRY_COMPARE(view->height(), 30);
    EXPECT_FALSE(view->isHidden());
}

TEST_F(CollapsingViewTest, AFalseFirstValueHidesAtOnce)
{
    view->bindTo(&model, "checked");
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->height(), 0);
}

TEST_F(CollapsingViewTest, FocusGoesBackToTheFirstSavedWidgetStillShown)
{
    model.setChecked(true);
    view->bindTo(&model, "checked", false);

    // The focus was outside: it comes back there.
    outside->setFocus();
    ASSERT_EQ(window.focusWidget(), outside);
    model.setChecked(false);
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(window.focusWidget(), outside);

    // The focus was inside the content, which is gone: nothing takes it.
    model.setChecked(true);
    inside->setFocus();
    ASSERT_EQ(window.focusWidget(), inside);
    model.setChecked(false);
    EXPECT_EQ(window.focusWidget(), nullptr);

    // Inside and still shown after expanding: it comes back.
    model.setChecked(true);
    inside->setFocus();
    view->restoreFirstResponder({inside, view, &window});
    EXPECT_EQ(window.focusWidget(), inside);
}

TEST(RoundedRectPathTest, TheRadiusIsLimitedToHalfTheShorterSide)
{
    const QPainterPath ends = LDL_bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 50);
    EXPECT_EQ(ends.boundingRect(), QRectF(0, 0, 40, 20));
    const struct {
        QPointF point;
        bool inside;
    } cases[] = {
        {{20, 10}, true},   {{3.2, 3.2}, true},  // 9.6 from the left end's centre (10, 10)
        {{2.5, 2.5}, false},                     // 10.6 from it
        {{5, 1}, false},    {{10, 0.5}, true},   // where the flat top edge begins
        {{36.8, 16.8}, true}, {{37.5, 17.5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(ends.contains(c.point), c.inside);
    }

    EXPECT_TRUE(LDL_bezierPathWithRoundedRect(QRectF(), 5).isEmpty());
    const QPainterPath square = LDL_bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 0);
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5))) << "no radius: a plain rectangle";
}

TEST(SectionViewTest, DrawsItsTitleBandAndOutline)
{
    ui_test::EnsureApplication();
    LDLSectionView section;
    section.resize(200, 100);
    QImage picture(section.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    section.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto grey = [&](int x, int y) { return qGray(picture.pixel(x, y)); };
    EXPECT_NEAR(grey(100, 5), 233, 3) << "the shaded upper band";
    EXPECT_NEAR(grey(100, 15), 227, 2) << "the flat lower band";
    EXPECT_NEAR(grey(100, 20), 128, 20) << "the line below the band";
    EXPECT_EQ(grey(100, 60), 255) << "the body is not filled";
    EXPECT_EQ(grey(0, 0), 255) << "outside the rounded corner";
    EXPECT_LT(grey(0, 50), 200) << "the outline";
}

}  // namespace
