/*
 * Rescales the text of a widget tree by walking it recursively, children before parent, and keeps
 * all its state as dynamic properties on the widgets themselves. A first pass records the point
 * size of each marked view; a later pass multiplies that recorded size by the factor, so factors
 * replace one another and never accumulate. Marks must be set before the recording pass, and
 * recording must come before the first scaling, or an already scaled size becomes the base. A
 * table's base size and a copy of its factor sit on its horizontal header.
 */
#include "ui/content_scaling.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QVariant>

#include <algorithm>

namespace {

using namespace ContentScaling;

bool Flag(const QObject& object, const char* key)
{
    return object.property(key).toBool();
}

// Stored in double precision, read back in single precision.
double Number(const QObject& object, const char* key)
{
    // A property that was never set converts to 0, which callers treat as "not recorded".
    // Narrowing also rounds: a stored 1.1 comes back as about 1.10000002, so don't compare the
    // result with the double that was stored.
    return double(float(object.property(key).toDouble()));
}

void SetNumber(QObject& object, const char* key, double value)
{
    object.setProperty(key, QVariant(value));
}

bool IsControl(QWidget& view)
{
    return qobject_cast<QAbstractButton*>(&view) != nullptr || qobject_cast<QLabel*>(&view) != nullptr ||
           qobject_cast<QLineEdit*>(&view) != nullptr || qobject_cast<QComboBox*>(&view) != nullptr ||
           qobject_cast<QAbstractSpinBox*>(&view) != nullptr || qobject_cast<QAbstractSlider*>(&view) != nullptr ||
           qobject_cast<QProgressBar*>(&view) != nullptr || qobject_cast<QAbstractItemView*>(&view) != nullptr;
}

void SetPointSize(QWidget& view, double points)
{
    QFont font = view.font();
    font.setPointSizeF(points);
    view.setFont(font);
    view.updateGeometry();
}

TableViewRowHeightSource* RowHeightOwner(QTableView& table)
{
    for (QObject* owner = table.parent(); owner != nullptr; owner = owner->parent()) {
        // The row height source is not a QObject, so qobject_cast can't find it. The search starts
        // at the parent; the table itself is not considered.
        if (auto* source = dynamic_cast<TableViewRowHeightSource*>(owner)) return source;
    }
    return nullptr;
}

void InitializeImpl(QWidget& view)
{
    // Tables must be tested first: QTableView is also a QAbstractItemView, so IsControl would
    // accept it and its own font would be recorded instead of its header's. A font sized in pixels
    // reports -1 points, which the tests for > 0 skip when scaling.
    if (auto* table = qobject_cast<QTableView*>(&view)) {
        setInitialHeaderFontSize(*table, table->horizontalHeader()->font().pointSizeF());
        return;
    }
    if (IsControl(view)) setInitialFontSize(view, view.font().pointSizeF());
}

// The header's columns take the table's factor.
void SetHeaderScale(QTableView& table, double scale)
{
    QHeaderView& header = *table.horizontalHeader();
    const double initial = initialHeaderFontSize(table);
    // A size never recorded would make the header's text vanish.
    if (initial > 0 && scale > 0) SetPointSize(header, std::min(kMaximumHeaderFontSize, initial * scale));
    SetNumber(header, kContentScale, scale);
}

void SetContentScaleImpl(QWidget& view)
{
    if (auto* table = qobject_cast<QTableView*>(&view)) {
        SetHeaderScale(*table, contentScale(*table));
        if (TableViewRowHeightSource* owner = RowHeightOwner(*table)) {
            // Rounds to the nearest pixel: 17.5 gives 18, 17.4 gives 17. The minimum section size
            // set below only ever goes down, so it stays low when the rows grow again.
            const int height = int(owner->defaultTableViewRowHeight(*table) + 0.5);
            QHeaderView& rows = *table->verticalHeader();
            if (height <= 0) return;  // rows of no height would vanish
            // Smaller text may take rows lower than the style's minimum.
            rows.setMinimumSectionSize(std::min(rows.minimumSectionSize(), height));
            rows.setDefaultSectionSize(height);
            table->viewport()->update();
        }
        return;
    }
    if (!IsControl(view)) return;
    // A control that never recorded its size (not marked) keeps its font
    // rather than getting a size of 0.
    const double points = initialFontSize(view) * contentScale(view);
    // With an initial size of 12, a factor of 1.5 gives 18 and a later factor of 1 gives 12 again.
    // A factor of 0, or none stored, also leaves the font alone.
    if (points > 0) SetPointSize(view, points);
}

}  // namespace

bool shouldScaleContent(const QWidget& view)
{
    return Flag(view, kShouldScaleContent);
}

void setShouldScaleContent(QWidget& view, bool scale)
{
    view.setProperty(kShouldScaleContent, scale);
}

bool contentScalingInitialized(const QWidget& view)
{
    return Flag(view, kContentScalingInitialized);
}

void setContentScalingInitialized(QWidget& view, bool initialized)
{
    view.setProperty(kContentScalingInitialized, initialized);
}

double contentScale(const QObject& object)
{
    return Number(object, kContentScale);
}

double initialFontSize(const QWidget& control)
{
    return Number(control, kInitialFontSize);
}

void setInitialFontSize(QWidget& control, double points)
{
    SetNumber(control, kInitialFontSize, points);
}

double initialHeaderFontSize(const QTableView& table)
{
    return Number(*table.horizontalHeader(), kInitialHeaderFontSize);
}

void setInitialHeaderFontSize(QTableView& table, double points)
{
    SetNumber(*table.horizontalHeader(), kInitialHeaderFontSize, points);
}

void initializeContentScaling(QWidget& view)
{
    if (contentScalingInitialized(view)) {
        setContentScalingInitialized(view, true);
        return;
    }
    for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) initializeContentScaling(*child);
    if (shouldScaleContent(view)) InitializeImpl(view);
    // Unmarked views get the flag too, so marking one afterwards and initialising it again records
    // nothing unless the flag is cleared first.
    setContentScalingInitialized(view, true);
}

void setContentScale(QWidget& view, double scale)
{
    for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) setContentScale(*child, scale);
    if (shouldScaleContent(view)) SetNumber(view, kContentScale, scale);
    SetContentScaleImpl(view);
}
