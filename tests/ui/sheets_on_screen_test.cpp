// The sheets as a person and an assistive tool meet them: on a display of
// its own (Xvfb) with the accessibility bus, the demo window takes pictures
// of a section view, a confirmation sheet and an error sheet, and an AT-SPI
// client finds every control by its name and presses the sheets' buttons.
#include "support/test_home.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <QImage>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kInstall =
    "apt-get install xvfb dbus at-spi2-core python3-pyatspi (scripts/install-deps installs them)";

bool Runs(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output and its exit status.
std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    std::array<char, 4096> buffer{};
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

TEST(SheetsOnScreenTest, SheetsArePressedByNameAndPhotographed)
{
    ASSERT_TRUE(Runs("command -v Xvfb") && Runs("command -v dbus-run-session") &&
                fs::exists("/usr/libexec/at-spi-bus-launcher") && Runs("/usr/bin/python3 -c 'import pyatspi'"))
        << "missing: " << kInstall;

    const fs::path shots = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "screenshots";
    fs::create_directories(shots);
    const char* names[] = {"section-view", "confirmation-sheet", "error-sheet"};
    for (const char* name : names) fs::remove(shots / (std::string(name) + ".png"));
    const fs::path scratch = test_support::MakeScratchFolder("on-screen");

    const auto [output, status] =
        RunCommand("dbus-run-session -- sh " + Quoted(LUDRA_SHEETS_SCRIPT) + " " + Quoted(LUDRA_SHEETS_DEMO) + " " +
            Quoted(LUDRA_SHEETS_PRESS) + " " + Quoted(shots) + " " + Quoted(scratch) + " 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_THAT(output, HasSubstr("ok handler ran\n"));
    EXPECT_THAT(output, HasSubstr("error handler ran\n"));
    EXPECT_THAT(output, Not(HasSubstr("cancel handler ran")));

    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QImage picture(QString::fromStdString((shots / (std::string(name) + ".png")).string()));
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 200);
        EXPECT_GT(picture.height(), 100);
    }
}

}  // namespace
