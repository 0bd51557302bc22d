/*
 * Only the active state counts as foreground; inactive, hidden and suspended all set the flag. The
 * present state is read first because the signal reports only later changes.
 */
#include "ui/application_state.h"

#include "core/services_alerts.h"

#include <QGuiApplication>

namespace {

void SetApplicationState(Qt::ApplicationState state) noexcept
{
    ApplicationIsInBackground = state != Qt::ApplicationActive;
}

}  // namespace

void FollowApplicationState()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) return;
    SetApplicationState(QGuiApplication::applicationState());
    QObject::connect(application, &QGuiApplication::applicationStateChanged, application, &SetApplicationState);
}
