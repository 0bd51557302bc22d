// The file table's view: Tab and Shift-Tab step through the entries in
// name order, Return opens the selected entries, the space bar previews
// them, and a double-click on a column divider sizes the column from a
// sample of its cells. Drags of rows and drops on the table go to the
// window through the callbacks below.
#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

#include <functional>

class QMimeData;

class FileTableView final : public QTableView {
    Q_OBJECT
public:
    explicit FileTableView(QWidget* parent = nullptr);

    // The width that fits the column: every cell of a short listing, the
    // visible cells and a sample of the others in a long one.
    int SampledColumnWidth(int column);

    // The operation a drag over the row (-1: no row) may end in.
    std::function<Qt::DropAction(const QMimeData*, Qt::DropActions, QObject* source, int row)> validateDrop;
    // True when the drop was taken.
    std::function<bool(const QMimeData*, Qt::DropActions, QObject* source, int row)> acceptDrop;
    // The data of a drag of the selected rows; none refuses the drag.
    std::function<QMimeData*()> dragData;
    // True when the space bar was taken (a preview, or the first row selected).
    std::function<bool()> spacePressed;
    // Whether a drop on the row lands in it (a folder or a link); that row is
    // outlined while a drag is over it.
    std::function<bool(int row)> dropsIntoRow;
    int DropTargetRow() const { return mDropRow; }

signals:
    void tabPressed(bool backward);
    void openRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    int sizeHintForColumn(int column) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    bool Validate(QDropEvent* event);
    void SetDropRow(int row);

    int mDropRow = -1;
    // The row a plain press landed on inside a selection of several rows:
    // the release selects it alone, unless the press became a drag.
    QPersistentModelIndex mPressedInSelection;
    // The selected row a Control press landed on: the release takes it out
    // of the selection, unless the press became a drag.
    QPersistentModelIndex mControlPressedInSelection;
};
