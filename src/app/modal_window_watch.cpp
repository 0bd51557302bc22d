/*
 * An event filter on the application object that sees each widget's show event and answers waiting
 * senders when a modal top-level window appears.
 */
#include "app/modal_window_watch.h"

#include "app/apple_event_manager.h"
#include "core/exception_logging.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

ModalWindowWatch::ModalWindowWatch()
{
    qApp->installEventFilter(this);
}

ModalWindowWatch::~ModalWindowWatch()
{
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool ModalWindowWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    if (!widget->isWindow() || widget->windowModality() == Qt::NonModal) return false;
    try {
        AppleEventManager::Shared().AnswerWaitingSenders();
    } catch (...) {
        // Logged here because exceptions must not pass through Qt's event delivery.
        LogCurrentException();
    }
    // False lets the event continue to the window, which still shows normally.
    return false;
}
