// Editing a remote text file whose editor cannot be started: the desktop's
// text editor runs in a terminal and no terminal is installed. The window's
// error names the editor and the desktop's reason, and points to Edit With;
// the copy never reaches an editor. Once the default is changed (xdg-mime)
// while the program runs, the next Edit opens the new default.
#include "edit_in_place_ftp.h"

#include "platform/desktop_apps.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace edit_in_place;

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.ConsoleEditor.desktop", "[Desktop Entry]\nType=Application\nName=Console Editor\n"
                                              "Exec=@RECORD@ console %F\nTerminal=true\nMimeType=text/plain;\n"},
        {"org.example.Writer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Writer\n"
                                       "Exec=@RECORD@ writer %F\nMimeType=text/plain;\n"},
    },
    "[Default Applications]\ntext/plain=org.example.ConsoleEditor.desktop\n"));

// The desktop refuses the launch before starting anything: no record of
// the editor's start can appear later.
bool ConsoleEditorStarted()
{
    return fs::exists(TestHome() / "records" / "console");
}

// The console editor is the default for text again, as the fixture made
// it, whatever an earlier case or run chose; true once the desktop reads it.
bool ConsoleEditorIsTheDefault()
{
    RunCommand("xdg-mime default org.example.ConsoleEditor.desktop text/plain");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<platform::DesktopApp> app = platform::DefaultDesktopAppForType("text/plain");
        if (app && app->id == "org.example.ConsoleEditor.desktop") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// No terminal program can be found while it lives.
class NoTerminals {
public:
    NoTerminals() : mPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        setenv("PATH", (TestHome() / "no-programs").c_str(), 1);
    }
    ~NoTerminals() { setenv("PATH", mPath.c_str(), 1); }

private:
    std::string mPath;
};

TEST_F(EditInPlaceFtpTest, AnEditorThatCannotStartIsNamedWithTheReason)
{
    ASSERT_TRUE(ConsoleEditorIsTheDefault());
    PutOnServer("notes.txt", "first version\n");
    EngineCalls().clear();
    {
        NoTerminals none;
        StartEdit("notes.txt");
        ASSERT_TRUE(RunUntil([&] { return Resting(); }));
    }
    EXPECT_FALSE(ConsoleEditorStarted());
    const std::vector<std::string> errors = EngineCallsStartingWith("ErrorSheet ");
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(EngineCalls());
    EXPECT_THAT(errors.front(), ::testing::StartsWith("ErrorSheet -10810 \u201cConsole Editor\u201d: "));
    EXPECT_THAT(errors.front(), ::testing::HasSubstr("terminal"));
    EXPECT_THAT(errors.front(),
                ::testing::EndsWith(". To edit the file with another application, choose Edit With\u2026"));
}

TEST_F(EditInPlaceFtpTest, ADefaultChangedWhileRunningOpensAtTheNextEdit)
{
    ASSERT_TRUE(ConsoleEditorIsTheDefault());
    PutOnServer("notes.txt", "first version\n");
    {
        NoTerminals none;
        StartEdit("notes.txt");
        ASSERT_TRUE(RunUntil([&] { return Resting(); }));
    }
    ASSERT_FALSE(ConsoleEditorStarted());

    RunCommand("xdg-mime default org.example.Writer.desktop text/plain");
    // The desktop itself has read the new default.
    ASSERT_TRUE(RunUntil([] {
        const std::optional<platform::DesktopApp> app = platform::DefaultDesktopAppForType("text/plain");
        return app && app->id == "org.example.Writer.desktop";
    }));
    StartEdit("notes.txt");
    ASSERT_TRUE(RunUntil([&] { return Resting(); }));
    const fs::path copy = OpenedCopy("writer");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(ReadFile(copy), "first version\n");
}

}  // namespace
