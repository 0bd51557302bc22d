/*
 * Starts a server program on a free loopback port and stops it again, for subclasses that supply
 * the program, its arguments and its configuration. start() runs prepare() once, then for each
 * port calls writeConfig() and launch(), which polls until the server listens, exits or runs out
 * of time. Only an exit that looks like a taken port leads to another try. The program's output
 * goes to outputFile_, which looksLikePortTaken() and logTail() read.
 */
#include "peers/peer_server.h"

#include "peers/loopback.h"
#include "peers/process_tree.h"
#include "support/test_home.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopGrace = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// A port taken between choosing it and the server's bind is rare; three
// tries tell that apart from a server that can never bind.
constexpr int kPortAttempts = 3;
constexpr std::size_t kTailLines = 25;

// The counter is shared by all names, so two servers made in turn might get inetutils-ftpd-1 and
// ftps-cut-control-2. It restarts with each test program, so a folder of the same name may be left
// from an earlier run; remove_all clears that.
fs::path MakeServerFolder(const std::string& name)
{
    static int serversMade = 0;
    fs::path folder = test_support::TestHome() / "peers" / (name + "-" + std::to_string(++serversMade));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string LastLines(const fs::path& file, std::size_t count)
{
    std::ifstream in(file, std::ios::binary);
    std::deque<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
        if (lines.size() > count) lines.pop_front();
    }
    std::string text;
    for (const auto& kept : lines) text += kept + "\n";
    return text;
}

std::string Lowercase(std::string text)
{
    // tolower is undefined for negative values other than EOF, and a plain char can be negative;
    // hence unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// Members are initialised in the order the class declares them, so name_ must come before folder_,
// and folder_ before outputFile_. MakeServerFolder gets name_ because name has been moved from.
PeerServer::PeerServer(std::string name)
    : name_(std::move(name)), folder_(MakeServerFolder(name_)), outputFile_(folder_ / "output.log")
{
}

PeerServer::~PeerServer()
{
    stop();
}

::testing::AssertionResult PeerServer::start()
{
    if (process_.isRunning()) return ::testing::AssertionFailure() << name_ << " is already running";
    if (::access(program().c_str(), X_OK) != 0) {
        return ::testing::AssertionFailure() << name_ << " is not installed: " << installHint();
    }
    if (auto prepared = prepare(); !prepared) {
        return ::testing::AssertionFailure() << name_ << ": " << prepared.message();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        // Each attempt gets a newly picked port, so the configuration has to be written again
        // before the launch.
        port_ = PickFreeLoopbackPort();
        if (port_ == 0) return ::testing::AssertionFailure() << "no free TCP port on " << kLoopbackHost;
        if (auto written = writeConfig(port_); !written) {
            return ::testing::AssertionFailure() << name_ << ": " << written.message();
        }
        switch (launch(port_, failure)) {
        case Launch::ready:
            return ::testing::AssertionSuccess();
        case Launch::failed:
            return failure;
        case Launch::portTaken:
            break;
        }
    }
    return ::testing::AssertionFailure() << name_ << " could not bind a port: another program took each of the "
                                         << kPortAttempts << " free ports it was given first\n"
                                         << logTail();
}

// Sets failure only when it returns Launch::failed; after portTaken, start() either tries again or
// builds its own message.
PeerServer::Launch PeerServer::launch(std::uint16_t port, ::testing::AssertionResult& failure)
{
    std::error_code ignored;
    fs::remove(outputFile_, ignored);  // so the output read below is this attempt's
    std::vector<std::string> command = {program().string()};
    for (auto& argument : arguments()) command.push_back(std::move(argument));
    if (std::string error = process_.start(command, folder_, outputFile_); !error.empty()) {
        failure = ::testing::AssertionFailure() << "cannot start " << name_ << ": " << error;
        return Launch::failed;
    }
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        // Checked first in each round, so a server that exits early is reported without waiting
        // for the timeout.
        if (!process_.isRunning()) {
            if (looksLikePortTaken()) return Launch::portTaken;
            failure = ::testing::AssertionFailure() << name_ << " " << process_.exitDescription()
                                                    << " before accepting connections on " << kLoopbackHost << ":"
                                                    << port << "\n"
                                                    << logTail();
            return Launch::failed;
        }
        // The listening socket must be the server's own: another program
        // that took the port would accept the connection just as well.
        if (AnyListensOn(process_.processes(), port) && AcceptsConnections(port)) return Launch::ready;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Left running, the process would make the next start() fail with "is already
            // running".
            process_.stop(kStopGrace);
            failure = ::testing::AssertionFailure()
                      << name_ << " did not accept connections on " << kLoopbackHost << ":" << port << " within "
                      << std::chrono::duration_cast<std::chrono::seconds>(kStartTimeout).count() << " s\n"
                      << logTail();
            return Launch::failed;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool PeerServer::looksLikePortTaken() const
{
    std::ifstream in(outputFile_, std::ios::binary);
    std::ostringstream output;
    output << in.rdbuf();
    std::string text = Lowercase(output.str());
    // With no output there is no text to judge by, so the exit description decides. Otherwise any
    // mention of "bind", in upper or lower case, counts as a taken port; a server that can never
    // bind therefore uses up its three attempts, and start() then reports with the log's tail.
    if (text.empty()) return silentExitMeansPortTaken(process_.exitDescription());
    return text.find("address already in use") != std::string::npos || text.find("bind") != std::string::npos;
}

void PeerServer::stop()
{
    process_.stop(kStopGrace);
}

bool PeerServer::isRunning()
{
    return process_.isRunning();
}

const char* PeerServer::host() const
{
    return kLoopbackHost;
}

std::vector<pid_t> PeerServer::processes() const
{
    return process_.processes();
}

std::string PeerServer::logTail() const
{
    std::vector<fs::path> files = {outputFile_};
    for (auto& file : logFiles()) files.push_back(std::move(file));
    std::ostringstream text;
    for (const auto& file : files) {
        std::string lines = LastLines(file, kTailLines);
        // Missing and empty files are left out; when nothing remains, a placeholder says so, so
        // that a failure message does not just break off.
        if (lines.empty()) continue;
        text << "--- last lines of " << file.filename().string() << " ---\n" << lines;
    }
    std::string tail = text.str();
    return tail.empty() ? "(" + name_ + " wrote no output)\n" : tail;
}

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

::testing::AssertionResult NeedsRoot(const std::string& server, const std::string& why)
{
    if (RunsAsRoot()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << server << " needs root here: " << why
                                         << "; run the tests as root (CI does)";
}

::testing::AssertionResult HasSystemAccount(const char* name, const std::string& installHint)
{
    // getpwnam returns null for an unknown name and for a failed lookup alike, so both are
    // reported as a missing account.
    if (::getpwnam(name) != nullptr) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the system account \"" << name << "\" that the server runs as is missing: "
                                         << installHint;
}

}  // namespace test_peers
