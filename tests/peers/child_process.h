// A program that a test starts and must not outlive the test: its output goes
// to a file, it dies with the test program, and stopping it also ends every
// process it started.
//
// Use: start(), isRunning() while waiting for it, processes() to see what it
// started, stop() (also done by the destructor).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_peers {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts command[0] (an absolute path) with the rest as its arguments, in
    // workingFolder, standard input from /dev/null, standard output and error
    // appended to outputFile. Returns why it could not start, or empty.
    std::string start(const std::vector<std::string>& command, const std::filesystem::path& workingFolder,
                      const std::filesystem::path& outputFile);

    // Whether the program still runs; reaps it when it has exited.
    bool isRunning();
    pid_t pid() const { return pid_; }
    // The program and the live processes descending from it.
    std::vector<pid_t> processes() const;
    // How the program ended: "exited with status 1", "was killed by signal 9".
    std::string exitDescription() const;

    // Ends the program and its descendants: SIGTERM, then SIGKILL to whatever
    // still runs after grace; returns once the program is reaped. Does
    // nothing when it was never started or is already stopped.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace test_peers
