// A decorative box for a group of controls: a rounded outline with a shaded
// title band across its top and a line below the band. It draws only
// itself; its children are laid out as in any widget.
#pragma once

#include <QWidget>

class LDLSectionView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
