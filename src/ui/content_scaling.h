// Scaling the text of chosen controls in a widget tree by one factor, the
// content scale, always from each control's initial font size, so scaling
// to 2 and back to 1 restores the first size exactly.
//
// Use: mark the widgets that take part (setShouldScaleContent), record their
// initial sizes once on the root (initializeContentScaling), then send
// setContentScale with each new factor to the root. A widget made later
// takes part when its maker marks and initialises it the same way.
//
// The values live on the widgets as properties named "ContentScaling.…".
// Controls (buttons, labels, fields, pop-ups, spin boxes, sliders, progress
// bars, lists and trees) scale their font; tables scale their header's font
// (never above 18 points) and take their row height from their owner: the
// first widget up their parent chain that is a TableViewRowHeightSource.
#pragma once

class QObject;
class QTableView;
class QWidget;

// What sets the row height of a table whose content is scaled.
class TableViewRowHeightSource {
public:
    virtual ~TableViewRowHeightSource() = default;
    virtual double defaultTableViewRowHeight(QTableView& table) = 0;
};

namespace ContentScaling {
inline constexpr const char* kShouldScaleContent = "ContentScaling.shouldScaleContent";
inline constexpr const char* kContentScalingInitialized = "ContentScaling.contentScalingInitialized";
inline constexpr const char* kContentScale = "ContentScaling.contentScale";
inline constexpr const char* kInitialFontSize = "ContentScaling.initialFontSize";
inline constexpr const char* kInitialHeaderFontSize = "ContentScaling.initialHeaderFontSize";
// The largest header font a scaled table gets, in points.
inline constexpr double kMaximumHeaderFontSize = 18.0;
}  // namespace ContentScaling

bool shouldScaleContent(const QWidget& view);
void setShouldScaleContent(QWidget& view, bool scale);
bool contentScalingInitialized(const QWidget& view);
void setContentScalingInitialized(QWidget& view, bool initialized);

// The stored factor, read back in single precision (0 when never stored).
// A table's header holds its columns' factor.
double contentScale(const QObject& object);
// A control's initial point size (0 when never recorded).
double initialFontSize(const QWidget& control);
void setInitialFontSize(QWidget& control, double points);
// A table's initial header point size (0 when never recorded).
double initialHeaderFontSize(const QTableView& table);
void setInitialHeaderFontSize(QTableView& table, double points);

// Children first, then the view itself when it is marked; once per view: a
// second call changes nothing (a child added since is left out).
void initializeContentScaling(QWidget& view);
// Children first; the factor is stored on marked views, and every view
// applies its own factor.
void setContentScale(QWidget& view, double scale);
