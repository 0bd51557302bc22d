/*
 * Turns the mouse and drag events of a shortcut table's viewport into drags out of the list and
 * drops onto it. One event filter per window remembers where the button went down, starts a drag
 * once the pointer has moved far enough, and holds the classified incoming drag until it leaves or
 * drops. It maps positions to rows and draws the outline, while the validate and accept functions
 * decide what a drop means and carry it out. Outgoing data is built from the selected rows and
 * tied to the promise source that the same filter object holds.
 */
#include "ui/shortcuts/shortcut_list_drag_and_drop.h"

#include "core/exception_logging.h"
#include "shortcuts/shortcut_conversions.h"
#include "ui/ludra_controller.h"
#include "ui/shortcuts/direct_save_mime_data.h"
#include "ui/shortcuts/direct_save_x11.h"
#include "ui/shortcuts/shortcut_list_drop.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_pasteboard_writers.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

#include <optional>

namespace {

constexpr const char* kWholeListProperty = "dropOnWholeList";
constexpr const char* kHandlerName = "shortcutListDragAndDrop";

// The operation the drop means, or, when the drag's source does not offer it
// (a transfer window's rows offer copy and move, never link), the one it
// proposes: what the drop does follows from what is dragged either way.
Qt::DropAction OfferedAction(const QDropEvent& event, Qt::DropAction meant)
{
    return (event.possibleActions() & meant) ? meant : event.proposedAction();
}

// A child of the window, so it goes away with the window it refers to. It filters the viewport
// rather than the table, because that is where an item view receives its mouse and drag events.
class ListDragAndDrop final : public QObject {
public:
    explicit ListDragAndDrop(ShortcutListWindowController& window) : QObject(&window), mWindow(window)
    {
        setObjectName(kHandlerName);
        QWidget* viewport = window.shortcutsTableView()->viewport();
        viewport->setAcceptDrops(true);
        viewport->installEventFilter(this);
    }

    HeldPromiseDragSource& source() { return mSource; }

protected:
    // Returning true keeps an event from the table. A press is passed on so that selecting still
    // works; drag events are consumed so that the table's own drop handling does not answer them
    // too. Exceptions must not travel up through Qt's event delivery, so they are logged and the
    // event counts as handled.
    bool eventFilter(QObject*, QEvent* event) override
    {
        try {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                mPressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
                return false;
            case QEvent::MouseMove:
                return MaybeStartDrag(*static_cast<QMouseEvent*>(event));
            case QEvent::DragEnter:
                // Kinds are read once per drag: reading them looks at every dragged file.
                mDrag = ClassifyShortcutListDrag(*static_cast<QDragEnterEvent*>(event)->mimeData());
                [[fallthrough]];
            case QEvent::DragMove:
                // An enter event lands here as well, and the cast holds because QDragEnterEvent
                // derives from QDragMoveEvent.
                Answer(*static_cast<QDragMoveEvent*>(event));
                return true;
            case QEvent::DragLeave:
                Highlight(false);
                // Forgotten so that the next drag is classified afresh.
                mDrag.reset();
                return true;
            case QEvent::Drop:
                Drop(*static_cast<QDropEvent*>(event));
                return true;
            default:
                return false;
            }
        } catch (...) {
            LogCurrentException();
            return true;
        }
    }

private:
    // Empty space below the rows gives row -1, meaning the list itself. For a row 20 pixels high
    // with its top at 40, the margin is 5: y below 45 falls before the row, y above 54 falls
    // before the next one, and 45 to 54 is on the row. The margin is at least 2 pixels, so low
    // rows keep their edges.
    ShortcutListDropTarget TargetAt(QPoint at) const
    {
        const ShortcutTableView* table = mWindow.shortcutsTableView();
        const QModelIndex index = table->indexAt(at);
        if (!index.isValid()) return {-1, true};
        const QRect row = table->visualRect(index);
        const int margin = std::max(2, row.height() / 4);
        // Near a row's top or bottom edge the drop falls between rows.
        if (at.y() < row.top() + margin) return {index.row(), false};
        if (at.y() > row.bottom() - margin) return {index.row() + 1, false};
        return {index.row(), true};
    }

    // The property remembers the current state, so the style sheet, which is costly to apply, is
    // set on a change and not on each mouse move.
    void Highlight(bool wholeList)
    {
        ShortcutTableView* table = mWindow.shortcutsTableView();
        if (table->property(kWholeListProperty).toBool() == wholeList) return;
        table->setProperty(kWholeListProperty, wholeList);
        table->setStyleSheet(wholeList ? QStringLiteral("QTableView { border: 2px solid palette(highlight); }")
                                       : QString());
    }

    void Answer(QDragMoveEvent& event)
    {
        if (!mDrag) mDrag = ClassifyShortcutListDrag(*event.mimeData());
        const ShortcutListDropAnswer answer =
            ValidateShortcutListDrop(mWindow.bw(), *mDrag, TargetAt(event.position().toPoint()));
        Highlight(answer.wholeList);
        if (answer.operation == Qt::IgnoreAction) {
            event.ignore();
            return;
        }
        // The action set here is what the drag's source is told, so it has to be one the source
        // offers.
        event.setDropAction(OfferedAction(event, answer.operation));
        event.accept();
    }

    void Drop(QDropEvent& event)
    {
        // Cleared first, so the outline is gone before an upload runs or an alert appears.
        Highlight(false);
        // Copied out before the reset, which would destroy the held value.
        const ShortcutListDrag drag = mDrag ? *mDrag : ClassifyShortcutListDrag(*event.mimeData());
        mDrag.reset();
        const ShortcutListDropTarget target = TargetAt(event.position().toPoint());
        // Worked out before the drop is accepted, since accepting may change the list that the
        // answer depends on.
        const Qt::DropAction meant = ValidateShortcutListDrop(mWindow.bw(), drag, target).operation;
        bool taken = false;
        // Caught here and not left to eventFilter, so that the user sees the error on the window.
        // `taken` stays false, and the source learns that the drop was refused.
        try {
            taken = AcceptShortcutListDrop(mWindow.bw(), drag, target);
        } catch (...) {
            const ErrorDescription error = DescribeCurrentException();
            LogCurrentException();
            LudraController::ErrorAlertSheet(&mWindow, error.message, error.explanation, error.help, {});
        }
        if (taken) {
            event.setDropAction(OfferedAction(event, meant));
            event.accept();
        } else {
            event.ignore();
        }
    }

    bool MaybeStartDrag(const QMouseEvent& move)
    {
        // The distance is the sum of both axes: 6 right and 5 down counts as 11.
        if (!(move.buttons() & Qt::LeftButton) ||
            (move.position().toPoint() - mPressedAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        ShortcutTableView* table = mWindow.shortcutsTableView();
        // Tests where the button went down, not where the pointer is now, since it may have left
        // the row by this time.
        if (!table->indexAt(mPressedAt).isValid() || !mWindow.isSelection()) return false;
        QMimeData* data = DraggedShortcutRowsData(mWindow);
        if (data == nullptr) return false;
        // The drag takes ownership of the data, and Qt disposes of the drag object itself.
        auto* drag = new QDrag(table);
        drag->setMimeData(data);
        drag->setPixmap(table->style()->standardIcon(QStyle::SP_FileLinkIcon).pixmap(32, 32));
        // Has to come before exec, which does not return until the drag has ended.
        DirectSaveMimeData::OfferNameWhenDragRuns(data);
        drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        return true;
    }

    ShortcutListWindowController& mWindow;
    HeldPromiseDragSource mSource;
    QPoint mPressedAt;
    std::optional<ShortcutListDrag> mDrag;
};

ListDragAndDrop* HandlerOf(ShortcutListWindowController& window)
{
    // Found by name: the handler has no meta-object of its own to cast by.
    return dynamic_cast<ListDragAndDrop*>(window.findChild<QObject*>(kHandlerName, Qt::FindDirectChildrenOnly));
}

}  // namespace

void ConnectShortcutListDragAndDrop(ShortcutListWindowController& window)
{
    // A second call for the same window does nothing, so events are not handled twice.
    if (HandlerOf(window) == nullptr) new ListDragAndDrop(window);
}

// Null until ConnectShortcutListDragAndDrop has run for the window.
ShortcutPromiseDragSource* ShortcutListDragSourceOf(ShortcutListWindowController& window)
{
    ListDragAndDrop* handler = HandlerOf(window);
    return handler != nullptr ? &handler->source() : nullptr;
}

// Makes one writer for each selected row that yields a shortcut. A row that fails is logged and
// left out, so three rows with one failure still drag two. The caller takes over the returned
// data.
QMimeData* DraggedShortcutRowsData(ShortcutListWindowController& window)
{
    ShortcutPromiseDragSource* source = ShortcutListDragSourceOf(window);
    std::vector<PasteboardWriterPtr> writers;
    for (uint32_t row : window.selectedRows()) {
        try {
            const ShortcutPtr shortcut = window.itemAtIndex(row);
            if (!shortcut) continue;
            if (PasteboardWriterPtr writer = MakeShortcutPasteboardWriter(shortcut, source)) writers.push_back(writer);
        } catch (...) {
            LogCurrentException();  // that row is not dragged
        }
    }
    if (writers.empty()) return nullptr;
    QMimeData* data = MimeDataForWriters(writers);
    // One promised item may also be saved directly by a file manager.
    auto promised = std::dynamic_pointer_cast<ShortcutPasteboardWriterWithPromise>(writers.front());
    if (writers.size() == 1 && promised && DirectSaveAvailable())
        data = new DirectSaveMimeData(data, std::move(promised));
    // Created after the possible wrapping above, so that the promise info points at the object the
    // drag really carries.
    auto info = std::make_shared<ShortcutPromiseInfo>();
    info->draggingPasteboard = data;
    if (source != nullptr) source->setCurrentPromiseInfo(info);
    return data;
}
