// The time from a double-click on a folder shortcut in a shortcut list
// window to the folder's listing shown in a transfer window, side by side
// with lftp ("cls") on vsftpd and OpenSSH's sftp ("ls" from a batch file)
// on sshd, in one run. Every run connects anew: the window is closed between
// runs, outside the measurement. Ludra's side waits the way the
// application does, blocked in Qt's event loop until an event arrives (a
// polling wait with sleeps between checks would add its sleeps to every
// round trip). Prints the medians and Ludra's ratio to each peer. Run by hand as root (the servers switch to the test account):
//   build/bench/shortcut_open_peers_bench   (LUDRA_BENCH_ROUNDS=N, default 9)
#include "engine/connect/sftp_engines.h"
#include "model/protocol.h"
#include "peer_bench_support.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/bundle.h"
#include "ssh_prompt_receiver.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "transfer_window_harness.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;
using peer_bench::Quote;

namespace {

const char* const kMarker = "marker.txt";

int Rounds()
{
    const char* rounds = std::getenv("LUDRA_BENCH_ROUNDS");
    return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : 9;
}

// Runs Qt's event loop until the condition holds, checked whenever the
// loop has handled every ready event and is about to block; false when it
// did not hold within the limit.
bool WaitInEventLoop(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    if (condition()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (condition()) loop.quit();
    });
    deadline.start(limit);
    loop.exec();
    return condition();
}

// One run of the window: double-click, then wait for the listing to show
// the marker file.
peer_bench::Sample LudraOpens(const std::string& address)
{
    auto list = boost::make_shared<ShortcutCollection>(std::string());
    RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(address, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                     nullptr, {&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP});
    if (!spec) return {};
    list->Append(boost::make_shared<Shortcut>("Folder", boost::make_shared<ItemAccessSpec>(spec, SessionOptions()),
                                              "Folder"));
    ShortcutListWindowController shortcuts;
    shortcuts.populateWithShortcuts(list);
    shortcuts.show();
    shortcuts.selectItem(0, true);
    peer_bench::Sample sample = peer_bench::Timed(
        [&] {
            ShortcutListActions::doubleClick(shortcuts);
            const std::chrono::seconds limit(30);
            if (!WaitInEventLoop([] { return !TransferWindowsInOrder().empty(); }, limit)) return false;
            TransferWindowController* window = TransferWindowsInOrder().front();
            return WaitInEventLoop([window] { return TransferWindowHarness::RowNames(window).contains(kMarker); },
                                   limit);
        },
        [] { return peer_bench::CpuSeconds(RUSAGE_SELF); });
    e2e::CloseAllTransferWindows();
    TransferWindowHarness::WaitFor([] { return TransferWindowsInOrder().empty(); }, std::chrono::seconds(10));
    return sample;
}

peer_bench::Sample PeerLists(const std::string& commandLine)
{
    std::string output;
    peer_bench::Sample sample = peer_bench::Timed(
        [&] {
            const auto result = test_support::RunCommand(commandLine + " 2>&1");
            output = result.output;
            return result.status == 0;
        },
        [] { return peer_bench::CpuSeconds(RUSAGE_CHILDREN); });
    sample.ok = sample.ok && output.find(kMarker) != std::string::npos;
    return sample;
}

void Print(const std::string& workload, const std::vector<peer_bench::Client>& clients,
           const std::vector<peer_bench::Samples>& samples)
{
    printf("%s (%zu runs each, rotating order; double-click or command start to the listing)\n", workload.c_str(),
           samples[0].runs.size());
    printf("  %-28s %10s %10s %7s\n", "client", "median ms", "best ms", "failed");
    for (size_t i = 0; i < clients.size(); ++i)
        printf("  %-28s %10.1f %10.1f %7d\n", clients[i].name.c_str(), samples[i].MedianSeconds() * 1000,
               samples[i].BestSeconds() * 1000, samples[i].Failures());
    for (size_t i = 1; i < clients.size(); ++i)
        if (samples[0].MedianSeconds() > 0)
            printf("  ratio %s / %s: time %.2f\n", clients[0].name.c_str(), clients[i].name.c_str(),
                   samples[0].MedianSeconds() / samples[i].MedianSeconds());
    fflush(stdout);
}

TEST(ShortcutOpenPeers, DoubleClickToListing)
{
    TransferWindowHarness harness;
    const fs::path home = test_support::TestHome() / "peer-home";
    fs::create_directories(home);

    test_peers::VsftpdServer ftp({.anonymous = false, .localUser = true});
    fs::create_directories(ftp.userRoot() / "sub");
    std::ofstream(ftp.userRoot() / "sub" / kMarker) << "listed\n";
    ASSERT_TRUE(ftp.start());
    // lftp reads the login from a netrc, so the password is on no command line.
    const fs::path netrc = home / ".netrc";
    test_support::WriteFile(netrc, "machine 127.0.0.1 login " + ftp.account().name + " password " +
                                       ftp.account().password + "\n");
    fs::permissions(netrc, fs::perms::owner_read | fs::perms::owner_write);
    const std::string ftpAddress = "ftp://" + test_support::EscapedForAddress(ftp.account().name) + ":" +
                                   test_support::EscapedForAddress(ftp.account().password) + "@127.0.0.1:" +
                                   std::to_string(ftp.port()) + "/sub/";
    const std::string lftp =
        "HOME=" + Quote(home.string()) + " lftp -c " +
        Quote("set cmd:fail-exit yes; set net:max-retries 1; set ftp:ssl-allow no; open -p " +
              std::to_string(ftp.port()) + " 127.0.0.1; cd sub; cls");
    const std::vector<peer_bench::Client> ftpClients = {
        {"Ludra (vsftpd)", nullptr, [&] { return LudraOpens(ftpAddress); }},
        {"lftp -e 'cls' (vsftpd)", nullptr, [&] { return PeerLists(lftp); }},
    };
    Print("FTP folder shortcut", ftpClients, peer_bench::RunRounds(ftpClients, Rounds()));

    // The askpass helper sits in <build>/bin, beside this program's folder.
    auto receiver = e2e::StartSSHPromptReceiver(platform::ExecutablePath().parent_path().parent_path() / "bin");
    ASSERT_TRUE(receiver);
    test_peers::SshdServer sshd;
    fs::create_directories(sshd.userRoot() / "sub");
    std::ofstream(sshd.userRoot() / "sub" / kMarker) << "listed\n";
    ASSERT_TRUE(sshd.start());
    SetSSHOptionsForNewEngines({"-F", "none", "-o", "UserKnownHostsFile=" + sshd.knownHostsFile().string(), "-o",
                                "GlobalKnownHostsFile=/dev/null", "-i", sshd.userKeyFile().string(), "-o",
                                "IdentitiesOnly=yes", "-o", "PreferredAuthentications=publickey"});
    const std::string sftpAddress = "sftp://" + test_support::EscapedForAddress(sshd.login()) + "@127.0.0.1:" +
                                    std::to_string(sshd.port()) + "/sub/";
    const fs::path batch = home / "ls.batch";
    // Sessions start in the account's folder, which the address's path is under.
    test_support::WriteFile(batch, "cd sub\nls\n");
    std::string options;
    for (const std::string& option : sshd.clientOptions()) options += Quote(option) + " ";
    const std::string sftp = "sftp -q " + options + "-P " + std::to_string(sshd.port()) + " -b " +
                             Quote(batch.string()) + " " + Quote(sshd.login() + "@127.0.0.1");
    const std::vector<peer_bench::Client> sftpClients = {
        {"Ludra (sshd)", nullptr, [&] { return LudraOpens(sftpAddress); }},
        {"sftp -b (sshd)", nullptr, [&] { return PeerLists(sftp); }},
    };
    Print("SFTP folder shortcut", sftpClients, peer_bench::RunRounds(sftpClients, Rounds()));

    e2e::StopSSHPromptReceiver(receiver);
}

}  // namespace
