#include "ui/transfer/file_table_view.h"

#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_set>

FileTableView::FileTableView(QWidget* parent) : QTableView(parent)
{
    setTabKeyNavigation(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
}

bool FileTableView::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            emit tabPressed(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QTableView::event(event);
}

void FileTableView::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Escape that the name editor passes on end the
    // editing (its delegate commits or reverts); they open nothing.
    if (state() == EditingState && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                                    event->key() == Qt::Key_Escape)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit openRequested();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && event->text() == " " &&
        spacePressed && spacePressed())
        return;
    QTableView::keyPressEvent(event);
}

bool FileTableView::Validate(QDropEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const Qt::DropAction action =
        validateDrop ? validateDrop(event->mimeData(), event->possibleActions(), event->source(),
                                    index.isValid() ? index.row() : -1)
                     : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        SetDropRow(-1);
        event->ignore();
        return false;
    }
    SetDropRow(index.isValid() && dropsIntoRow && dropsIntoRow(index.row()) ? index.row() : -1);
    event->setDropAction(action);
    event->accept();
    return true;
}

void FileTableView::SetDropRow(int row)
{
    if (row == mDropRow) return;
    mDropRow = row;
    viewport()->update();
}

void FileTableView::dragEnterEvent(QDragEnterEvent* event) { Validate(event); }

void FileTableView::dragMoveEvent(QDragMoveEvent* event) { Validate(event); }

void FileTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetDropRow(-1);
    event->accept();
}

void FileTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (mDropRow < 0 || model() == nullptr) return;
    // The folder the drop would land in.
    const QRect first = visualRect(model()->index(mDropRow, 0));
    const QRect last = visualRect(model()->index(mDropRow, model()->columnCount() - 1));
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRoundedRect(QRectF(first.united(last)).adjusted(1, 1, -1, -1), 4, 4);
}

void FileTableView::dropEvent(QDropEvent* event)
{
    const bool valid = Validate(event);
    SetDropRow(-1);
    if (!valid) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!acceptDrop || !acceptDrop(event->mimeData(), event->possibleActions(), event->source(),
                                   index.isValid() ? index.row() : -1))
        event->setDropAction(Qt::IgnoreAction);
}

void FileTableView::mousePressEvent(QMouseEvent* event)
{
    // A press on a selected row keeps the selection, so that it can be
    // dragged; the release then decides. A plain press in a selection of
    // several rows makes that row the one selected; a Control press takes
    // the row out of the selection.
    const QModelIndex index = indexAt(event->position().toPoint());
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool onSelectedRow = event->button() == Qt::LeftButton && index.isValid() && selectionModel() != nullptr &&
                               selectionModel()->isRowSelected(index.row(), index.parent());
    mPressedInSelection = onSelectedRow && held == Qt::NoModifier && selectionModel()->selectedRows().size() > 1
                              ? QPersistentModelIndex(index)
                              : QPersistentModelIndex();
    mControlPressedInSelection =
        onSelectedRow && held == Qt::ControlModifier ? QPersistentModelIndex(index) : QPersistentModelIndex();
    QTableView::mousePressEvent(event);
}

void FileTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPersistentModelIndex pressed = mPressedInSelection;
    const QPersistentModelIndex toggled = mControlPressedInSelection;
    QTableView::mouseReleaseEvent(event);
    mPressedInSelection = QPersistentModelIndex();
    mControlPressedInSelection = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton) return;
    const int released = indexAt(event->position().toPoint()).row();
    if (pressed.isValid() && released == pressed.row())
        selectionModel()->setCurrentIndex(pressed, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Qt's view defers a Control press on a selected row to the release,
    // for a drag, and then takes the row out only when it was already the
    // current row; a row it did take out is left as it is.
    if (toggled.isValid() && released == toggled.row() && selectionModel()->isRowSelected(toggled.row(), toggled.parent()))
        selectionModel()->select(toggled, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

bool FileTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A click that narrows a selection of several rows renames nothing.
    if (trigger == SelectedClicked && mPressedInSelection.isValid()) return false;
    return QTableView::edit(index, trigger, event);
}

void FileTableView::startDrag(Qt::DropActions supportedActions)
{
    mPressedInSelection = QPersistentModelIndex();
    mControlPressedInSelection = QPersistentModelIndex();
    QMimeData* data = dragData ? dragData() : nullptr;
    if (data == nullptr) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        // The image of the drag: the first row's icon, else its name.
        const QVariant icon = model()->data(rows.first(), Qt::DecorationRole);
        if (icon.canConvert<QIcon>()) drag->setPixmap(icon.value<QIcon>().pixmap(32, 32));
    }
    // Rows may be moved (on their own server) or copied; the model's own
    // drag actions would offer copying only.
    (void)supportedActions;
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

int FileTableView::sizeHintForColumn(int column) const
{
    return const_cast<FileTableView*>(this)->SampledColumnWidth(column);
}

int FileTableView::SampledColumnWidth(int column)
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0) return QTableView::sizeHintForColumn(column);
    QElapsedTimer clock;
    clock.start();
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0) last = rows - 1;
    const int visible = last - first + 1;
    double sum = 0, squares = 0, widest = 0;
    const auto measure = [&](int row) {
        const double width = sizeHintForIndex(model()->index(row, column)).width();
        sum += width;
        squares += width * width;
        widest = std::max(widest, width);
    };
    for (int row = first; row <= last; ++row) measure(row);
    // As many further cells as half a second allows at the pace of the
    // visible ones, never fewer than 30.
    const double elapsed = std::max(1e-9, clock.nsecsElapsed() / 1e9);
    const int sample = std::max(30, int(0.5 / elapsed));
    const int outside = rows - visible;
    int measured = visible;
    if (outside < sample) {
        for (int row = 0; row < first; ++row) measure(row);
        for (int row = last + 1; row < rows; ++row) measure(row);
        measured = rows;
    } else if (outside > 0) {
        std::mt19937 random(std::random_device{}());
        std::unordered_set<int> drawn;
        for (int draw = 0; draw < sample; ++draw) {
            int row = int(random() % uint32_t(outside));
            if (row >= first) row += visible;
            if (drawn.insert(row).second) measure(row);
        }
        measured += int(drawn.size());
    }
    double width = widest;
    if (measured < rows && measured > 1) {
        const double mean = sum / measured;
        const double deviation = std::sqrt(std::max(0.0, (squares - sum * sum / measured) / (measured - 1)));
        width = std::max(widest, mean + 2.33 * deviation);
    }
    return int(std::ceil(width)) + (showGrid() ? 1 : 0);
}
