// Real transfer windows on a real engine for the end-to-end tests: the
// application object, the engine's own services and clock, the Qt window
// glue installed as start-up installs it, Qt's loop driving the run loop;
// helpers to wait for a window, a sheet or a state, to answer sheets as a
// person would, to read the table's rows and to save screenshots.
#pragma once

#include "app/run_loop_bridge.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QDialog;
class QMessageBox;
class QWidget;
class TransferWindowController;
struct TransferWindow;

namespace e2e {

class TransferWindowHarness {
public:
    TransferWindowHarness();
    ~TransferWindowHarness();

    // Waits until the condition holds (processing events meanwhile); false
    // when it did not within the limit.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The front transfer window, once there is one.
    static TransferWindowController* WaitForWindow(size_t count = 1);
    // The sheet with this object name on the window, once it is up.
    static QDialog* WaitForSheet(QWidget* window, const char* objectName);
    // An alert shown on the window, once one is up; null when none came.
    static QMessageBox* WaitForAlert(QWidget* window);
    // The window is at rest: idle, not polling, nothing queued.
    static bool WaitForIdle(TransferWindow* tw);
    // Types into the sheet's field and presses its button.
    static void AnswerPassword(QDialog* sheet, const std::string& password);
    static void PressButton(QDialog* sheet, const char* buttonName);
    // Chooses the folder in the folder sheet.
    static void ChooseFolder(QDialog* sheet, const std::filesystem::path& folder);
    // The Name column of the table's rows, in row order.
    static QStringList RowNames(TransferWindowController* window);
    static void SelectNames(TransferWindowController* window, const QStringList& names);
    // The window's state and the texts of its dialogs, for failure messages.
    static std::string Describe(TransferWindowController* window);
    // build/screenshots/NAME.png of the window (and the sheet over it).
    static void SaveScreenshot(QWidget* window, const std::string& name);

    // The folder downloads go to, fresh for each test.
    std::filesystem::path downloads;

private:
    std::unique_ptr<app::RunLoopBridge> mBridge;
};

// The bytes of a file; empty when unreadable.
std::string ReadFile(const std::filesystem::path& file);
std::string Sha256(const std::string& bytes);
// How often `what` occurs in `text` (a server log, a transcript).
int CountOccurrences(const std::string& text, const std::string& what);
// A file of `size` pseudo-random bytes.
void WriteRandomFile(const std::filesystem::path& file, size_t size, unsigned seed);
// Closes every transfer window without asking.
void CloseAllTransferWindows();
// The text of the transcript window, as the user reads it.
std::string TranscriptText();

}  // namespace e2e
