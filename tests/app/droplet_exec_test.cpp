// A droplet at work: made from the template, its desktop entry's Exec line
// run as a file manager runs it (%k the droplet, %F the dropped files)
// while the program runs; the program uploads both files to pure-ftpd, and
// quits afterwards when the droplet says so. The droplet made here names
// the program that made it, this test program, by its path: the real
// program takes its place in the line.
#include "peers/pure_ftpd_server.h"
#include "platform/bundle.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "system/file_ref.h"
#include "ui/shortcuts/droplets.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

bool WaitFor(const std::function<bool()>& condition)
{
    // Generous: a loaded machine may take long; a passing test returns at once.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QThread::msleep(20);
    }
    return true;
}

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

class DropletExec : public ::testing::TestWithParam<bool> {};

TEST_P(DropletExec, TwoFilesDroppedOnADropletGoUpToItsFolder)
{
    const bool quitAfterUploading = GetParam();
    // The harness's pure-ftpd starts only with its anonymous folder.
    test_peers::PureFtpdServer server{{.anonymous = true, .localUser = true}};
    fs::create_directories(server.userRoot() / "in");
    ASSERT_TRUE(server.start());

    const fs::path binaries = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "bin";
    const fs::path folder = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "test-attributes" /
                            (quitAfterUploading ? "droplet-exec-quit" : "droplet-exec");
    fs::remove_all(folder);
    fs::create_directories(folder / "dropped");
    for (const char* name : {"one.txt", "two.txt"}) std::ofstream(folder / "dropped" / name) << "dropped " << name << "\n";
    // The password goes with the address only because no keyring runs here.
    const std::string destination = "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
                                    test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
                                    std::to_string(server.port()) + "/in/";
    std::optional<Utilities::FileRef> made;
    CreateDropletShortcut("Upload here", false, destination, 9, quitAfterUploading, &made,
                          Utilities::FileRef(folder.string(), true));
    ASSERT_TRUE(made);
    const fs::path droplet = made->GetPath();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A program an earlier case ended outright left its socket: it goes, so
    // the wait below is for this program's.
    const fs::path socket = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "ludra" / "com.ludralabs.Ludra.Events";
    fs::remove(socket);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString((binaries / "ludra").string()), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); })) << "the program did not start listening";

    // The Exec line as the desktop runs it.
    const std::string entry = test_support::ReadFile(droplet);
    std::smatch exec;
    ASSERT_TRUE(std::regex_search(entry, exec, std::regex("\nExec=([^\n]*)"))) << entry;
    std::string command = exec[1];
    const std::string self = "\"" + platform::ExecutablePath().string() + "\"";
    ASSERT_TRUE(command.starts_with(self + " ")) << command;
    command = Quoted(binaries / "ludra") + command.substr(self.size());
    command = std::regex_replace(command, std::regex("%k"), Quoted(droplet));
    command = std::regex_replace(command, std::regex("%F"),
                                 Quoted(folder / "dropped" / "two.txt") + " " + Quoted(folder / "dropped" / "one.txt"));
    QProcess launch;
    launch.setProcessEnvironment(environment);
    launch.start("sh", {"-c", QString::fromStdString(command)});
    ASSERT_TRUE(launch.waitForFinished(60000));
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();

    const fs::path in = server.userRoot() / "in";
    // A file shows on the server as its STOR begins: wait for its whole content.
    const auto whole = [&](const std::string& name) {
        return fs::exists(in / name) && test_support::ReadFile(in / name) == "dropped " + name + "\n";
    };
    EXPECT_TRUE(WaitFor([&] { return whole("one.txt") && whole("two.txt"); }))
        << "the files did not arrive whole in " << in;
    if (quitAfterUploading) {
        // The program ends by itself once the upload is done.
        EXPECT_TRUE(program.waitForFinished(60000)) << "the program is still running";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    } else {
        EXPECT_EQ(program.state(), QProcess::Running);
    }
    // A file is whole on the server before its date is set, so the window
    // may still be busy here, and a quit would then ask whether to close
    // it: the program is ended outright, as nothing more is checked of it.
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}

INSTANTIATE_TEST_SUITE_P(QuitAfterUploading, DropletExec, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Quits" : "Stays"; });

}  // namespace
