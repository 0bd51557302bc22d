// Runs a system tool (useradd, openssl, ssh-keygen, dpkg-deb...) to its end
// and collects what it printed: the way the harness prepares accounts, keys
// and certificates. Input goes through standard input, so that a password
// never appears on a command line.
#pragma once

#include <string>
#include <vector>

namespace test_peers {

struct ToolResult {
    int status = -1;     // the exit status; -1 when it could not run or was killed
    std::string output;  // standard output and error together
};

// command[0] is an absolute path. input must be short (a line or two): it is
// written whole before the output is read.
ToolResult RunTool(std::vector<std::string> command, const std::string& input = "");

// "status 3: <output>", for failure messages.
std::string Describe(const ToolResult& result);

}  // namespace test_peers
