// The window handle that the code below this library holds (WindowRef, an
// opaque pointer) and the Qt window it stands for.
#pragma once

#include "core/services_alerts.h"

class QWidget;

inline WindowRef ToWindowRef(QWidget* window)
{
    return reinterpret_cast<WindowRef>(window);
}

inline QWidget* FromWindowRef(WindowRef window)
{
    return reinterpret_cast<QWidget*>(window);
}
