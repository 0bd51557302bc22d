#include "app/application.h"

#include "app/address_arguments.h"
#include "app/apple_event_handlers.h"
#include "app/apple_event_manager.h"
#include "app/event_port.h"
#include "app/launch_forwarding.h"
#include "app/modal_window_watch.h"
#include "app/engine_start.h"
#include "app/ftps_handler.h"
#include "app/quit_signals.h"
#include "app/run_loop_bridge.h"
#include "app/ssh_prompt_helper.h"
#include "app/start_up_failure.h"
#include "app/start_up_values.h"
#include "app/suspended_event_service.h"
#include "app/system_version.h"
#include "core/error_alerts.h"
#include "core/dates1904.h"
#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/logging.h"
#include "engine/connect/ssh_prompts.h"
#include "engine/services/desktop_file_types.h"
#include "engine/services/recent_folders.h"
#include "engine/services/window_access_services.h"
#include "engine/files/window_transfer_data.h"
#include "engine/window/transfer_window.h"
#include "platform/bundle.h"
#include "platform/system_log.h"
#include "platform/run_loop.h"
#include "prefs/preference_loading.h"
#include "prefs/preference_settings.h"
#include "prefs/preferences_table.h"
#include "prefs/proxy_password_keychain.h"
#include "shortcuts/shortcut_library_services.h"
#include "system/apple_event_descriptor.h"
#include "system/local_files.h"
#include "system/number_text.h"
#include "transport/child_exit.h"
#include "ui/application_state.h"
#include "ui/connect/connect_sheets.h"
#include "ui/connect/connect_window_controller.h"
#include "ui/debug_menu.h"
#include "ui/guarded_connect.h"
#include "ui/info/info_windows.h"
#include "ui/mirror/mirror_windows.h"
#include "ui/resume/resume_download_window.h"
#include "ui/transfer/editor_picker_glue.h"
#include "ui/shell/app_delegate.h"
#include "ui/shell/application_actions.h"
#include "ui/shell/launch_state.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_pasteboard_writers.h"
#include "ui/shortcuts/recent_connections_menu_controller.h"
#include "ui/transfer/quit_question.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"
#include "ui/transfer/transfer_window_glue_qt.h"
#include "ui/window_ref.h"
#include "ui/window_services.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale>
#include <memory>
#include <string>
#include <vector>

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

std::string DisplayName()
{
    return platform::Bundle::Main().infoString("CFBundleDisplayName").value_or("Ludra");
}

// Set while the application object is being made: a fatal message of Qt's
// then means that no window system could be reached.
bool gOpeningDisplay = false;

// Qt's messages go to standard error as Qt itself writes them. Qt ends the
// process after a fatal one; when no display could be opened, a person is
// told so plainly first, and the program ends with a failure status rather
// than an abort. Either way the text is in the log before the end.
void WriteQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    if (type != QtFatalMsg) return;
    if (gOpeningDisplay) {
        std::fputs("Ludra cannot start because no display can be opened. Start it from a desktop session, or set "
                   "DISPLAY or WAYLAND_DISPLAY to a display that you can use.\n",
                   stderr);
        Utilities::Logging::shared().flushStandardError();
        std::_Exit(1);
    }
    Utilities::Logging::shared().flushStandardError();
}

// The icon among the resources, for a program that is not installed.
QString ResourceIconPath()
{
    return QString::fromStdString((platform::Bundle::Main().resourceFolder() / "images" / "ludra.png").string());
}

const char* QuitSignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    }
    return "a signal";
}

// The window that carries the application's menus: Linux desktops have no
// menu bar of their own for a program without windows.
QMainWindow* MakeMenuWindow(DebugMenuHandler& debugMenu)
{
    auto* window = new QMainWindow;
    window->setObjectName("applicationMenuWindow");
    window->setAccessibleName(QString::fromStdString(DisplayName()));
    window->setWindowTitle(QString::fromStdString(DisplayName()));
    BuildApplicationMenus(*window->menuBar());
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

// The start-up values the launch line and the windows read.
void ReadStartUpValues()
{
    StartUpValues& values = MutableStartUpValues();
    values.SetLongApplicationName(platform::Bundle::Main().infoString("com.ludralabs.Ludra.LongAppName").value_or(""));
    SetApplicationLaunching(true);
    values.launchTime = CurrentMacSeconds();
    values.systemVersion = RunningSystemVersion();
    values.packedSystemVersion = PackSystemVersion(values.systemVersion);
}

// The start-up steps after the error handler, in order. The services that
// the lower libraries reach (core/service_slot.h) are installed here, once:
// the windows' first, then the settings the preferences answer.
void StartUpServices()
{
    // Numbers in texts for servers and logs use '.' and ',' whatever the locale.
    std::locale::global(macOSNumpunctLocale());
    StartUpValues& values = MutableStartUpValues();
    values.systemVersionText = SystemVersionText(values.systemVersion);
    values.systemBuildText = RunningSystemBuildText();
    InstallWindowServices();
    InstallEngineTransferWindowServices();
    InstallWindowTransferData();
    InstallShortcutLibraryServices();
    InstallPreferenceSettings();
    // The proxy password lives in the keyring; a clear copy an earlier run
    // left in the preferences file moves there before anything reads it.
    InstallProxyPasswordKeychainFromKeyring();
    LoadPreferences();
    // The transfer windows' records read the preferences as they are built;
    // the stored resume records are read with them.
    StartEngine();
    InstallShortcutWindows();
    InstallConnectWindows();
    InstallRecentConnectionsMenus();
    ShortcutWindows().PreloadDefaultShortcutsWindow();
    LoadRecentFolders();
    InstallTransferWindows();
    // Drags of shortcuts and remote items carry file promises.
    InstallShortcutPromiseWriters();
    InstallApplicationMenus();
    InstallResumeDownloadWindow();
    InstallInfoWindows();
    InstallMirrorWindow();
    // Editing in place: the types' editors and the picker that asks for one.
    InstallDesktopFileTypeServices();
    InstallEditorPickerGlue();
    if (ShortcutListVisible.Get()) ShortcutWindows().ShowDefaultShortcutsWindow();
    WriteLaunchLines(values);
    try {
        TakeFTPSAddressesOnce();
    } catch (...) {
        // The desktop's handlers are a convenience: start-up goes on.
        LogCurrentException();
    }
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

namespace {

// The events the first launch sends itself: a get-URL event for each
// address, or the droplet's event.
std::vector<AppleEventMessage> OwnLaunchEvents(int argc, char** argv)
{
    if (std::optional<AppleEventMessage> droplet = DropletLaunchEvent(argc, argv)) return {std::move(*droplet)};
    std::vector<AppleEventMessage> events;
    for (AppleEventMessage& event : ForwardedLaunchEvents(argc, argv)) {
        if (event.eventClass == kInternetEventClass) events.push_back(std::move(event));
    }
    return events;
}

// The address a get-URL event carries; empty for other events.
std::string EventAddress(const AppleEventMessage& event)
{
    std::string address;
    if (event.eventClass != kInternetEventClass) return address;
    try {
        if (const AEDesc* direct = event.parameters.Find(keyDirectObject)) GetDescString(*direct, address);
    } catch (...) {
        LogCurrentException();
        address.clear();
    }
    return address;
}

// Nobody reads standard error on a desktop: what the launch could not do
// shows in the window the launch leaves on screen (the New Connection
// sheet, or the front window), once launching has put it there.
void ShowOnceLaunched(const AddressProblem& problem)
{
    LudraAppDelegate::Shared().WhenLaunchFinished([problem] {
        QWidget* window = nullptr;
        if (const std::vector<TransferWindowController*> windows = TransferWindowsInOrder(); !windows.empty()) {
            window = windows.front();
            if (QWidget* sheet = ConnectSheetOf(window)) window = sheet;
        }
        ErrorAlertSheet(ToWindowRef(window), problem.message, problem.explanation, std::nullopt, nullptr);
    });
}

// Start-up from the long application name on, then the main loop.
int RunStartedApplication(QApplication& application, int argc, char** argv, EventPortClaim eventPort)
{
    ReadStartUpValues();
    // The delegate follows the activation (ApplicationWillFinishLaunching).
    FollowApplicationState();
    application.setApplicationName("ludra");
    application.setApplicationDisplayName(QString::fromStdString(DisplayName()));
    // Every window shows the program's icon: the installed theme's, else the
    // copy among the resources.
    application.setWindowIcon(QIcon::fromTheme("ludra", QIcon(ResourceIconPath())));
    application.setOrganizationDomain("ludralabs.com");
    application.setApplicationVersion(QString::fromStdString(
        platform::Bundle::Main().infoString("CFBundleShortVersionString").value_or("")));

    // The run loop carries every engine callback; Qt's loop drives it.
    RunLoopBridge bridge(platform::RunLoop::Main());
    LudraAppDelegate& delegate = LudraAppDelegate::Shared();
    // A logout, Ctrl+C or a closed terminal quits as the Quit command does.
    QuitSignalWatch quitSignals(platform::RunLoop::Main(), [&delegate](int signal) {
        platform::SystemLog(platform::kLogSubsystem, "default", platform::LogLevel::Default,
                            std::string("Quitting on ") + QuitSignalName(signal));
        // The Quit command's path: each busy window asks, and the program
        // ends once every window has agreed.
        delegate.ApplicationShouldTerminate();
    });
    // ssh's questions reach the engine from the askpass helper through this
    // port, for as long as the main loop runs.
    SSHPromptHelper promptHelper;
    promptHelper.RegisterSSHPromptHandler(handle_ssh_prompt);
    StartUpServices();
    // The events of this user's later launches, from here to the end.
    InstallAppleEventHandlers();
    InstallSuspendedAppleEventService();
    // A launch that handed something over is answered before any alert or
    // sheet waits for the user.
    ModalWindowWatch modalWindows;
    if (eventPort.role == EventPortClaim::Role::First) AppleEventManager::Shared().Listen(std::move(eventPort.fd));
    // Events held back while launching are run again once it has ended.
    delegate.WhenLaunchFinished([] { AppleEventManager::Shared().ResumePostponedAppleEvents(true); });
    // The exits of our own children (each reaped by its own watch) reach
    // the engine, which fails a connection whose ssh has ended.
    InstallChildDiedSignalHandler();

    DebugMenuHandler debugMenu;
    std::unique_ptr<QMainWindow> menuWindow(MakeMenuWindow(debugMenu));
    delegate.SetFallbackWindow(menuWindow.get());
    delegate.SetMirrorWindowVisibleQuery(IsMirrorWindowVisible);
    delegate.ApplicationWillFinishLaunching(application);
    // The launch's own addresses and droplet are handled as a later
    // launch's would be: through their event handlers.
    for (const AppleEventMessage& event : OwnLaunchEvents(argc, argv)) {
        AppleEventManager::Shared().Dispatch(event, [address = EventAddress(event)](const AEDesc& reply) {
            std::string text;
            // The address may hold a password: the error says what failed.
            // The user who cancelled knows it.
            const int32_t result = ReplyError(reply, text);
            if (result == 0 || IsUserCancel(result)) return;
            std::fprintf(stderr, "Ludra cannot do what the command line asks: %s (error %d)\n",
                         text.empty() ? "no reason given" : text.c_str(), int(result));
            // A failed connection or transfer is shown by its window; an
            // address that is none has no window of its own.
            if (result == errAEEventNotHandled)
                if (const std::optional<AddressProblem> problem = FindAddressProblem(address))
                    ShowOnceLaunched(*problem);
        });
    }
    if (!DropletLaunchEvent(argc, argv)) {
        // Each partial download file among the arguments resumes its
        // download; the first that cannot stops the others, as opening them
        // would.
        const std::vector<std::string> partials = PartialDownloadArguments(argc, argv);
        for (size_t at = 0; at < partials.size(); ++at) {
            if (const int32_t status = ResumePartialDownload(partials[at]); status != 0) {
                std::fprintf(stderr, "Ludra cannot resume the download of \"%s\" (error %d).\n",
                             partials[at].c_str(), int(status));
                break;
            }
        }
        // The documents among the arguments open as the file manager opens
        // them.
        const std::vector<std::filesystem::path> documents = DocumentArguments(argc, argv);
        if (!documents.empty()) delegate.OpenFiles(documents);
    }

    // For scripted checks: start up, let one turn of the run loop pass, quit.
    if (HasArgument(argc, argv, "--quit-after-launch")) {
        platform::RunLoop::Main().post([] { QApplication::quit(); });
    }

    int status = application.exec();
    if (eventPort.role == EventPortClaim::Role::First) {
        AppleEventManager::Shared().Stop();
        RemoveEventSocket(EventSocketPath());
    }
    // The Quit command has run these steps already; a signal or the end of
    // the session comes here first. A quit that lost the preferences is no
    // success.
    if (delegate.ApplicationWillTerminate() != 0 && status == 0) status = 1;
    // The windows' connections end with the program, and so do their ssh
    // children, also one that has not reached its server yet.
    transport::EndWatchedChildren();
    delegate.SetFallbackWindow(nullptr);
    return status;
}

}  // namespace

int RunApplication(int argc, char** argv)
{
    if (HasArgument(argc, argv, "--version")) {
        std::printf("%s\n", VersionText());
        return 0;
    }
    // One program per user: a later launch hands its arguments to the one
    // that runs and ends with its answer.
    EventPortClaim eventPort = ClaimEventPortOfThisUser();
    if (eventPort.role == EventPortClaim::Role::Later)
        return ForwardLaunchEvents(ForwardedLaunchEvents(argc, argv), std::move(eventPort.fd), EventSocketPath());

    // Before any thread exists, so that every thread inherits the block.
    BlockQuitSignals();
    StartUp();
    ScopedErrorHandler mainErrorHandler{ErrorHandler(MainErrorHandlerCallback)};

    qInstallMessageHandler(WriteQtMessage);
    gOpeningDisplay = true;
    QApplication application(argc, argv);
    gOpeningDisplay = false;
    try {
        return RunStartedApplication(application, argc, argv, std::move(eventPort));
    } catch (...) {
        return StartUpFailed();
    }
}

}  // namespace app
