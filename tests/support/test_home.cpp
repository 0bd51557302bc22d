#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace test_support {

namespace {

fs::path& HomeStorage()
{
    static fs::path home;
    return home;
}

}  // namespace

static std::vector<std::function<void()>>& EndSteps()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

const fs::path& TestHome()
{
    return HomeStorage();
}

void RunAtEndOfTests(std::function<void()> step)
{
    EndSteps().push_back(std::move(step));
}

fs::path MakeScratchFolder(const std::string& hint)
{
    std::string name = hint;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(info->test_suite_name()) + "." + info->name() + "." + hint;
    }
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    fs::path folder = TestHome() / "scratch" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

fs::path SourceFolder() { return fs::path(LUDRA_TEST_SOURCE_DIR); }

fs::path ScreenshotFolder()
{
    // main() always sets LUDRA_BINARY_DIR.
    fs::path folder = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "screenshots";
    fs::create_directories(folder);
    return folder;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

CommandResult RunCommand(const std::string& commandLine)
{
    CommandResult result;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, count);
    }
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace test_support

namespace {

// The temporary folder whose real path is shortest: the home holds socket
// paths (at most 107 bytes) and deep trees below server-path limits, and a
// temporary folder reached through a link can have a long real path.
fs::path ShortTemporaryFolder()
{
    const fs::path given = fs::temp_directory_path();
    fs::path best = given;
    size_t bestLength = SIZE_MAX;
    for (const fs::path& candidate : {given, fs::path("/tmp"), fs::path("/var/tmp")}) {
        std::error_code error;
        const fs::path real = fs::canonical(candidate, error);
        if (error || ::access(real.c_str(), W_OK | X_OK) != 0) continue;
        if (real.string().size() < bestLength) {
            best = candidate;
            bestLength = real.string().size();
        }
    }
    return best;
}

// Makes the private home and points the environment at it.
void SetUpTestHome()
{
    std::string pattern = (ShortTemporaryFolder() / "ludra-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    fs::path home = pattern;
    test_support::HomeStorage() = home;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_STATE_HOME", ".local/state"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_RUNTIME_DIR", "run"},
        // A temporary folder of its own: what other programs left in the
        // shared one is no test's business.
        {"TMPDIR", "tmp"},
    };
    for (const auto& [variable, relative] : folders) {
        fs::path folder = home / relative;
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv(variable, folder.c_str(), 1);
    }
    ::setenv("LUDRA_TESTING", "1", 1);
}

}  // namespace

int main(int argc, char** argv)
{
    // Where the sources and the build tree are, for tests that read fixtures
    // or leave screenshots there; a run from ctest or by hand sees the same.
    ::setenv("LUDRA_SOURCE_DIR", LUDRA_TEST_SOURCE_DIR, 0);
    ::setenv("LUDRA_BINARY_DIR", LUDRA_TEST_BINARY_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    SetUpTestHome();
    int status = RUN_ALL_TESTS();
    // The latest first, as objects end.
    auto& steps = test_support::EndSteps();
    while (!steps.empty()) {
        const std::function<void()> step = std::move(steps.back());
        steps.pop_back();
        step();
    }
    if (std::getenv("LUDRA_KEEP_TEST_HOME") == nullptr) {
        std::error_code ignored;
        fs::remove_all(test_support::TestHome(), ignored);
    }
    return status;
}
