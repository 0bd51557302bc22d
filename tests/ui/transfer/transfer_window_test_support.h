// Real transfer windows offscreen, without a server: the application
// object with the window services, the record table and the transfer
// windows' glue, as start-up installs them.
#pragma once

#include "engine/services/window_access_services.h"
#include "engine/window/transfer_window.h"
#include "support/test_home.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_glue_qt.h"
#include "ui/transfer/transfer_window_list.h"
#include "ui/transfer/window_lifecycle.h"
#include "ui/window_services.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace transfer_test {

inline void EnsureTransferWindows()
{
    static int argc = 1;
    static char name[] = "transfer_window_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        application->setQuitOnLastWindowClosed(false);
        // Windows that outlive the tests (the transcript) are let go at exit;
        // with the application gone first they no longer reach into Qt.
        test_support::RunAtEndOfTests([] { delete QCoreApplication::instance(); });
    }
    InstallWindowServices();
    InstallEngineTransferWindowServices();
    AllocateTransferWindows();
    InstallTransferWindows();
}

inline CodedFFname Entry(const std::string& name, int16_t code = DOC_FF_CODE, int64_t size = 0)
{
    CodedFFname entry;
    entry.SetName(name.c_str());
    entry.code = code;
    entry.size = size;
    return entry;
}

// Closes every window and waits until they have gone.
inline void CloseAll()
{
    for (TransferWindowController* window : TransferWindowsInOrder()) {
        if (TransferWindow* tw = window->Record()) {
            CloseTransferWindowChain(tw);
        } else {
            window->CloseWithoutAsking();
        }
    }
    QTest::qWaitFor([] { return TransferWindowsInOrder().empty(); }, 5000);
}

}  // namespace transfer_test
