// Every control carries an object name (for tests and style sheets) and an
// accessible name (for screen readers); windows set both as they build.
#pragma once

#include <QString>

template <class Widget>
Widget* Named(Widget* widget, const char* objectName, const QString& accessibleName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
    return widget;
}
