// Connections from Qt signals to our code. No exception may escape into Qt's
// event loop, so every callback runs inside a catch-all that hands what
// escaped to the run loop's exception reporter, as the run loop does with
// its own callbacks (platform/run_loop.h).
//
// Use: GuardedConnect(action, &QAction::triggered, context, [] { ... });
// Guarded(callback) alone wraps a callback for QTimer::singleShot and the like.
#pragma once

#include "platform/run_loop.h"

#include <QObject>

#include <exception>
#include <type_traits>
#include <utility>

template <class Callback>
auto Guarded(Callback callback)
{
    // The return type keeps the lambda out of the argument counts Qt tries
    // that the callback cannot take.
    return [callback = std::move(callback)](auto&&... arguments) mutable noexcept
               -> std::enable_if_t<std::is_invocable_v<Callback&, decltype(arguments)...>> {
        try {
            callback(std::forward<decltype(arguments)>(arguments)...);
        } catch (...) {
            platform::RunLoop::ReportException(std::current_exception());
        }
    };
}

// QObject::connect(sender, signal, context, Guarded(callback)): the
// connection ends with the sender or the context.
template <class Sender, class Signal, class Callback>
QMetaObject::Connection GuardedConnect(const Sender* sender, Signal signal, const QObject* context, Callback callback)
{
    return QObject::connect(sender, signal, context, Guarded(std::move(callback)));
}
