// The file table's view: Tab and Shift-Tab step through the entries in
// name order, Return opens the selected entries, and a double-click on a
// column divider sizes the column from a sample of its cells.
#pragma once

#include <QTableView>

class FileTableView final : public QTableView {
    Q_OBJECT
public:
    explicit FileTableView(QWidget* parent = nullptr);

    // The width that fits the column: every cell of a short listing, the
    // visible cells and a sample of the others in a long one.
    int SampledColumnWidth(int column);

signals:
    void tabPressed(bool backward);
    void openRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    int sizeHintForColumn(int column) const override;
};
