/*
 * One application-wide event filter watches for activation and keeps the last active document
 * window in a guarded pointer. MainWindow starts the tracking itself before it reads that pointer,
 * so a lookup does not depend on start-up having done so.
 */
#include "ui/window_lookup.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace {

bool IsDocumentWindow(const QWidget& window)
{
    if (!window.isWindow() || qobject_cast<const QDialog*>(&window) != nullptr) return false;
    const Qt::WindowType type = window.windowType();
    return type == Qt::Window || type == Qt::Widget;
}

QPointer<QWidget>& Main()
{
    static QPointer<QWidget> main;
    return main;
}

// Keeps the last document window that became active.
class MainWindowTracker final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (IsDocumentWindow(*widget)) Main() = widget;
        }
        return false;
    }
};

}  // namespace

void TrackMainWindow()
{
    static QPointer<MainWindowTracker> tracker;
    // The tracker is a child of the application, so the guarded pointer also clears when the
    // application object is destroyed.
    if (tracker != nullptr || qApp == nullptr) return;
    tracker = new MainWindowTracker(qApp);
    qApp->installEventFilter(tracker);
    // A window already active when tracking starts counts too.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && IsDocumentWindow(*active)) {
        Main() = active;
    }
}

QWidget* MainWindow()
{
    TrackMainWindow();
    QWidget* main = Main().data();
    // A hidden window stays remembered: shown again, it is the main window once more unless
    // another took its place.
    return main != nullptr && main->isVisible() ? main : nullptr;
}
