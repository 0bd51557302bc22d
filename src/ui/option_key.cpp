// Whether an Option (Alt) key is down, as the windowing system reports the
// keyboard's state at the moment of the call.
#include "ui/window_services.h"

#include <QGuiApplication>

bool QtKeyboardState::isOptionKeyDown()
{
    // Without an application object there is no keyboard to ask.
    if (!QGuiApplication::instance()) return false;
    return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
}
