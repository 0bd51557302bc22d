/*
 * Passes true to the callback for each press of Alt and false for each release, and swallows both
 * events; every other event goes on to the base class filter.
 */
#include "ui/alt_key_watcher.h"

#include <QEvent>
#include <QKeyEvent>

AltKeyWatcher::AltKeyWatcher(std::function<void(bool)> changed, QObject* parent)
    : QObject(parent), mChanged(std::move(changed))
{
}

bool AltKeyWatcher::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
        mChanged(type == QEvent::KeyPress);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
