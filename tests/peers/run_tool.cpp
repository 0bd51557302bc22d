/*
 * Runs one program to its end with posix_spawn, its input and output on two pipes. The input is
 * written and closed first, then the output is read to its end, and only then is the process
 * waited for. A failure before the program runs leaves the status at -1.
 */
#include "peers/run_tool.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_peers {

ToolResult RunTool(std::vector<std::string> command, const std::string& input)
{
    ToolResult result;
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these ends out of other programs started meanwhile; the copies that dup2
    // makes on 0, 1 and 2 stay open in the child.
    if (::pipe2(toChild, O_CLOEXEC) != 0) return result;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, fromChild[1], 2);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argv;
    // The pointers refer to the strings in command, a copy owned by this call, which must stay
    // unchanged until the spawn.
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn() does not search PATH, and it returns the error number instead of setting
    // errno.
    int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (error != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        result.output = command[0] + ": " + std::strerror(error);
        return result;
    }
    // The input is one short line, well within a pipe's buffer, so writing it
    // all before reading cannot dead-lock.
    for (std::size_t done = 0; done < input.size();) {
        ssize_t count = ::write(toChild[1], input.data() + done, input.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
    }
    ::close(toChild[1]);
    char buffer[1024];
    // The read ends only when every write end is closed, which is why the parent closed its own
    // copy after the spawn.
    for (;;) {
        ssize_t count = ::read(fromChild[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fromChild[0]);
    int status = 0;
    // Waiting before reading could hang: a tool blocked on a full pipe never exits.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Describe(const ToolResult& result)
{
    return "status " + std::to_string(result.status) + ": " + result.output;
}

}  // namespace test_peers
