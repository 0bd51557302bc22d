// Addresses sent as events to the running program, on vsftpd through real
// transfer windows: the sender waits for the download's end and hears its
// result, a failure with its number and text, and the window's closing
// while it downloads as a cancel (-128).
#include "app/apple_event_handlers.h"
#include "app/suspended_event_service.h"
#include "engine/window/transfer_window.h"
#include "peers/vsftpd_server.h"
#include "support/engine/window_login.h"
#include "system/apple_event_descriptor.h"
#include "transfer_window_harness.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_lifecycle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

// Sends get-URL events to the program and checks the reply each one ends with, using a server and
// a transfer window harness built anew for every test. The fixture puts a small and a large file
// in the served folder, then starts the server. A test builds an address, dispatches it and keeps
// an empty optional that the reply callback fills, so a filled optional marks the end of the
// event. The wait for that always comes before the reply is read. Results are checked in the reply
// and in the downloads folder.
class GetURLEventWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallAppleEventHandlers();
        InstallSuspendedAppleEventService();
        root = server.userRoot() / "sub";
        fs::create_directories(root);
        std::ofstream(root / "readme.txt") << "read me\n";
        // 64 MiB is 67,108,864 bytes, so at the 1,000,000 bytes a second set below the transfer
        // needs about 67 seconds.
        e2e::WriteRandomFile(root / "large.bin", 64u << 20, 7);
        // A download that lasts until the test closes its window.
        server.set("local_max_rate", "1000000");
        // A fatal failure here makes GoogleTest skip the test body, so no event goes out without a
        // server.
        ASSERT_TRUE(server.start());
    }

    // Name and password are escaped so that a ":" or "@" in them is not read as a separator. The
    // path is appended as given: it must start with "/" and already be fit for an address.
    std::string Address(const std::string& path) const
    {
        return "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
               test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
               std::to_string(server.port()) + path;
    }

    // Sends the address with the downloads folder as its destination; the
    // reply arrives in `reply` once the program answers.
    void Send(const std::string& address, std::optional<AEDesc>& reply)
    {
        AppleEventMessage event;
        event.eventClass = kInternetEventClass;
        event.eventID = kAEGetURL;
        event.parameters.Put(keyDirectObject, AEDesc(typeUTF8Text, address));
        event.parameters.Put(keyDestination, AEDesc(typeFSRef, harness.downloads.string()));
        // The callback holds a reference to the caller's optional, which therefore has to outlive
        // the answer.
        AppleEventManager::Shared().Dispatch(event, [&reply](const AEDesc& answer) { reply = answer; });
    }

    // A reply that carries no error number reads as 0, the value the success test expects.
    static int32_t ErrorNumber(const AEDesc& reply)
    {
        int32_t number = 0;
        if (const AEDesc* found = reply.Find(keyErrorNumber)) GetDescInteger(*found, number);
        return number;
    }
    static std::string ErrorText(const AEDesc& reply)
    {
        std::string text;
        if (const AEDesc* found = reply.Find(keyErrorString)) GetDescString(*found, text);
        return text;
    }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    fs::path root;
    // Declared after the server, so it is destroyed first, while the server object still exists.
    TransferWindowHarness harness;
};

TEST_F(GetURLEventWindow, TheSenderHearsTheDownloadsEnd)
{
    std::optional<AEDesc> reply;
    Send(Address("/sub/readme.txt"), reply);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return reply.has_value(); }))
        << TransferWindowHarness::Describe(window) << " suspended: " << AppleEventManager::Shared().SuspendedCount()
        << " arrived: " << fs::exists(harness.downloads / "readme.txt");
    EXPECT_EQ(ErrorNumber(*reply), 0) << ErrorText(*reply);
    EXPECT_EQ(e2e::ReadFile(harness.downloads / "readme.txt"), "read me\n");
    EXPECT_EQ(AppleEventManager::Shared().SuspendedCount(), 0u);
}

TEST_F(GetURLEventWindow, AFailedDownloadAnswersWithItsNumberAndText)
{
    std::optional<AEDesc> reply;
    Send(Address("/sub/missing.txt"), reply);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return reply.has_value(); }))
        << TransferWindowHarness::Describe(window);
    // The window's own failure: its number, and its text naming the file.
    const int32_t number = ErrorNumber(*reply);
    // Only the sign is checked, so any negative number passes.
    EXPECT_LT(number, 0);
    const std::string text = ErrorText(*reply);
    EXPECT_NE(text.find("\"missing.txt\""), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(harness.downloads / "missing.txt"));
}

TEST_F(GetURLEventWindow, ClosingTheWindowWhileItDownloadsAnswersCancel)
{
    std::optional<AEDesc> reply;
    Send(Address("/sub/large.bin"), reply);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    const fs::path arriving = harness.downloads / "large.bin";
    // The existence check comes first because file_size throws for a missing file. One byte on
    // disk shows that the transfer has begun.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(arriving) && fs::file_size(arriving) > 0; }))
        << TransferWindowHarness::Describe(window);
    EXPECT_FALSE(reply.has_value()) << "the sender waits while the file arrives";
    e2e::CloseAllTransferWindows();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return reply.has_value(); }));
    EXPECT_EQ(ErrorNumber(*reply), -128) << ErrorText(*reply);
    EXPECT_EQ(AppleEventManager::Shared().SuspendedCount(), 0u);
}

}  // namespace
