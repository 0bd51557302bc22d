// The server's search results ("SITE INDEX", on the scripted FTP server) open
// as an untitled shortcut list document titled with the host and the search
// text, marked edited, one shortcut per found path on the window's server,
// none of them with the password.
#include "app/address_arguments.h"
#include "engine/window/transfer_window.h"
#include "peers/scripted_ftp_server.h"
#include "transfer_window_harness.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_list_document.h"
#include "ui/shortcuts/shortcut_list_documents.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/transfer/send_commands_sheet.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

TEST(ShortcutListSearchTest, SearchResultsOpenAsAnUntitledEditedList)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("finder", "find-pass");
    fs::create_directories(server.root() / "pub");
    // The two result lines differ on purpose: one has three fields, the other two and a space
    // before the path. In both, the path is the text after the last bar, without that space. The
    // 150 and 226 lines frame the results and must not become shortcuts.
    server.setReply("SITE INDEX report",
                    {"150-Searching", "a|b|/pub/report.txt", "c| /pub/old/notes.txt", "226 Done"});
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    InstallShortcutWindows();
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    // The address names a user but no password, so the password sheet has to be answered before
    // the listing can arrive.
    ASSERT_EQ(OpenTransferAddress("ftp://finder@" + host + "/pub/"), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr);
    TransferWindowHarness::AnswerPassword(sheet, "find-pass");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return window->Record()->file_list_valid; }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));

    // The send-commands sheet's search.
    SendCommandsContinuation(window->Record(), kSendSearch, "report");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([] { return !OpenShortcutListDocuments().empty(); }))
        << TransferWindowHarness::Describe(window);
    ShortcutListDocument* document = OpenShortcutListDocuments().front();
    ShortcutListWindowController& list = *document->slwc();
    EXPECT_TRUE(list.isVisible());
    // The [*] is Qt's placeholder for the modified mark, and windowTitle returns it unreplaced.
    // The port is not part of the title.
    EXPECT_EQ(list.windowTitle(), "127.0.0.1:report[*]");
    EXPECT_FALSE(document->fileURL()) << "untitled";
    EXPECT_TRUE(list.isWindowModified());
    ASSERT_EQ(list.count(), 2u);
    struct Found {
        std::string name;
        std::string pathEnd;
    };
    // Rows come sorted by name, so notes.txt is first although the server sent report.txt first.
    const Found expected[] = {{"notes.txt", "pub/old/notes.txt"}, {"report.txt", "pub/report.txt"}};
    for (uint32_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(expected[row].name);
        const ShortcutPtr shortcut = list.itemAtIndex(row);
        EXPECT_EQ(shortcut->GetName(), expected[row].name);
        const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
        EXPECT_EQ(location->GetHost(), "127.0.0.1");
        EXPECT_EQ(location->GetPort(), server.port());
        EXPECT_EQ(location->GetUser(), "finder");
        EXPECT_TRUE(location->GetPath().ends_with(expected[row].pathEnd)) << location->GetPath();
        // The window logged in with a password, yet its shortcuts may carry none; a missing and an
        // empty one both pass.
        EXPECT_FALSE(location->GetPassword().has_value() && !location->GetPassword()->empty());
    }
    // The test closes the document itself, or it would stay in the list of open documents. The
    // reference to its window is invalid from here on.
    delete document;
}

}  // namespace
