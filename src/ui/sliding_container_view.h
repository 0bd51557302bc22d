// One slot of a vertical column of slots in one parent, each linked to the
// slot above and below it. A slot hides while its window shrinks by its
// height, or grows its window and shows; a whole column can be restacked at
// once. The window's top edge stays where it is (Qt keeps a window's top
// left corner when it is resized).
//
// Slots are placed by their geometry, not by a layout. When their parent's
// height changes, a slot pinned to the bottom moves with the parent's bottom
// edge and one pinned to the top stays; the operations below set the pins
// of the visible slots before they resize anything, so the slots above the
// change keep their place and those below follow the bottom edge.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class LDLVerticallySlidingContainerView : public QWidget {
    Q_OBJECT
public:
    enum class Pin { Top, Bottom };

    explicit LDLVerticallySlidingContainerView(QWidget* parent = nullptr);

    // A name for description() only.
    void setName(const QString& name) { mName = name; }
    // A slot with a colour fills itself with it; without one it draws nothing.
    void setBackgroundColor(const QColor& colour);

    LDLVerticallySlidingContainerView* aboveView() const { return mAboveView; }
    LDLVerticallySlidingContainerView* belowView() const { return mBelowView; }
    void setAboveView(LDLVerticallySlidingContainerView* above) { mAboveView = above; }
    void setBelowView(LDLVerticallySlidingContainerView* below) { mBelowView = below; }
    // Links the slots into one column, top first.
    static void LinkColumn(const std::vector<LDLVerticallySlidingContainerView*>& topToBottom);

    Pin pin() const { return mPin; }
    void setPin(Pin pin) { mPin = pin; }

    // "<name> frame: x,y w,h isHidden: 0 autoresizingMask: 8", or with
    // "<LDLVerticallySlidingContainerView 0x…>" in place of a missing name.
    // The mask is that of the pin: 8 for the top, 32 for the bottom.
    QString description() const;

    // Hides a visible slot; the window shrinks by its height.
    void hideAndShrinkWindow();
    // Shows a hidden slot just above the next visible slot below it; the
    // window grows by its height.
    void growWindowAndShow();
    // Hides the one list and shows the other, stacking the visible slots of
    // their column edge to edge from the column's bottom, the window resized
    // to fit them.
    static void showTheseSlidingViews(const std::vector<LDLVerticallySlidingContainerView*>& show,
                                      const std::vector<LDLVerticallySlidingContainerView*>& hide);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PinNeighbours();

    QString mName;
    QColor mBackgroundColor;
    QPointer<LDLVerticallySlidingContainerView> mAboveView;
    QPointer<LDLVerticallySlidingContainerView> mBelowView;
    Pin mPin = Pin::Top;
};
