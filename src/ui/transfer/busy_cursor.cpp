/*
 * Keeps the pointer's shape in step with a transfer window's state while it is over the file list.
 * An event filter on the viewport records enter and leave in the window's record and sets or
 * restores the cursor at once. Later state changes come through UpdateRunnerCursor, which relies
 * on that recorded flag.
 */
#include "ui/transfer/busy_cursor.h"

#include "core/exception_logging.h"
#include "engine/window/transfer_window.h"
#include "ui/cursor.h"
#include "ui/runner_cursor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

namespace {

bool IsUploadState(int state)
{
    return (state >= 113 && state <= 115) || (state >= 129 && state <= 136) || (state >= 171 && state <= 179);
}

bool IsRestingState(int state) { return state == 0 || state == 1 || state == 106 || state == 137; }

// Enter and leave of the viewport set and clear the record's flag; the
// window's id finds the record again, so a closed window is never touched.
class PointerTracker final : public QObject {
public:
    // The viewport is the parent, so Qt deletes the tracker together with it.
    PointerTracker(QWidget* viewport, uint32_t windowID) : QObject(viewport), mWindowID(windowID) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Enter && event->type() != QEvent::Leave) return false;
        try {
            TransferWindow* tw = TransferWindowFromID(mWindowID);
            if (tw == nullptr) return false;
            tw->mouse_inside = event->type() == QEvent::Enter;
            if (tw->mouse_inside) {
                SetRunnerCursor(tw);
            } else {
                RestoreCursor();
            }
        } catch (...) {
            LogCurrentException();
        }
        // The event is only observed, so the viewport still receives it.
        return false;
    }

private:
    uint32_t mWindowID;
};

}  // namespace

bool SetRunnerCursor(TransferWindow* tw)
{
    // Asks for the keys held now, and comes before the state test, so Control wins even in a
    // resting window.
    if (QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier)) {
        Utilities::Cursor::ContextualMenuArrow().Set();
        return true;
    }
    const int state = tw->ludra_state;
    if (IsUploadState(state)) {
        BuildRunnerCursorFrames();
        return true;
    }
    if (IsRestingState(state)) return false;
    BuildDownloadRunnerCursorFrames();
    return true;
}

void RestoreCursor() { Utilities::Cursor::Arrow().Set(); }

void UpdateRunnerCursor(TransferWindow* tw)
{
    if (!tw->mouse_inside) return;
    // A false result has left the previous cursor in place, so a runner from the last state must
    // be ended here.
    if (!SetRunnerCursor(tw)) RestoreCursor();
}

void TrackPointerForBusyCursor(QWidget* viewport, TransferWindow* tw)
{
    viewport->installEventFilter(new PointerTracker(viewport, tw->window_id));
}
