#include "app/run_loop_bridge.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QSocketNotifier>

namespace app {

RunLoopBridge::RunLoopBridge(platform::RunLoop& loop, QObject* parent)
    : QObject(parent),
      mLoop(loop),
      mNotifier(new QSocketNotifier(loop.descriptor(), QSocketNotifier::Read, this))
{
    // The notifier also fires inside nested Qt loops, and a pass may run
    // inside another pass's callback: the run loop allows both.
    connect(mNotifier, &QSocketNotifier::activated, this, &RunLoopBridge::dispatch);
    // A runUntil predicate may depend on Qt's own events, which cause no pass
    // of the run loop, and Qt code run inside a callback (a modal dialog) may
    // post work: check both whenever Qt has handled its events.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &RunLoopBridge::checkLevel);
    }
    mLoop.setDriver(this);
}

RunLoopBridge::~RunLoopBridge()
{
    mLoop.setDriver(nullptr);
}

// No exception may leave into Qt's event loop.
void RunLoopBridge::dispatch()
{
    try {
        mLoop.dispatchPending();
    } catch (...) {
        platform::RunLoop::ReportException(std::current_exception());
    }
}

void RunLoopBridge::checkLevel()
{
    try {
        mLoop.checkLevel();
    } catch (...) {
        platform::RunLoop::ReportException(std::current_exception());
    }
}

void RunLoopBridge::runLevel(int level)
{
    QEventLoop qtLoop;
    mLevels.emplace_back(level, &qtLoop);
    qtLoop.exec();
    for (auto entry = mLevels.begin(); entry != mLevels.end(); ++entry) {
        if (entry->first == level) {
            mLevels.erase(entry);
            break;
        }
    }
}

void RunLoopBridge::endLevel(int level)
{
    for (const auto& [depth, qtLoop] : mLevels) {
        if (depth == level) qtLoop->quit();
    }
}

}  // namespace app
