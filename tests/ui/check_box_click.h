// A click on a check box where a person clicks it, for window tests that
// act as a user does.
#pragma once

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace ui_test {

// On the box itself, which is all of a check box without a title that
// takes clicks (the middle of a wide one is not).
inline void ClickBox(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

}  // namespace ui_test
