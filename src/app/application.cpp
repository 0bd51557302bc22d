#include "app/application.h"

#include "app/run_loop_bridge.h"
#include "core/error_alerts.h"
#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/logging.h"
#include "platform/bundle.h"
#include "platform/run_loop.h"
#include "prefs/preference_loading.h"
#include "prefs/proxy_password_keychain.h"
#include "system/local_files.h"
#include "system/number_text.h"
#include "ui/application_state.h"
#include "ui/debug_menu.h"
#include "ui/preference_readers.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <cstdio>
#include <cstring>
#include <locale>
#include <string>

namespace app {

namespace {

// The information dictionary's version, as "Ludra 5.0".
std::string MakeVersionText()
{
    const platform::Bundle& bundle = platform::Bundle::Main();
    std::string name = bundle.infoString("CFBundleName").value_or("Ludra");
    std::string version = bundle.infoString("CFBundleShortVersionString").value_or("?");
    return name + " " + version;
}

bool HasArgument(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

// The window that carries the application's menus: Linux desktops have no
// menu bar of their own for a program without windows.
QMainWindow* MakeMenuWindow(DebugMenuHandler& debugMenu)
{
    auto* window = new QMainWindow;
    window->setWindowTitle(QString::fromStdString(
        platform::Bundle::Main().infoString("CFBundleDisplayName").value_or("Ludra")));
    QMenu* fileMenu = window->menuBar()->addMenu(QObject::tr("&File"));
    QAction* quit = fileMenu->addAction(QObject::tr("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::quit);
    AddDebugMenu(*window->menuBar(), debugMenu);
    window->resize(480, 120);
    return window;
}

// The start-up steps that come before the application object, in order.
void StartUp()
{
    Utilities::Logging::shared().setup();
    try {
        InitializeExceptionLogging();
    } catch (...) {
        LogCurrentException();
    }
    std::fputs("=== Ludra launching ===\n", stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    std::fputs("App starting\n", stderr);
    std::fflush(stderr);
}

// The start-up steps after the error handler, in order.
void StartUpServices()
{
    // Numbers in texts for servers and logs use '.' and ',' whatever the locale.
    std::locale::global(macOSNumpunctLocale());
    InstallPreferenceReaders();
    // The proxy password lives in the keyring; a clear copy an earlier run
    // left in the preferences file moves there before anything reads it.
    InstallProxyPasswordKeychainFromKeyring();
    LoadPreferences();
    // What a crash left half-written beside the files it was to replace.
    removeStaleReplacingFiles();
}

}  // namespace

void MainErrorHandlerCallback()
{
    ReportCurrentException();
    LogCurrentException();
}

const char* VersionText()
{
    static const std::string text = MakeVersionText();
    return text.c_str();
}

int RunApplication(int argc, char** argv)
{
    if (HasArgument(argc, argv, "--version")) {
        std::printf("%s\n", VersionText());
        return 0;
    }

    StartUp();
    ScopedErrorHandler mainErrorHandler{ErrorHandler(MainErrorHandlerCallback)};

    QApplication application(argc, argv);
    FollowApplicationState();
    application.setApplicationName("ludra");
    application.setOrganizationDomain("ludralabs.com");
    application.setApplicationVersion(QString::fromStdString(
        platform::Bundle::Main().infoString("CFBundleShortVersionString").value_or("")));

    // The run loop carries every engine callback; Qt's loop drives it.
    RunLoopBridge bridge(platform::RunLoop::Main());
    StartUpServices();

    DebugMenuHandler debugMenu;
    QMainWindow* menuWindow = MakeMenuWindow(debugMenu);
    menuWindow->show();

    // For scripted checks: start up, let one turn of the run loop pass, quit.
    if (HasArgument(argc, argv, "--quit-after-launch")) {
        platform::RunLoop::Main().post([] { QApplication::quit(); });
    }

    int status = application.exec();
    // Saved while the application still runs, so a failure can be shown.
    SavePreferences();
    delete menuWindow;
    return status;
}

}  // namespace app
