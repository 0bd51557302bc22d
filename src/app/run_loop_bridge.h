// Lets Qt's event loop drive a platform run loop (normally the main one).
//
// A socket notifier on the loop's epoll descriptor runs the loop's ready work
// whenever Qt's loop turns, nested Qt loops (a modal dialog's exec()) too. As
// the loop's driver the bridge also runs each nested platform level as a Qt
// event loop, so windows stay alive while engine code waits in a level.
#pragma once

#include "platform/run_loop.h"

#include <QObject>

#include <utility>
#include <vector>

class QEventLoop;
class QSocketNotifier;

namespace app {

class RunLoopBridge : public QObject, private platform::RunLoop::Driver {
    Q_OBJECT

public:
    // Needs a QCoreApplication on this thread, the loop's thread; one bridge
    // per loop. Destroy it only while none of the loop's levels runs.
    explicit RunLoopBridge(platform::RunLoop& loop = platform::RunLoop::Main(), QObject* parent = nullptr);
    ~RunLoopBridge() override;

private:
    void dispatch();
    void checkLevel();
    void runLevel(int level) override;
    void endLevel(int level) override;

    platform::RunLoop& mLoop;
    QSocketNotifier* mNotifier;
    std::vector<std::pair<int, QEventLoop*>> mLevels;  // nesting level, its Qt loop; innermost last
};

}  // namespace app
