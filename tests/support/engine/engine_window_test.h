// A test fixture with the engine's recording stand-ins installed and one
// open window, connected to a scripted protocol engine when asked; the log
// of calls starts empty.
#pragma once

#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

#include <string>

namespace test_support {

class EngineWindowTest : public ::testing::Test {
protected:
    explicit EngineWindowTest(bool connected = true) : mConnected(connected) {}
    void SetUp() override
    {
        // A get asks where its files go unless a test sets a download folder.
        UseDownloadFolder.Set(false);
        fakes = InstallEngineFakes();
        tw = OpenTestWindow();
        ASSERT_NE(tw, nullptr);
        if (mConnected) protocol = ConnectTestWindow(tw);
        RunPendingWork();
        EngineCalls().clear();
    }
    void TearDown() override
    {
        CloseTestWindow(tw);
        RunPendingWork();
        UninstallEngineFakes();
    }
    static bool Called(const std::string& prefix) { return !EngineCallsStartingWith(prefix).empty(); }

    EngineFakes fakes;
    TransferWindow* tw = nullptr;
    ScriptedProtocol* protocol = nullptr;

private:
    bool mConnected;
};

}  // namespace test_support
