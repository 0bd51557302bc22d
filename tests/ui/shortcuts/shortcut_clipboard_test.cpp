// Shortcuts on the clipboard of a real display (Xvfb): one run of the
// program copies, outside readers (xclip) and another run read. The own
// type's bytes hold no password, the text is the addresses joined by one
// CR, foreign text pastes one shortcut per address, the own type pastes
// with names, addresses and retry counts and new IDs, and a cut-short own
// type pastes nothing and is logged.
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"
#include "ui/shortcuts/shortcut_wrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kTool = LUDRA_CLIPBOARD_TOOL;

// Waits until the clipboard offers the type (or gives up after many tries,
// so that a broken offer fails instead of hanging).
std::string WaitForOffer(const std::string& type)
{
    return "tries=0\n"
           "until xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx '" + type + "'; do\n"
           "  tries=$((tries + 1)); [ $tries -lt 20000 ] || exit 1\n"
           "done\n";
}

// Runs the script on a display of its own, in the folder, with a home of
// its own, a session bus of its own (so nothing the runs start on the bus
// outlives the display and keeps the output open) and the system log in a
// file there; its output. A run that hangs is stopped and fails.
std::string RunOnDisplay(const fs::path& folder, const std::string& script)
{
    const std::string setUp = "set -u\n"
                              "cd '" + folder.string() + "'\n"
                              "mkdir -p home config state\n"
                              "tool='" + kTool + "'\n"
                              "export QT_QPA_PLATFORM=xcb LUDRA_LOG_FILE_ONLY=1 HOME=\"$PWD/home\" "
                              "XDG_CONFIG_HOME=\"$PWD/config\" XDG_STATE_HOME=\"$PWD/state\"\n";
    test_support::WriteFile(folder / "run.sh", setUp + script);
    const auto result = test_support::RunCommand("timeout -k 5 120 dbus-run-session -- '" LUDRA_RUN_ON_XVFB "' sh '" +
                                                  (folder / "run.sh").string() + "' 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::string Field(const std::string& line, int index)
{
    std::istringstream stream(line);
    std::string field;
    for (int at = 0; at <= index; ++at) std::getline(stream, field, '|');
    return field;
}

class ShortcutClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(test_support::RunCommand("command -v Xvfb && command -v xclip").status, 0)
            << "apt-get install xvfb xclip";
    }
};

TEST_F(ShortcutClipboardTest, ACopyReadsBackInOtherProgramsWithoutItsPasswords)
{
    const fs::path folder = test_support::MakeScratchFolder("copy");
    RunOnDisplay(folder,
                 "mkfifo input\n"
                 "\"$tool\" copy 'ftp://ann:pass-one@files.example.com/pub/' 'Files on the server' 4 "
                 "'sftp://bob:pass-two@shell.example.com:2222/notes.txt' 'Notes' 0 < input > copy.out 2>&1 &\n"
                 "copier=$!\n"
                 "exec 3> input\n"
                 "tries=0\n"
                 "until grep -q ready copy.out; do tries=$((tries + 1)); [ $tries -lt 2000000 ] || exit 1; done\n"
                 "xclip -o -selection clipboard -t com.ludralabs.Ludra.ShortcutsArray > own.bin\n"
                 "xclip -o -selection clipboard -t UTF8_STRING > text.txt\n"
                 "xclip -o -selection clipboard -t 'text/plain;charset=utf-8' > charset.txt\n"
                 "\"$tool\" paste > first.out 2>&1\n"
                 "\"$tool\" paste > second.out 2>&1\n"
                 "exec 3>&-\n"
                 "wait $copier\n");
    const std::string own = test_support::ReadFile(folder / "own.bin");
    EXPECT_EQ(own.substr(0, 8), "bplist00");
    EXPECT_EQ(own.find("pass-"), std::string::npos);
    const std::string text = "ftp://ann:@files.example.com/pub/\rsftp://bob:@shell.example.com:2222/notes.txt";
    EXPECT_EQ(test_support::ReadFile(folder / "text.txt"), text);
    EXPECT_EQ(test_support::ReadFile(folder / "charset.txt"), text);

    const auto first = Lines(test_support::ReadFile(folder / "first.out"));
    const auto second = Lines(test_support::ReadFile(folder / "second.out"));
    ASSERT_EQ(first.size(), 3u) << test_support::ReadFile(folder / "first.out");
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(first[0].substr(0, first[0].rfind('|')), "Files on the server|ftp://ann:@files.example.com/pub/|4");
    EXPECT_EQ(first[1].substr(0, first[1].rfind('|')), "Notes|sftp://bob:@shell.example.com:2222/notes.txt|0");
    EXPECT_EQ(first[2], "count 2");
    for (size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(Field(first[index], 3).size(), 36u);
        EXPECT_NE(Field(first[index], 3), Field(second[index], 3)) << "every paste makes new shortcuts";
    }
}

TEST_F(ShortcutClipboardTest, ForeignTextPastesOneShortcutPerAddress)
{
    const fs::path folder = test_support::MakeScratchFolder("text");
    test_support::WriteFile(folder / "text", " ftp://one.example.com/  ftp://two.example.com/a.txt\t\t"
                                             "ftp://three.example.com/\rftp://four.example.com/\n\n"
                                             "sftp://five.example.com/\r\nno-address ftp://six.example.com/\r\n");
    RunOnDisplay(folder, "xclip -selection clipboard -quiet -i text > xclip.out 2>&1 &\n"
                         "served=$!\n" + WaitForOffer("UTF8_STRING") +
                         "\"$tool\" paste > paste.out 2>&1\n"
                         "kill $served\n");
    const auto lines = Lines(test_support::ReadFile(folder / "paste.out"));
    std::vector<std::string> addresses;
    for (size_t index = 0; index + 1 < lines.size(); ++index) addresses.push_back(Field(lines[index], 1));
    EXPECT_EQ(addresses, (std::vector<std::string>{"ftp://one.example.com/", "ftp://two.example.com/a.txt",
                                                   "ftp://three.example.com/", "ftp://four.example.com/",
                                                   "sftp://five.example.com/", "ftp://six.example.com/"}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "count 6");
}

TEST_F(ShortcutClipboardTest, ACutShortOwnTypePastesNothingAndIsLogged)
{
    const fs::path folder = test_support::MakeScratchFolder("cut short");
    std::vector<ShortcutWrapper> wrappers;
    for (const char* url : {"ftp://one.example.com/", "ftp://two.example.com/"}) {
        wrappers.push_back(ShortcutWrapper::wrapperForShortcut(shortcut_fixtures::Make("n", url)));
    }
    const QByteArray whole = ShortcutArrayWrapper::wrapperForShortcuts(std::move(wrappers), false)->archivedData();
    test_support::WriteFile(folder / "cut.bin", whole.left(whole.size() - 20).toStdString());
    RunOnDisplay(folder, "xclip -selection clipboard -quiet -t com.ludralabs.Ludra.ShortcutsArray -i cut.bin "
                         "> xclip.out 2>&1 &\n"
                         "served=$!\n" + WaitForOffer("com.ludralabs.Ludra.ShortcutsArray") +
                         "\"$tool\" paste > paste.out 2>&1\n"
                         "kill $served\n");
    EXPECT_EQ(test_support::ReadFile(folder / "paste.out"), "count 0\n");
    const std::string log = test_support::ReadFile(folder / "state" / "ludra" / "Logs" / "ludra.log");
    EXPECT_NE(log.find("the shortcuts on the clipboard do not read"), std::string::npos) << log;
}

}  // namespace
