#include "ui/debug_menu.h"

#include "core/debug_services.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "ui/guarded_connect.h"
#include "core/throw_with_backtrace.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace {

// The exception leaves a function that lets none out, so the runtime calls
// std::terminate at once with the exception current: the uncaught-exception
// path, without unwinding through the frames of Qt's event loop, which must
// never see an exception.
void ThrowUncaught() noexcept
{
    ThrowWithBacktrace(std::runtime_error("\U0001F4A5\U0001F4A3"));
}

QString Title(const char* key, const char* comment)
{
    return QString::fromStdString(LocalizedString(key, comment));
}

}  // namespace

DebugMenuHandler::DebugMenuHandler() = default;

DebugMenuHandler::~DebugMenuHandler()
{
    if (mMenu && mMenu->parent() == nullptr) delete mMenu.data();
}

void DebugMenuHandler::setMenu(QMenu* menu)
{
    if (mMenu && mMenu != menu && mMenu->parent() == nullptr) delete mMenu.data();
    mMenu = menu;
}

void DebugMenuHandler::awakeFromNib()
{
    setMenu(mMenuItem ? QMenu::menuInAction(mMenuItem) : nullptr);
}

void DebugMenuHandler::toggleDebugMenu()
{
    if (mMenuItem) mMenuItem->setVisible(!mMenuItem->isVisible());
}

void DebugMenuHandler::crashNow()
{
    CrashReporting::testCrash();
}

void DebugMenuHandler::debugCaughtException()
{
    try {
        ThrowWithBacktrace(std::runtime_error("\U0001F4A5"));
    } catch (...) {
        LogCurrentException();
    }
}

void DebugMenuHandler::debugUncaughtException()
{
    ThrowUncaught();
}

void DebugMenuHandler::debugExit()
{
    std::exit(70);
}

void DebugMenuHandler::debugTerminate()
{
    std::terminate();
}

void DebugMenuHandler::debugResumeAllTransferWindows()
{
    DumpTransferWindows();
}

QAction* AddDebugMenu(QMenuBar& menuBar, DebugMenuHandler& handler)
{
    // Unparented, so that the handler owns it.
    auto* menu = new QMenu(Title("Debug", "Debug menu title"));
    struct Item {
        const char* title;
        void (DebugMenuHandler::*action)();
    };
    const Item items[] = {
        {"Crash Now", &DebugMenuHandler::crashNow},
        {"Throw Caught Exception", &DebugMenuHandler::debugCaughtException},
        {"Throw Uncaught Exception", &DebugMenuHandler::debugUncaughtException},
        {"Exit", &DebugMenuHandler::debugExit},
        {"Terminate", &DebugMenuHandler::debugTerminate},
        {"Resume All Transfer Windows", &DebugMenuHandler::debugResumeAllTransferWindows},
    };
    for (const Item& item : items) {
        QAction* action = menu->addAction(Title(item.title, "Debug menu item"));
        // The menu as context: the connections end with it, and so with the handler.
        GuardedConnect(action, &QAction::triggered, menu, [&handler, call = item.action] { (handler.*call)(); });
    }

    QAction* debugItem = menuBar.addMenu(menu);
    debugItem->setVisible(false);
    handler.setMenuItem(debugItem);
    handler.awakeFromNib();

    // An application-wide key, so that it works while the Debug item is hidden.
    auto* toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_D), &menuBar);
    toggle->setContext(Qt::ApplicationShortcut);
    GuardedConnect(toggle, &QShortcut::activated, menu, [&handler] { handler.toggleDebugMenu(); });
    return debugItem;
}
