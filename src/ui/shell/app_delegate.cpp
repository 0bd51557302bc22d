#include "ui/shell/app_delegate.h"

#include "core/exception_logging.h"
#include "core/services_alerts.h"
#include "core/transcript.h"
#include "engine/connect/new_connection_window.h"
#include "engine/files/edit_records.h"
#include "engine/services/recent_folders.h"
#include "engine/window/poll_step.h"
#include "engine/window/refresh_windows.h"
#include "platform/run_loop.h"
#include "prefs/preference_loading.h"
#include "prefs/preferences_table.h"
#include "ui/guarded_connect.h"
#include "ui/shell/crash_reporting.h"
#include "ui/shell/launch_state.h"
#include "ui/shell/open_files.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/transfer/quick_look_glue.h"
#include "ui/transfer/quit_question.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"

#include <QApplication>
#include <QWidget>

namespace {

void Logged(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        LogCurrentException();
    }
}

}  // namespace

std::vector<QWidget*> ApplicationWindows()
{
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        if (!widget->isVisible() && !widget->isMinimized()) continue;
        windows.push_back(widget);
    }
    return windows;
}

LudraAppDelegate& LudraAppDelegate::Shared()
{
    static auto* delegate = new LudraAppDelegate;
    return *delegate;
}

void LudraAppDelegate::ApplicationWillFinishLaunching(QApplication& application)
{
    CrashReportingSetup::setup();
    GuardedConnect(&application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            ApplicationDidBecomeActive();
        } else {
            ApplicationDidResignActive();
        }
    });
    // Closing the last window quits as the Quit command does.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt also says so for a window that closes before any has been shown:
    // only a launched program with nothing left on screen quits.
    GuardedConnect(&application, &QGuiApplication::lastWindowClosed, this, [this] {
        if (mLaunchFinished && ApplicationWindows().empty()) ApplicationShouldTerminate();
    });
    // The transfer windows' Quit, and an upload that asks to quit, take the
    // same path as the Quit command.
    InstallApplicationQuit([this] { ApplicationShouldTerminate(); });
    // The launch ends on the main loop's first turn, after start-up.
    platform::RunLoop::Main().post([this] { Logged([this] { HandleDidFinishLaunching(); }); });
}

void LudraAppDelegate::ResetForTesting()
{
    if (qApp != nullptr) QObject::disconnect(qApp, nullptr, this, nullptr);
    mLaunchFinished = false;
    mTerminateAsked = false;
    mTerminated = false;
    mTerminateStatus = 0;
    mShortcutsOnScreenBeforeClosing.reset();
    mAfterLaunch.clear();
}

void LudraAppDelegate::HandleDidFinishLaunching()
{
    SetApplicationLaunching(false);
    Logged([this] { FinishLaunching(); });
    mLaunchFinished = true;
    std::vector<std::function<void()>> waiting = std::move(mAfterLaunch);
    for (const std::function<void()>& work : waiting) Logged(work);
}

void LudraAppDelegate::WhenLaunchFinished(std::function<void()> work)
{
    if (mLaunchFinished) {
        Logged(work);
        return;
    }
    mAfterLaunch.push_back(std::move(work));
}

void LudraAppDelegate::OpenNewConnectionWindow() { new_connection_window(nullptr, std::nullopt, DomainError(), false); }

void LudraAppDelegate::FinishLaunching()
{
    if (QWidget* front = QApplication::activeWindow()) front->raise();
    const bool mirrorWindowShown = mMirrorWindowVisible && mMirrorWindowVisible();
    if (ShowConnectWindow.Get() && TransferWindowsInOrder().empty() && !mirrorWindowShown) OpenNewConnectionWindow();
    // Without a menu bar of the desktop's own, a launch that opened no
    // window shows the one that carries the program's menus.
    if (mFallbackWindow != nullptr && ApplicationWindows().empty()) mFallbackWindow->show();
}

void LudraAppDelegate::HandleNoVisibleWindowActivationOrReopen()
{
    QWidget* minimised = nullptr;
    for (QWidget* window : ApplicationWindows()) {
        if (!window->isMinimized()) return;
        if (minimised == nullptr) minimised = window;
    }
    if (!ShowConnectWindow.Get()) {
        if (mFallbackWindow != nullptr && minimised == nullptr) mFallbackWindow->show();
        return;
    }
    if (minimised != nullptr) {
        minimised->showNormal();
        minimised->raise();
        return;
    }
    OpenNewConnectionWindow();
}

void LudraAppDelegate::ApplicationShouldHandleReopen()
{
    QWidget* front = QApplication::activeWindow();
    if (front == nullptr) {
        for (QWidget* window : ApplicationWindows()) {
            if (!window->isMinimized()) {
                front = window;
                break;
            }
        }
    }
    if (front != nullptr) {
        front->raise();
        front->activateWindow();
    }
    HandleNoVisibleWindowActivationOrReopen();
}

void LudraAppDelegate::ApplicationDidBecomeActive()
{
    ApplicationIsInBackground = false;
    transfer_windows_application_became_active();
    // The windows' toolbars follow what changed meanwhile: the program that
    // opens web addresses, and preferences such as "PowerUserAsync".
    Logged([] {
        TransferWindowController::RefreshToolbars();
        RefreshAllTransferWindowStates();
    });
    ShortcutWindows().ReloadDefaultShortcutsIfChanged();
    // While launching, the windows of the command line may still be on
    // their way; FinishLaunching decides then.
    if (mLaunchFinished) HandleNoVisibleWindowActivationOrReopen();
}

void LudraAppDelegate::ApplicationDidResignActive() { ApplicationIsInBackground = true; }

void LudraAppDelegate::ApplicationShouldTerminate()
{
    // One question at a time: a second Quit while the windows ask waits
    // for their answer.
    if (mTerminateAsked || mTerminated) return;
    mTerminateAsked = true;
    // With windows still open (the Quit command) what shows now counts;
    // after the last one closed (during a quit signal's closing, too) what
    // was recorded before stays.
    if (!ApplicationWindows().empty()) RecordWindowsOnScreenBeforeClosing();
    platform::RunLoop::Main().post([this] {
        Logged([this] {
            // Unsaved shortcut lists first: a quit never drops them unasked.
            ShortcutWindows().ReviewUnsavedShortcutLists([this](bool reviewed) {
                if (!reviewed) {
                    mTerminateAsked = false;
                    return;
                }
                ::ApplicationShouldTerminate([this](bool quit) {
                    mTerminateAsked = false;
                    if (!quit) return;
                    // The user learns of every edited copy left with changes.
                    Logged([] { end_edit_sessions(true); });
                    ApplicationWillTerminate();
                    QuitAfterConsent();
                });
            });
        });
    });
}

int32_t LudraAppDelegate::ApplicationWillTerminate()
{
    if (mTerminated) return mTerminateStatus;
    mTerminated = true;
    Logged([] { CloseQuickLook(); });
    // A quit by signal or at the end of the session: the transcript says
    // where the copies with unsent changes stay.
    Logged([] { end_edit_sessions(false); });
    Logged([] { TranscriptVisible.Set(IsWindowThingVisible(GetTranscriptWindow())); });
    Logged([this] {
        ShortcutListVisible.Set(
            mShortcutsOnScreenBeforeClosing.value_or(ShortcutWindows().DefaultShortcutsWindowOnScreen()));
    });
    mTerminateStatus = SavePreferences();
    // A failed write is logged and leaves the previous file.
    Logged([] { SaveRecentFolders(); });
    return mTerminateStatus;
}

void LudraAppDelegate::RecordWindowsOnScreenBeforeClosing()
{
    Logged([this] { mShortcutsOnScreenBeforeClosing = ShortcutWindows().DefaultShortcutsWindowOnScreen(); });
}

bool LudraAppDelegate::OpenFiles(const std::vector<std::filesystem::path>& files, const FailureAnswer& beforeReport)
{
    return ::OpenFiles(files, ProgramDocumentActions(), beforeReport);
}
