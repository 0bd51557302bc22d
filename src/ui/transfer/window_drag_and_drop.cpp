/*
 * Connects a transfer window's file table, parent folder button and path button to drag and drop.
 * ConnectDragAndDrop sets the table's callbacks and attaches an event filter to each button it is
 * given; drops go on to AcceptFileListDrop or AcceptParentFolderDrop, and the data of outgoing
 * drags is built from item specs by DataForSpecs. Three numberings meet here: CodedIndexOfRow
 * takes a table row to a coded index, and adding 1 to that gives the listing row. The callbacks
 * and filters keep a plain pointer or reference to the window, so it must still exist whenever
 * they run.
 */
#include "ui/transfer/window_drag_and_drop.h"

#include "core/exception_logging.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/item_access_writers.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "ui/guarded_connect.h"
#include "ui/transfer/dragged_items.h"
#include "ui/transfer/file_list_drop.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/file_table_view.h"
#include "ui/transfer/selected_item_specs.h"
#include "ui/transfer/shortcut_pasteboard_writer.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_actions.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// Null when the drag started in another program, or in a widget whose top-level window is not a
// transfer window.
TransferWindow* SourceWindowOf(QObject* source)
{
    auto* widget = qobject_cast<QWidget*>(source);
    auto* window = widget != nullptr ? qobject_cast<TransferWindowController*>(widget->window()) : nullptr;
    return window != nullptr ? window->Record() : nullptr;
}

// Gives -1 both for a negative row, which is no row at all, and for a row to which the model
// assigns no coded index.
int CodedIndexOfRow(TransferWindowController& window, int row)
{
    if (row < 0) return -1;
    const std::set<int> coded = window.Model().CodedIndexesForRows({row});
    return coded.empty() ? -1 : *coded.begin();
}

// A spec without a writer is left out. If none has one, the result is null rather than empty data,
// which lets FolderDragSource tell that there is nothing to drag.
QMimeData* DataForSpecs(const std::vector<ItemAccessSpecPtr>& specs)
{
    std::vector<PasteboardWriterPtr> writers;
    for (const ItemAccessSpecPtr& spec : specs)
        if (PasteboardWriterPtr writer = PasteboardWriterForItemAccessSpec(spec, nullptr)) writers.push_back(writer);
    return writers.empty() ? nullptr : MimeDataForWriters(writers);
}

// The number of items a drag carries: local files and records.
size_t ItemCount(const QMimeData* data)
{
    return data == nullptr ? 0 : FileURLCountOf(*data) + ShortcutRecordsOf(*data).size();
}

// Space previews the selected files of a window that takes commands; on
// a list with nothing selected it selects the first entry.
bool SpacePressed(TransferWindowController& window)
{
    TransferWindow* tw = window.Record();
    if (tw == nullptr) return false;
    const std::set<int> selected = window.SelectedCodedIndexes();
    const bool ready = tw->ludra_state != WindowState::NOT_CONNECTED && window.AcceptsUserCommand();
    // no_folder is read only after valid, so a folder in the selection or a summary not yet valid
    // prevents the preview.
    if (ready && !selected.empty() && tw->selection_summary.valid && tw->selection_summary.no_folder) {
        PerformWindowAction(window, "quicklook", nullptr);
        return true;
    }
    // This part does not depend on the connection or on whether commands are accepted. In an empty
    // list the set is empty too, and the function returns false.
    const std::set<int> first = window.Model().CodedIndexesForRows({0});
    if (selected.empty() && !first.empty()) {
        window.SelectCodedIndexes(first, false);
        return true;
    }
    return false;
}

// The parent folder button as a drop target: one dragged item highlights
// it and goes up one folder when dropped.
class ParentFolderDropTarget final : public QObject {
public:
    ParentFolderDropTarget(TransferWindowController& window, QToolButton& button)
        : QObject(&button), mWindow(window), mButton(button)
    {
        // Without this, Qt delivers no drag events to the button and the filter would see none.
        button.setAcceptDrops(true);
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        try {
            switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                // Files and records are added up, so one file together with one record counts as 2
                // and is refused.
                if (ItemCount(drag->mimeData()) == 1) {
                    mButton.setDown(true);
                    drag->acceptProposedAction();
                } else {
                    drag->ignore();
                }
                // Returning true ends the handling here; the event does not reach the button
                // itself.
                return true;
            }
            case QEvent::DragLeave:
                mButton.setDown(false);
                return true;
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const bool taken = DropOnParentFolderButton(mWindow, drop->mimeData(), drop->possibleActions(),
                                                            SourceWindowOf(drop->source()));
                // Qt sends no DragLeave after a drop, so the highlight has to be taken off here as
                // well.
                mButton.setDown(false);
                if (taken) drop->acceptProposedAction();
                else drop->ignore();
                return true;
            }
            default:
                return false;
            }
        } catch (...) {
            LogCurrentException();
            return true;
        }
    }

private:
    TransferWindowController& mWindow;
    QToolButton& mButton;
};

// The path button drags the folder shown once the pointer moves far enough
// with the button held; a plain click still opens its menu.
class FolderDragSource final : public QObject {
public:
    FolderDragSource(TransferWindowController& window, QToolButton& button) : QObject(&button), mWindow(window)
    {
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        try {
            if (event->type() == QEvent::MouseButtonPress) {
                // The press is just remembered. The filter returns false for it, so the button
                // still receives it and can open its menu.
                mPressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
            } else if (event->type() == QEvent::MouseMove) {
                auto* move = static_cast<QMouseEvent*>(event);
                // manhattanLength adds the horizontal and vertical distances: with a start
                // distance of 10, a move of 6 across and 4 down is enough.
                if ((move->buttons() & Qt::LeftButton) &&
                    (move->position().toPoint() - mPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                    // This way of dragging is tried first; when it returns false, the QDrag below
                    // carries the folder instead.
                    if (RunDocumentIconDrag(qobject_cast<QWidget*>(watched), DraggedFolderSpecs(mWindow),
                                            static_cast<QToolButton*>(watched)->icon().pixmap(32, 32)))
                        return true;
                    if (QMimeData* data = DraggedFolderData(mWindow)) {
                        auto* drag = new QDrag(watched);
                        // The drag object takes ownership of the data.
                        drag->setMimeData(data);
                        // Returns when the drag has ended. Move is allowed, but copy is the
                        // default action.
                        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
                        return true;
                    }
                }
            }
        } catch (...) {
            LogCurrentException();
        }
        return false;
    }

private:
    TransferWindowController& mWindow;
    QPoint mPressedAt;
};

}  // namespace

bool DropOnFileList(TransferWindowController& window, const QMimeData* data, Qt::DropActions sourceActions,
                    TransferWindow* sourceWindow, int row)
{
    // Whether a row was hit is passed separately, because an index of -1 alone cannot tell a drop
    // outside the rows from one on a row without a coded index.
    return AcceptFileListDrop(window.Record(), {data, sourceActions, sourceWindow}, CodedIndexOfRow(window, row),
                              row >= 0);
}

bool DropOnParentFolderButton(TransferWindowController& window, const QMimeData* data,
                              Qt::DropActions sourceActions, TransferWindow* sourceWindow)
{
    return AcceptParentFolderDrop(window.Record(), {data, sourceActions, sourceWindow});
}

QMimeData* DraggedRowsData(TransferWindowController& window)
{
    TransferWindow* tw = window.Record();
    // An unconnected window offers no data; the same test guards the folder below, which also
    // needs a valid working directory.
    if (tw == nullptr || tw->ludra_state == WindowState::NOT_CONNECTED) return nullptr;
    std::set<int> rows;
    for (const int coded : window.SelectedCodedIndexes()) rows.insert(coded + 1);
    return DataForSpecs(Deprecated::ItemAccessSpecsForSelectedTransferWindowItems(tw, rows));
}

std::vector<ItemAccessSpecPtr> DraggedFolderSpecs(TransferWindowController& window)
{
    TransferWindow* tw = window.Record();
    if (tw == nullptr || tw->ludra_state == WindowState::NOT_CONNECTED || !tw->work_dir_valid) return {};
    return {Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_No, true)};
}

QMimeData* DraggedFolderData(TransferWindowController& window)
{
    const std::vector<ItemAccessSpecPtr> specs = DraggedFolderSpecs(window);
    // An unavailable folder and a folder without a writer both come out as null.
    return specs.empty() ? nullptr : DataForSpecs(specs);
}

void ConnectDragAndDrop(TransferWindowController& window, FileTableView& table, QToolButton* parentButton,
                        QToolButton* pathButton)
{
    TransferWindowController* controller = &window;
    // Nothing these callbacks raise may reach Qt's event loop.
    table.validateDrop = [controller](const QMimeData* data, Qt::DropActions actions, QObject* source, int) {
        try {
            return ValidateFileListDrop(controller->Record(), {data, actions, SourceWindowOf(source)});
        } catch (...) {
            LogCurrentException();
            // A failed check refuses the drop.
            return Qt::IgnoreAction;
        }
    };
    table.acceptDrop = [controller](const QMimeData* data, Qt::DropActions actions, QObject* source, int row) {
        try {
            return DropOnFileList(*controller, data, actions, SourceWindowOf(source), row);
        } catch (...) {
            LogCurrentException();
            return false;
        }
    };
    table.dropsIntoRow = [controller](int row) {
        TransferWindow* tw = controller->Record();
        const int coded = CodedIndexOfRow(*controller, row);
        CodedFFname entry;
        // The order of the tests matters: Get must have filled the entry before its code is read,
        // and coded + 1 is a listing row only when coded is not -1. Aliases take drops as folders
        // do.
        return tw != nullptr && tw->file_list && coded >= 0 && tw->file_list->Get(coded + 1, entry) &&
               (entry.code == FOLDER_FF_CODE || entry.code == ALIAS_FF_CODE);
    };
    table.dragData = [controller]() -> QMimeData* {
        try {
            return DraggedRowsData(*controller);
        } catch (...) {
            LogCurrentException();
            return nullptr;
        }
    };
    table.spacePressed = [controller] {
        try {
            return SpacePressed(*controller);
        } catch (...) {
            LogCurrentException();
            // After a failure the key counts as handled, as it does when SpacePressed succeeds.
            return true;
        }
    };
    // No pointer is kept: each filter makes its button its QObject parent and is deleted with it.
    // A null button gets no filter.
    if (parentButton != nullptr) new ParentFolderDropTarget(window, *parentButton);
    if (pathButton != nullptr) new FolderDragSource(window, *pathButton);
}
