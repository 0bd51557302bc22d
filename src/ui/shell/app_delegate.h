// The application's delegate: finishes launching one turn after the main
// loop starts, follows activation, answers a second launch (reopen), opens
// the files handed to the program and drives quitting, which the transfer
// windows agree to first. One object for the run; main thread only.
#pragma once

#include "ui/shell/open_files.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QApplication;
class QWidget;

class LudraAppDelegate : public QObject {
public:
    static LudraAppDelegate& Shared();

    // Before the main loop: crash reporting, then the launch's end is
    // queued for the loop's first turn. Follows the application's
    // activation and its last window from here on.
    void ApplicationWillFinishLaunching(QApplication& application);
    // Clears the launching flag, runs FinishLaunching, then what waited for
    // the launch's end (WhenLaunchFinished).
    void HandleDidFinishLaunching();
    // Brings the program forward; with "ShowConnectWindow" and no transfer
    // window, opens a new connection window.
    void FinishLaunching();
    // With no visible window: un-minimises the first minimised one, else
    // opens a new connection window, both only with "ShowConnectWindow".
    void HandleNoVisibleWindowActivationOrReopen();
    // A second launch without arguments: the front window comes forward,
    // then as above.
    void ApplicationShouldHandleReopen();
    void ApplicationDidBecomeActive();
    void ApplicationDidResignActive();

    // Queues the transfer windows' decision on a later turn; on their
    // consent the terminate steps run and the main loop ends.
    void ApplicationShouldTerminate();
    // Closes the preview panel, records whether the transcript and the
    // default shortcuts window are on screen, saves the preferences and the
    // recent folders. Runs once; 0, or the preferences' failed save.
    int32_t ApplicationWillTerminate();
    // A quit that closes every window before the terminate steps (a quit
    // signal) records first which windows were on screen, for the next
    // launch to show them again; the terminate steps use the record.
    void RecordWindowsOnScreenBeforeClosing();

    // ::OpenFiles with the running program's actions (open_files.h).
    bool OpenFiles(const std::vector<std::filesystem::path>& files, const FailureAnswer& beforeReport = {});

    // Work to run once the launch has finished (events held back during the
    // launch); runs at once when it already has.
    void WhenLaunchFinished(std::function<void()> work);

    // The window to show when launching opened none (the program's menus
    // live in it); none by default.
    void SetFallbackWindow(QWidget* window) { mFallbackWindow = window; }
    // Asked at the end of launching: while the mirror window is on screen
    // no New Connection window opens. The query makes the mirror window.
    void SetMirrorWindowVisibleQuery(std::function<bool()> query) { mMirrorWindowVisible = std::move(query); }

    // Tests only: the delegate as at program start (not launched, no quit
    // asked or run), following none of the application's signals.
    void ResetForTesting();

private:
    LudraAppDelegate() = default;
    void OpenNewConnectionWindow();

    bool mLaunchFinished = false;
    bool mTerminateAsked = false;
    bool mTerminated = false;
    int32_t mTerminateStatus = 0;
    std::optional<bool> mShortcutsOnScreenBeforeClosing;
    std::vector<std::function<void()>> mAfterLaunch;
    QWidget* mFallbackWindow = nullptr;
    std::function<bool()> mMirrorWindowVisible;
};

// The application's top-level windows that a person can see or restore:
// plain windows and dialogs, in the order Qt lists them.
std::vector<QWidget*> ApplicationWindows();
