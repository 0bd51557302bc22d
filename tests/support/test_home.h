// A private home for every test program: HOME and the XDG folders point into
// a fresh temporary folder before any test runs, so no test reads or writes
// the real user's files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace test_support {

// The temporary home made for this test program.
const std::filesystem::path& TestHome();

// Runs step once after the last test (of every repeat), before the
// program's exit handlers and program-wide objects go: for what must end
// before them, such as the window tests' application object.
void RunAtEndOfTests(std::function<void()> step);

// A new empty folder under the test home, named after the running test.
std::filesystem::path MakeScratchFolder(const std::string& hint = "scratch");

// The project's source folder (its top), for fixtures kept beside the
// tests; known before main() runs.
std::filesystem::path SourceFolder();

// The build tree's screenshots folder, where tests leave the pictures of
// their windows (made if missing).
std::filesystem::path ScreenshotFolder();

// Writes bytes to a file, creating its folder.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Reads a whole file; fails the running test when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Runs a shell command line and returns its exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& commandLine);

}  // namespace test_support
