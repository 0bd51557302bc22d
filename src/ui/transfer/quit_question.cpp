#include "ui/transfer/quit_question.h"

#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_glue_qt.h"
#include "ui/transfer/transfer_window_list.h"
#include "ui/transfer/window_lifecycle.h"

#include <QApplication>

namespace {

TransferWindowController* FirstBusyWindow()
{
    for (TransferWindowController* window : TransferWindowsInOrder()) {
        if (window->Record() != nullptr && IsTransferWindowBusy(window->Record())) return window;
    }
    return nullptr;
}

}  // namespace

bool QuitRequiresInteraction() { return FirstBusyWindow() != nullptr; }

void ApplicationShouldTerminate(std::function<void(bool quit)> reply)
{
    TransferWindowController* busy = FirstBusyWindow();
    if (busy == nullptr) {
        reply(true);
        return;
    }
    const uint32_t id = busy->WindowID();
    busy->ShowBusyWindowWarning([id, reply = std::move(reply)](bool closeIt) {
        if (!closeIt) {
            reply(false);
            return;
        }
        if (TransferWindow* tw = TransferWindowFromID(id)) CloseTransferWindowChain(tw);
        ApplicationShouldTerminate(reply);
    });
}

namespace {

std::function<void()>& InstalledApplicationQuit()
{
    static std::function<void()> quit;
    return quit;
}

}  // namespace

void InstallApplicationQuit(std::function<void()> quit) { InstalledApplicationQuit() = std::move(quit); }

void RequestApplicationQuit()
{
    if (const std::function<void()>& quit = InstalledApplicationQuit()) {
        quit();
        return;
    }
    ApplicationShouldTerminate([](bool quit) {
        if (quit) QApplication::quit();
    });
}

bool QtTransferWindowGlue::QuitRequiresInteraction() { return ::QuitRequiresInteraction(); }

void QtTransferWindowGlue::TerminateApplication() { RequestApplicationQuit(); }
