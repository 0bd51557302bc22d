// New Connection as a newcomer uses it, on real servers: the empty sheet,
// host, user, password and type typed in, OK, and the folder listed as the
// server holds it, on vsftpd (plain, explicit TLS, implicit TLS on 990
// through a relay) and on sshd. A refused user name and a wrong password
// bring the sheet back at the field to mend; a password stored from the
// sheet into the keyring logs the next window in without asking; after a
// connection the recent-connections pop-up fills every field from it.
#include "app/address_arguments.h"
#include "app/ssh_prompt_helper.h"
#include "ssh_prompt_receiver.h"
#include "engine/connect/new_connection_window.h"
#include "engine/connect/sftp_engines.h"
#include "engine/connect/ssh_prompts.h"
#include "engine/window/transfer_window.h"
#include "peers/scripted_ftp_server.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/bundle.h"
#include "prefs/preferences_table.h"
#include "protocol/port_relay.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "system/keyring_session.h"
#include "transfer_window_harness.h"
#include "transport/child_exit.h"
#include "ui/collapsing_view.h"
#include "ui/connect_keychain.h"
#include "ui/connect/connect_sheets.h"
#include "ui/connect/connect_window_controller.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;
using test_support::RunCommand;

namespace {

// Registering happens while statics are initialized, before any case runs, and googletest owns the
// environment from then on. The cases share this one keyring session, so an item one case stores
// stays for the next unless it is cleared.
const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

// What Fill enters into a connect sheet. A case names only the fields it cares about; the defaults
// leave the host on the loopback address and the port and folder untouched.
struct Login {
    std::string host = "127.0.0.1";
    std::string user;
    std::string password;
    // Matched against the pop-up's item data, not its row. The cases use 1 for FTP, 2 for sshd and
    // 3 for both kinds of TLS.
    int type = 1;  // the connection type's tag
    // Zero means no port is typed, so the sheet keeps the one it has.
    uint16_t port = 0;
    std::string folder;
    bool addToKeychain = false;
};

class ConnectWindowE2ETest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the body of the case, but TearDown still runs, so TearDown has to
    // cope with a receiver that was not started.
    void SetUp() override
    {
        InstallConnectWindows();
        receiver = e2e::StartSSHPromptReceiver();
        ASSERT_TRUE(receiver);
        // With this on, an unknown host key raises a question, which PressOKAndWaitForListing
        // answers.
        AskAboutUnknownHosts.Set(true);
        const fs::path knownHosts = test_support::TestHome() / "known_hosts_connect_test";
        // Opening for writing empties the file, so no host key accepted in an earlier case counts
        // in this one.
        std::ofstream(knownHosts).close();
        // These keep the ssh runs apart from the machine they run on: no configuration file is
        // read, known hosts come only from the emptied file, and with public keys off a login
        // cannot succeed through a key of the user's. They apply to engines made later, so they
        // are set before a window opens.
        SetSSHOptionsForNewEngines({"-F", "none", "-o", "UserKnownHostsFile=" + knownHosts.string(), "-o",
                                    "GlobalKnownHostsFile=/dev/null", "-o", "PubkeyAuthentication=no", "-o",
                                    "ConnectTimeout=10"});
    }
    // Windows go first, while the child-exit handler, the ssh options and the prompt receiver they
    // may still use are in place; the receiver goes last.
    void TearDown() override
    {
        e2e::CloseAllTransferWindows();
        // The condition never holds, so this waits out the full 100 ms before the rest is taken
        // down.
        TransferWindowHarness::WaitFor([] { return false; }, std::chrono::milliseconds(100));
        transport::SetChildExitHandler({});
        SetSSHOptionsForNewEngines({});
        receiver.reset();
    }

    // New Connection: a new window with its connect sheet up.
    ConnectWindowController* OpenNewConnection(TransferWindowController** window)
    {
        // Counted before the new window opens, so the wait can ask for one more. With a first
        // window still up, before is 1 and the wait is for 2.
        const size_t before = TransferWindowsOpen();
        new_connection_window(nullptr, std::nullopt, DomainError(), false);
        *window = TransferWindowHarness::WaitForWindow(before + 1);
        // Null comes back both when no window appears and when its sheet does not, so callers
        // check the result before they touch the sheet.
        if (*window == nullptr) return nullptr;
        return qobject_cast<ConnectWindowController*>(TransferWindowHarness::WaitForSheet(*window, "connectWindowSheet"));
    }
    // Qt's list of top-level widgets includes hidden ones, so a window that is closed but not yet
    // deleted must be left out of the count.
    static size_t TransferWindowsOpen()
    {
        size_t count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TransferWindowController*>(widget) != nullptr && widget->isVisible()) ++count;
        return count;
    }
    // Replaces a field's text as a user would. A missing field fails the case but returns only
    // from this helper, since ASSERT leaves just the function it stands in.
    static void Type(QWidget* sheet, const char* field, const std::string& text)
    {
        auto* line = sheet->findChild<QLineEdit*>(field);
        ASSERT_NE(line, nullptr) << field;
        line->setFocus();
        // The typed keys replace the selection. With an empty text no key is sent, so the old
        // content stays.
        line->selectAll();
        QTest::keyClicks(line, QString::fromStdString(text));
        // QLineEdit sends this by itself only on Return or when it loses focus. Sending it here
        // makes the sheet act on the finished field at once, before the next line of the case.
        emit line->editingFinished();
    }
    // The extras area has reached the height it is going to.
    static bool ExtrasSettled(ConnectWindowController* sheet)
    {
        auto* extras = sheet->findChild<CollapsingView*>("extrasView");
        return TransferWindowHarness::WaitFor([extras] { return extras->height() == extras->targetHeight(); });
    }
    // Enters a whole login. The password is typed before the port, so a keyring lookup set off by
    // the port field meets a password already typed, which the sheet keeps.
    static void Fill(ConnectWindowController* sheet, const Login& login)
    {
        auto* type = sheet->findChild<QComboBox*>("connectUsingPopUpButton");
        // findData turns the tag into a row, so the order of the pop-up's items does not matter.
        type->setCurrentIndex(type->findData(login.type));
        // Setting the index in code does not send activated, which Qt keeps for a choice made by
        // the user, so it is sent by hand.
        emit type->activated(type->currentIndex());
        Type(sheet, "hostnameTextField", login.host);
        Type(sheet, "usernameTextField", login.user);
        Type(sheet, "passwordTextField", login.password);
        // Either value needs the extras area open. Typing waits until the area has its final
        // height; if it never gets there, the ASSERT returns with the port, folder and checkbox
        // left as they were.
        if (login.port != 0 || !login.folder.empty()) {
            sheet->setShowExtras(true);
            ASSERT_TRUE(ExtrasSettled(sheet));
        }
        if (login.port != 0) Type(sheet, "portTextField", std::to_string(login.port));
        if (!login.folder.empty()) Type(sheet, "folderTextField", login.folder);
        // Set in both directions, so a tick the sheet came up with does not stay when the login
        // asks for none.
        sheet->findChild<QCheckBox*>("addToKeychainCheckbox")->setChecked(login.addToKeychain);
    }
    // Presses OK and waits for the listing to hold the name, answering the
    // certificate and host-key questions on the way; the time from OK to
    // the listing goes to the test's output as a figure.
    static bool PressOKAndWaitForListing(TransferWindowController* window, ConnectWindowController* sheet,
                                         const QString& name, const std::string& figure)
    {
        const auto start = std::chrono::steady_clock::now();
        sheet->findChild<QPushButton*>("okButton")->click();
        // Each pass first answers a question that is up, then looks at the rows, so several
        // questions in a row are handled. Any other sheet, such as one asking for a password, is
        // left alone; a listing that depends on it then never comes and the result is false.
        const bool listed = TransferWindowHarness::WaitFor([&] {
            if (QDialog* open = OpenSheetOf(window); open != nullptr && open->isVisible()) {
                if (open->objectName() == "certificateSheet") TransferWindowHarness::PressButton(open, "continueButton");
                else if (open->objectName() == "confirmSheet") TransferWindowHarness::PressButton(open, "firstButton");
            }
            return TransferWindowHarness::RowNames(window).contains(name);
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Printed after a failure too, where the figure is the time spent waiting and not a time
        // to the listing.
        std::printf("figure: %s: %.3f s from OK to the listing\n", figure.c_str(), seconds);
        return listed;
    }

    // Held for the whole case, from SetUp to the end of TearDown, so that ssh prompts find it
    // while windows are open.
    std::unique_ptr<SSHPromptHelper> receiver;
};

TEST_F(ConnectWindowE2ETest, VsftpdPlainListsTheFolderAndTheKeyringLogsTheNextWindowIn)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true});
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "plain.txt") << "plain\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    const std::string attributes = "server 127.0.0.1 account " + server.account().name;
    // Removes what an earlier run may have left, so the search further down can only find the item
    // this case stores. Finding nothing to clear is fine, so the result is not looked at.
    RunCommand("secret-tool clear " + attributes + " 2>&1");

    TransferWindowController* window = nullptr;
    ConnectWindowController* sheet = OpenNewConnection(&window);
    ASSERT_NE(sheet, nullptr);
    // A newcomer can start typing at once: the empty sheet has its focus in the host field.
    EXPECT_EQ(sheet->focusWidget(), sheet->findChild<QLineEdit*>("hostnameTextField"));
    TransferWindowHarness::SaveScreenshot(window, "connect_sheet_empty");
    // Host and type are left at their defaults, so this is plain FTP. The folder is relative to
    // the folder the login lands in.
    Fill(sheet, {.user = server.account().name, .password = server.account().password, .port = server.port(),
                 .folder = "sub/", .addToKeychain = true});
    TransferWindowHarness::SaveScreenshot(window, "connect_sheet_extras");
    ASSERT_TRUE(PressOKAndWaitForListing(window, sheet, "plain.txt", "vsftpd plain"))
        << TransferWindowHarness::Describe(window);
    TransferWindowHarness::WaitForIdle(window->Record());
    TransferWindowHarness::SaveScreenshot(window, "connect_vsftpd_plain_listing");

    // The search names only server and account, so the port and protocol checked below come from
    // the stored item and not from the query.
    const std::string stored = RunCommand("secret-tool search --all " + attributes + " 2>&1").output;
    EXPECT_NE(stored.find("attribute.server = 127.0.0.1"), std::string::npos) << stored;
    EXPECT_NE(stored.find("attribute.account = " + server.account().name), std::string::npos) << stored;
    EXPECT_NE(stored.find("attribute.port = " + std::to_string(server.port())), std::string::npos) << stored;
    // The protocol is four characters long and its trailing space is part of the value; searching
    // with the space keeps a value such as ftps from matching.
    EXPECT_NE(stored.find("attribute.protocol = ftp "), std::string::npos) << stored;

    // The next window on the server takes the password from the keyring:
    // the sheet fills it, and no password sheet comes up.
    TransferWindowController* second = nullptr;
    sheet = OpenNewConnection(&second);
    ASSERT_NE(sheet, nullptr);
    // The recent-connections pop-up lists the connection; choosing it
    // fills every field.
    auto* recent = sheet->findChild<QPushButton*>("recentConnectionsPopUpButton")->menu();
    // The menu is not really popped up here, so the signal that it is about to show is sent by
    // hand before its entry is looked for.
    emit recent->aboutToShow();
    QAction* entry = recent->findChild<QAction*>("recentConnectionItem");
    ASSERT_NE(entry, nullptr) << "the connection is listed";
    entry->trigger();
    EXPECT_EQ(sheet->findChild<QLineEdit*>("hostnameTextField")->text(), "127.0.0.1");
    EXPECT_EQ(sheet->findChild<QLineEdit*>("usernameTextField")->text().toStdString(), server.account().name);
    EXPECT_EQ(sheet->findChild<QLineEdit*>("portTextField")->text().toStdString(), std::to_string(server.port()));
    EXPECT_EQ(sheet->findChild<QLineEdit*>("passwordTextField")->text().toStdString(), server.account().password)
        << "filled from the keyring";
    // Clearing takes away the password the sheet has just filled in, so OK is pressed with an
    // empty field and the login has to get it from the keyring. A password sheet would go
    // unanswered and fail the wait.
    sheet->findChild<QLineEdit*>("passwordTextField")->clear();
    ASSERT_TRUE(PressOKAndWaitForListing(second, sheet, "plain.txt", "vsftpd plain, password from the keyring"))
        << TransferWindowHarness::Describe(second);
    // Later cases also log in on the loopback host, so the item must not stay behind.
    RunCommand("secret-tool clear " + attributes + " 2>&1");
}

// An address handed to the program while New Connection waits: the fresh
// window takes it, its empty sheet goes, and the window takes keys.
TEST_F(ConnectWindowE2ETest, AnAddressHandedToANewConnectionWindowEndsItsSheet)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true});
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "one.txt") << "1\n";
    std::ofstream(server.userRoot() / "sub" / "two.txt") << "2\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    TransferWindowController* window = nullptr;
    // Only the sheet's presence is checked; its pointer is not kept, since the sheet is expected
    // to go away.
    ASSERT_NE(OpenNewConnection(&window), nullptr);

    // Name and password are escaped, as a colon, slash or at sign in either would otherwise split
    // the address in the wrong place.
    ASSERT_EQ(OpenTransferAddress("ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
                                  test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
                                  std::to_string(server.port()) + "/sub/"),
              0);
    // The row count alone could be met by a list still being built, so the list must also be
    // marked valid.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return window->Record()->file_list_valid && TransferWindowHarness::RowNames(window).size() == 2;
    })) << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    // Still one window: the address went to the waiting one and opened no second.
    EXPECT_EQ(TransferWindowsOpen(), 1u);
    EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return ConnectSheetOf(window) == nullptr; }))
        << TransferWindowHarness::Describe(window);
    // Dialogs may live on hidden as children of the window, so what counts is that none of them is
    // visible.
    for (QDialog* dialog : window->findChildren<QDialog*>()) EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();

    // Down on the list selects its first row.
    QTableView& table = window->Table();
    // Keyboard focus takes effect only in the active window, so the window is activated before the
    // table gets the focus.
    window->activateWindow();
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return table.selectionModel()->selectedRows().size() == 1; }));
}

// Both kinds of TLS use the same connection type; the port decides between them. The two servers
// hold differently named files, so a listing from the wrong one would not pass.
TEST_F(ConnectWindowE2ETest, VsftpdExplicitAndImplicitTLSListTheFolder)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true,
                                     .security = test_peers::FtpSecurity::explicitTls});
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "secure.txt") << "tls\n";
    // HIGH is OpenSSL's name for its group of strong ciphers. It is set before start, so the
    // server comes up with it.
    server.set("ssl_ciphers", "HIGH");
    ASSERT_TRUE(server.start());
    test_peers::VsftpdServer implicit({.anonymous = false, .localUser = true,
                                       .security = test_peers::FtpSecurity::implicitTls});
    fs::create_directories(implicit.userRoot() / "sub");
    std::ofstream(implicit.userRoot() / "sub" / "implicit.txt") << "tls on 990\n";
    implicit.set("ssl_ciphers", "HIGH");
    ASSERT_TRUE(implicit.start());
    // The server listens on a port of its own and the relay passes port 990 on to it. Ports below
    // 1024 are normally privileged on Linux and another program may hold this one, hence the check
    // that follows. Declared after the server, the relay is destroyed before it.
    ftp_test::PortRelay relay(990, implicit.port());
    ASSERT_TRUE(relay.listening()) << "port 990 stayed taken";
    TransferWindowHarness harness;

    TransferWindowController* window = nullptr;
    ConnectWindowController* sheet = OpenNewConnection(&window);
    ASSERT_NE(sheet, nullptr);
    Fill(sheet, {.user = server.account().name, .password = server.account().password, .type = 3,
                 .port = server.port(), .folder = "sub/"});
    ASSERT_TRUE(PressOKAndWaitForListing(window, sheet, "secure.txt", "vsftpd explicit TLS"))
        << TransferWindowHarness::Describe(window);
    TransferWindowHarness::WaitForIdle(window->Record());
    TransferWindowHarness::SaveScreenshot(window, "connect_vsftpd_explicit_tls_listing");

    TransferWindowController* second = nullptr;
    sheet = OpenNewConnection(&second);
    ASSERT_NE(sheet, nullptr);
    // Again type 3, but with port 990, the standard port for implicit TLS, in place of the
    // server's own.
    Fill(sheet, {.user = implicit.account().name, .password = implicit.account().password, .type = 3, .port = 990,
                 .folder = "sub/"});
    ASSERT_TRUE(PressOKAndWaitForListing(second, sheet, "implicit.txt", "vsftpd implicit TLS on 990"))
        << TransferWindowHarness::Describe(second);
    TransferWindowHarness::WaitForIdle(second->Record());
    TransferWindowHarness::SaveScreenshot(second, "connect_vsftpd_implicit_tls_listing");
}

TEST_F(ConnectWindowE2ETest, SshdListsTheFolder)
{
    test_peers::SshdServer server({.passwordLogin = true});
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "over-ssh.txt") << "ssh\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    TransferWindowController* window = nullptr;
    ConnectWindowController* sheet = OpenNewConnection(&window);
    ASSERT_NE(sheet, nullptr);
    // The folder is given as a full path on the server's disk, unlike the relative one in the FTP
    // cases. Known hosts start out empty, so the host-key question comes up on the way to the
    // listing.
    Fill(sheet, {.user = server.login(), .password = server.account().password, .type = 2, .port = server.port(),
                 .folder = (server.userRoot() / "sub").string() + "/"});
    ASSERT_TRUE(PressOKAndWaitForListing(window, sheet, "over-ssh.txt", "sshd"))
        << TransferWindowHarness::Describe(window);
    TransferWindowHarness::WaitForIdle(window->Record());
    TransferWindowHarness::SaveScreenshot(window, "connect_sshd_listing");
}

// Dismisses the error alert on the window and waits for the connect sheet
// to come back.
ConnectWindowController* SheetAfterError(TransferWindowController* window)
{
    // Set from inside the wait, so the box that ended it is at hand afterwards.
    QMessageBox* alert = nullptr;
    if (!TransferWindowHarness::WaitFor([&] {
            for (QMessageBox* box : window->findChildren<QMessageBox*>())
                if (box->isVisible()) alert = box;
            return alert != nullptr;
        }))
        return nullptr;
    // The alert has to be answered before the connect sheet can be waited for.
    alert->buttons().front()->click();
    return qobject_cast<ConnectWindowController*>(TransferWindowHarness::WaitForSheet(window, "connectWindowSheet"));
}

TEST_F(ConnectWindowE2ETest, ARefusedUserOrPasswordBringsTheSheetBackAtThatField)
{
    test_peers::ScriptedFtpServer scripted;
    // The refusal answers USER itself, before a password has been judged, so the user name is the
    // field to mend.
    scripted.setReply("USER", {"530 Not you."});
    ASSERT_TRUE(scripted.start());
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true});
    std::ofstream(server.userRoot() / "home.txt") << "home\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;

    TransferWindowController* window = nullptr;
    ConnectWindowController* sheet = OpenNewConnection(&window);
    ASSERT_NE(sheet, nullptr);
    Fill(sheet, {.user = "nobody", .password = "x", .port = scripted.port()});
    sheet->findChild<QPushButton*>("okButton")->click();
    sheet = SheetAfterError(window);
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    EXPECT_EQ(sheet->focusWidget(), sheet->findChild<QLineEdit*>("usernameTextField"));
    // The whole name is selected, so typing replaces it without deleting first.
    EXPECT_EQ(sheet->findChild<QLineEdit*>("usernameTextField")->selectedText(), "nobody");
    // What was typed elsewhere on the sheet survives the refusal.
    EXPECT_EQ(sheet->findChild<QLineEdit*>("portTextField")->text(), QString::number(scripted.port()));
    sheet->findChild<QPushButton*>("cancelButton")->click();

    // From here window points to the new window, not to the one just cancelled.
    sheet = OpenNewConnection(&window);
    ASSERT_NE(sheet, nullptr);
    Fill(sheet, {.user = server.account().name, .password = "wrong", .port = server.port()});
    sheet->findChild<QPushButton*>("okButton")->click();
    sheet = SheetAfterError(window);
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    // This server refuses a real account over its password, so the focus belongs in the password
    // field and not in the user name.
    EXPECT_EQ(sheet->focusWidget(), sheet->findChild<QLineEdit*>("passwordTextField"));
    // The focus is checked again once the extras area has stopped moving, as opening it could take
    // the focus elsewhere.
    ASSERT_TRUE(ExtrasSettled(sheet));
    EXPECT_EQ(sheet->focusWidget(), sheet->findChild<QLineEdit*>("passwordTextField")) << "also once the sheet is up";
    TransferWindowHarness::SaveScreenshot(window, "connect_sheet_after_wrong_password");
    // Mended, the same window logs in.
    Type(sheet, "passwordTextField", server.account().password);
    ASSERT_TRUE(PressOKAndWaitForListing(window, sheet, "home.txt", "vsftpd after a wrong password"))
        << TransferWindowHarness::Describe(window);
}

// The keyring's own lookups, counted.
class CountedKeyring : public ConnectKeychain {
public:
    // The counter belongs to the caller and must outlive this object.
    explicit CountedKeyring(int* lookups) : mLookups(lookups) {}
    boost::optional<std::string> FindPassword(const std::string& host, const std::string& user, uint16_t port,
                                              uint32_t protocol) override
    {
        // Counts the call and then asks the real keyring, so the sheet gets genuine answers,
        // including none.
        ++*mLookups;
        return ConnectKeychain::FindPassword(host, user, port, protocol);
    }

private:
    int* mLookups;
};

TEST_F(ConnectWindowE2ETest, AnItemStoredWithSecretToolFillsThePasswordOnceAndATypedOneSurvives)
{
    // Written as words for the shell, so the quotes keep the trailing space of the protocol. The
    // same text serves to store, look up and clear the item.
    const std::string attributes = "xdg:schema com.ludralabs.Ludra.InternetPassword server keys.example.com account "
                                   "ann path '' port 2121 protocol 'ftp ' auth-type dflt";
    // printf adds no newline, so the stored password is exactly from-secret-tool. The status is
    // that of secret-tool, the last command in the pipe.
    ASSERT_EQ(RunCommand("printf %s 'from-secret-tool' | secret-tool store --label='ann on keys' " + attributes +
                         " 2>&1")
                  .status,
              0);
    int lookups = 0;
    // Installed before the sheet opens, so its lookups go through the counter.
    InstallConnectKeychain(std::make_unique<CountedKeyring>(&lookups));
    TransferWindowHarness harness;
    TransferWindowController* window = nullptr;
    ConnectWindowController* sheet = OpenNewConnection(&window);
    ASSERT_NE(sheet, nullptr);
    // The sheet offers the type last used: FTP, whatever an earlier case chose.
    auto* type = sheet->findChild<QComboBox*>("connectUsingPopUpButton");
    // The protocol is one of the item's attributes, so with another type chosen the stored item
    // would not match.
    type->setCurrentIndex(type->findData(1));
    emit type->activated(type->currentIndex());
    Type(sheet, "hostnameTextField", "keys.example.com");
    sheet->setShowExtras(true);
    Type(sheet, "portTextField", "2121");
    // The user name comes last: with host and port already in, ending this field completes the
    // connection the item was stored for.
    Type(sheet, "usernameTextField", "ann");
    auto* password = sheet->findChild<QLineEdit*>("passwordTextField");
    EXPECT_EQ(password->text(), "from-secret-tool");
    // The exact number of lookups so far is left open; only a rise from here matters.
    const int afterFill = lookups;
    Type(sheet, "folderTextField", "pub/");
    Type(sheet, "usernameTextField", "ann");
    EXPECT_EQ(lookups, afterFill) << "the same connection is not looked up again";
    // A password the user types survives the next fill, even one that
    // finds an item.
    const std::string onPort21 = attributes.substr(0, attributes.find("port 2121")) + "port 21 protocol 'ftp ' auth-type dflt";
    // The second item differs in its port and its password. A lookup on port 21 thus finds a
    // password that could overwrite the typed one.
    ASSERT_EQ(RunCommand("printf %s 'other' | secret-tool store --label='ann on 21' " + onPort21 + " 2>&1").status, 0);
    Type(sheet, "passwordTextField", "typed-by-hand");
    // This and the next two lines each end a field with a changed value: a host with a trailing
    // space, then port 21, then 2121 again.
    Type(sheet, "hostnameTextField", "keys.example.com ");
    Type(sheet, "portTextField", "21");
    Type(sheet, "portTextField", "2121");
    // Shows that lookups did run after the password was typed, so its survival is not just the
    // lack of one.
    EXPECT_GT(lookups, afterFill);
    EXPECT_EQ(password->text(), "typed-by-hand");
    // Cancel stores nothing.
    sheet->findChild<QCheckBox*>("addToKeychainCheckbox")->setChecked(true);
    sheet->findChild<QPushButton*>("cancelButton")->click();
    // The box was ticked with typed-by-hand in the field, yet the item still holds its first
    // password.
    EXPECT_EQ(RunCommand("secret-tool lookup " + attributes + " 2>&1").output, "from-secret-tool");
    // The counter lives in this function, so the counting keychain must not stay installed after
    // it returns.
    InstallConnectKeychain(nullptr);
    RunCommand("secret-tool clear " + attributes + " 2>&1");
    RunCommand("secret-tool clear " + onPort21 + " 2>&1");
}

TEST_F(ConnectWindowE2ETest, TheMakeShortcutWindowOnTheSheet)
{
    TransferWindowHarness harness;
    TransferWindowController* window = nullptr;
    ConnectWindowController* sheet = OpenNewConnection(&window);
    ASSERT_NE(sheet, nullptr);
    Type(sheet, "hostnameTextField", "ftp.example.com");
    Type(sheet, "folderTextField", "/pub/tools/");
    sheet->makeShortcut();
    QDialog* name = nullptr;
    // The dialog is looked up afresh on each pass, and its visibility is asked only once it has
    // been found.
    ASSERT_TRUE(TransferWindowHarness::WaitFor(
        [&] { return (name = sheet->findChild<QDialog*>("makeShortcutWindow")) != nullptr && name->isVisible(); }));
    TransferWindowHarness::SaveScreenshot(window, "connect_make_shortcut_window");
    // The dialog is a window of its own, so it gets its own picture, taken only when running on
    // X11.
    if (QGuiApplication::platformName() == "xcb") {
        name->grab().save(QString::fromStdString((test_support::ScreenshotFolder() / "connect_make_shortcut_dialog.png").string()));
    }
    // The inner dialog is dismissed before the sheet it belongs to.
    name->findChild<QPushButton*>("makeShortcutCancelButton")->click();
    sheet->findChild<QPushButton*>("cancelButton")->click();
}

}  // namespace
