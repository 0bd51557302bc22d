/*
 * Checks what reaches the transcript window and the transcript log when text is written with
 * tprintf, TranscriptLog or TranscriptHoldLine. The fixture puts a recording logger on the shared
 * log and reads the headless window's text, so a test writes its parts and compares both results.
 * The window shows a line end as "\r" and shows text at once, while the log gets whole lines
 * without their ends. Window and log belong to the whole process, so tests clear the window first
 * and count the lines already logged before they write.
 */
#include "core/logging.h"
#include "core/log_object.h"
#include "core/transcript.h"
#include "core/transcript_settings.h"
#include "log_test_support.h"
#include "platform/run_loop.h"
#include "platform/system_log.h"
#include "support/headless_services.h"
#include "support/settings_fakes.h"
#include "support/test_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;
using log_test::RecordingLogger;

namespace {

// One unbroken word that resembles no verb or reply in these tests, so finding it in the window or
// the log file can only mean that an argument got through.
constexpr const char* kPassword = "Tr4nscr1pt-s3cret";
// Three bytes that take the place of a one-byte blank, so each marked blank makes a text two bytes
// longer. The overflow test depends on that growth.
constexpr const char* kDiamond = "\xE2\x97\x87";

// Every system-log entry goes to the log file, which the tests read.
const bool kLogToFile = [] { return ::setenv("LUDRA_LOG_FILE_ONLY", "1", 1) == 0; }();

class TranscriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set while statics are initialised, before any test runs. If that failed,
        // the assertion ends SetUp and the test body is skipped.
        ASSERT_TRUE(kLogToFile);
        Utilities::Logging::shared().setup();
        // Has to come before the window is asked for, so that GetTranscriptWindow() gets a
        // headless one.
        test_support::InstallHeadlessServices();
        window = GetTranscriptWindow();
        ASSERT_TRUE(window) << "the headless transcript window is always made";
        // The window outlives each test, so it still holds the text of the one before. Clearing
        // removes the text only: a line left open stays open, and a test that leaves one has to
        // end it.
        test_support::ClearTextWindow(window);
        logger = std::make_shared<RecordingLogger>();
        // A new recorder for each test, so its texts begin empty. TearDown needs the same pointer
        // to take it off the shared log again.
        Utilities::Logging::shared().transcriptLog()->addLogger(logger);
    }

    void TearDown() override
    {
        Utilities::Logging::shared().transcriptLog()->removeLogger(logger);
        // Takes back the fake settings that a test may have installed, so its preference does not
        // carry over into the next test.
        Utilities::InstallTranscriptSettings(nullptr);
    }

    // Reads through the stored handle and does not call GetTranscriptWindow(), because asking for
    // the window also shows the held lines. The run loop test needs a look that does not cause
    // this.
    std::string WindowText() const { return test_support::TextWindowState(window)->text; }

    // Returns every line recorded since SetUp, not only the newest, so callers take the size
    // before they write and compare what lies behind it. The flush brings lines still on their way
    // to the recorder before its texts are read.
    std::vector<std::string> LoggedLines() const
    {
        Utilities::Logging::shared().transcriptLog()->flush();
        return logger->texts();
    }

    // Writes each part with its own call, as a caller that builds a line
    // piece by piece does.
    static void WriteParts(const std::vector<std::string>& parts)
    {
        // The part goes in as an argument and not as the format, so a percent sign in it would
        // stay plain text.
        for (const std::string& part : parts) tprintf("%s", part.c_str());
    }

    TextWindowRef window;
    std::shared_ptr<RecordingLogger> logger;
};

TEST_F(TranscriptTest, SecretArgumentsReachNeitherWindowNorLog)
{
    const std::string pw = kPassword;
    // Each case gives the texts to write, then the whole window text and the exact log lines.
    // "PASS " with the password and "\r\n" becomes "PASS\r" in the window and "PASS" in the log:
    // the blank after the verb goes along with the argument, while blanks before the verb stay.
    const struct {
        std::vector<std::string> parts;
        std::string window;
        std::vector<std::string> log;
    } cases[] = {
        {{"PASS " + pw + "\r\n"}, "PASS\r", {"PASS"}},
        {{"ACCT " + pw + "\n"}, "ACCT\r", {"ACCT"}},
        {{"ADAT " + pw + "\n"}, "ADAT\r", {"ADAT"}},
        {{"pass " + pw + "\n"}, "pass\r", {"pass"}},          // typed as a raw command
        {{"  Pass " + pw + "\n"}, "  Pass\r", {"  Pass"}},    // after leading blanks
        {{"\tadat " + pw + "\n"}, "\tadat\r", {"\tadat"}},
        {{"PASS" + pw + "\n"}, "PASS\r", {"PASS"}},           // no blank after the verb
        {{"USER bob\r\nPASS " + pw + "\r\n", "SYST\r\n"}, "USER bob\rPASS\rSYST\r", {"USER bob", "PASS", "SYST"}},
        // Everything after the verb in its text goes, so a line end inside
        // the argument does not end the mask.
        {{"USER bob\r\nPASS " + pw + "\r\nSYST\r\n"}, "USER bob\rPASS\r", {"USER bob", "PASS"}},
        {{"PASS pw\nsecret-tail\r\n"}, "PASS\r", {"PASS"}},
        // An open line before the text does not hide the verb.
        {{"Connecting...", "PASS " + pw + "\r\n"}, "Connecting...PASS\r", {"Connecting...PASS"}},
        {{"Connecting...", "PA", "SS " + pw + "\r\n"}, "Connecting...PASS\r", {"Connecting...PASS"}},
        {{"US", "PASS " + pw + "\r\n"}, "USPASS\r", {"USPASS"}},
        // A verb whose text has no line end masks its line into the next
        // text, and only up to that text's first line end.
        {{"PASS", " " + pw + "\r\n230 in\r\n"}, "PASS\r230 in\r", {"PASS", "230 in"}},
        {{"PASS " + pw + "\r\n", "230 in\r\n"}, "PASS\r230 in\r", {"PASS", "230 in"}},
        {{"PA", "SS ", pw.substr(0, 4), pw.substr(4) + "\n"}, "PASS\r", {"PASS"}},  // one line, several calls
        {{"   ", "PASS " + pw + "\n"}, "   PASS\r", {"   PASS"}},
        {{"PASV\n"}, "PASV\r", {"PASV"}},  // other verbs keep their text
        {{"USER pass word\n"}, "USER pass word\r", {"USER pass word"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.parts));
        test_support::ClearTextWindow(window);
        // The recorder is not emptied between cases, so this count marks where the lines of this
        // case begin.
        const size_t loggedBefore = LoggedLines().size();
        WriteParts(c.parts);
        EXPECT_EQ(WindowText(), c.window);
        const std::vector<std::string> logged = LoggedLines();
        // Compares the whole tail, so a surplus or an empty line fails as well as a wrong one. The
        // cast gives the iterator the signed offset it works with.
        EXPECT_EQ(std::vector<std::string>(logged.begin() + long(loggedBefore), logged.end()), c.log);
    }
}

TEST_F(TranscriptTest, SecretArgumentsNeverReachTheSystemLogFile)
{
    // The verbs vary in case and in leading blanks, so the file check also covers matching that
    // ignores both.
    for (const char* verb : {"PASS", "pass", " Acct", "ADAT", "\tpASs"}) tprintf("%s %s\r\n", verb, kPassword);
    // A plain line written last. Finding it in the file shows that the lines before it had their
    // chance to arrive, so the missing password is not just the result of an empty or unfinished
    // file.
    tprintf("end of secrets\n");
    Utilities::Logging::shared().transcriptLog()->flush();

    const std::string file = test_support::ReadFile(platform::SystemLogFilePath());
    EXPECT_THAT(file, HasSubstr("transcript info: end of secrets"));
    // The masked line itself is still logged: the verb stays as typed, with its tab, and only the
    // argument is gone.
    EXPECT_THAT(file, HasSubstr("transcript info: \tpASs"));
    EXPECT_THAT(file, Not(HasSubstr(kPassword)));
    EXPECT_THAT(WindowText(), Not(HasSubstr(kPassword)));
}

TEST_F(TranscriptTest, BlanksThatEndALineShowAsDiamonds)
{
    const std::string two = std::string(kDiamond) + kDiamond;
    // Whether a blank ends its line is known only when the line end comes. "abc " followed by "
    // \n" therefore gives two marks, although each call brought one blank, and "abc  " followed by
    // "x\n" gives none.
    const struct {
        std::vector<std::string> parts;
        std::string window;
        std::vector<std::string> log;
    } cases[] = {
        {{"abc  \n"}, "abc" + two + "\r", {"abc" + two}},
        {{"a b\n"}, "a b\r", {"a b"}},                          // inner blanks stay
        {{"abc ", " \n"}, "abc" + two + "\r", {"abc" + two}},  // a run split across two texts
        {{"abc  ", "x\n"}, "abc  x\r", {"abc  x"}},            // shown once, unmarked, when the line goes on
        {{"  \n"}, two + "\r", {two}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.parts));
        test_support::ClearTextWindow(window);
        const size_t loggedBefore = LoggedLines().size();
        WriteParts(c.parts);
        EXPECT_EQ(WindowText(), c.window);
        const std::vector<std::string> logged = LoggedLines();
        EXPECT_EQ(std::vector<std::string>(logged.begin() + long(loggedBefore), logged.end()), c.log);
    }
}

TEST_F(TranscriptTest, MarksThatWouldOverflowTheLongestTextAreLeftOutFromThereOn)
{
    // 4,091 bytes: marking the first run would make 4,095, one too many; the
    // second run alone would fit but stays unmarked too.
    const std::string text = std::string(4085, 'a') + "  \n" + "b \n";
    // The two runs and their line ends add 3 + 3 bytes to the 4,085. Marking the first run adds 4
    // bytes and passes the limit of 4,094. Marking only the second would add 2 and give 4,093, but
    // marking stops at the first run that does not fit.
    tprintf("%s", text.c_str());
    EXPECT_EQ(WindowText(), std::string(4085, 'a') + "  \rb \r");
}

TEST_F(TranscriptTest, LongTextIsCutWithoutSplittingACharacter)
{
    // 4,093 bytes, then a two-byte character across the 4,094-byte limit.
    const std::string text = std::string(4093, 'x') + "\xC3\xA9" + "tail";
    // The character takes bytes 4,094 and 4,095, so a cut at the limit would keep half of it. The
    // cut moves back to 4,093 and drops the character whole, with the tail behind it.
    tprintf("%s", text.c_str());
    EXPECT_EQ(WindowText(), std::string(4093, 'x'));
    // Clearing the window would not close this line, and the next text would continue it.
    tprintf("\n");  // ends the cut line for the next test
    test_support::ClearTextWindow(window);
    // The same text with a line end that lies beyond the cut. The line must still end, or whatever
    // is written next would be joined to it.
    tprintf("%s\n", text.c_str());
    EXPECT_EQ(WindowText(), std::string(4093, 'x') + "\r") << "the cut line ends with its text";
}

TEST_F(TranscriptTest, TextsAfterALongCutTextKeepTheirOwnLines)
{
    const std::string pw = kPassword;
    // 5,006 bytes, so its line end is cut away too. The log is expected to hold 4,093 bytes of it,
    // which with one line end make 4,094.
    const std::string longReply = "150 " + std::string(5000, 'r') + "\r\n";
    // The mask has to last to the end of this text even though most of it, the line end included,
    // lies beyond the cut, and must not spill over into the reply that follows.
    const std::string longAdat = "ADAT " + std::string(6000, 'A') + "\r\n";
    const struct {
        std::vector<std::string> parts;
        std::vector<std::string> log;
    } cases[] = {
        {{longReply, "PASS " + pw + "\r\n"}, {longReply.substr(0, 4093), "PASS"}},
        {{longAdat, "335 ADAT=" + std::string(600, 'B') + "\r\n", "PBSZ 0\r\n"},
         {"ADAT", "335 ADAT=" + std::string(600, 'B'), "PBSZ 0"}},
        {{"ADAT " + std::string(6000, 'A'), "\r\n", "335 ok\r\n"}, {"ADAT", "335 ok"}},
    };
    for (const auto& c : cases) {
        // Only the first eight characters name the case, since the texts run to thousands.
        SCOPED_TRACE(c.parts.front().substr(0, 8));
        test_support::ClearTextWindow(window);
        const size_t loggedBefore = LoggedLines().size();
        WriteParts(c.parts);
        const std::vector<std::string> logged = LoggedLines();
        EXPECT_EQ(std::vector<std::string>(logged.begin() + long(loggedBefore), logged.end()), c.log);
        EXPECT_THAT(WindowText(), Not(HasSubstr(pw)));
        EXPECT_THAT(WindowText(), Not(HasSubstr("AAAA")));
    }
}

TEST_F(TranscriptTest, EveryKindOfLineEndEndsOneLine)
{
    // The "\r" that ends the first text and the "\n" that begins the second are one line end split
    // over two calls. Taking them for two would put an empty line between "d" and "e".
    WriteParts({"a\r\nb\rc\nd\r", "\ne\n"});
    EXPECT_EQ(WindowText(), "a\rb\rc\rd\re\r");
    const std::vector<std::string> logged = LoggedLines();
    // Stops the test before end() - 5 could reach in front of the first element.
    ASSERT_GE(logged.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(logged.end() - 5, logged.end()),
              (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(TranscriptTest, ALineWrittenInPartsReachesTheLogOnceWhenItEnds)
{
    const size_t before = LoggedLines().size();
    tprintf("USER x");
    EXPECT_EQ(WindowText(), "USER x") << "the window shows text at once";
    // The open line is not yet in the log, so a caller that builds a line in pieces does not leave
    // a fragment there for each piece.
    EXPECT_EQ(LoggedLines().size(), before) << "the log waits for the line end";
    tprintf("\n");
    const std::vector<std::string> logged = LoggedLines();
    ASSERT_EQ(logged.size(), before + 1);
    EXPECT_EQ(logged.back(), "USER x");
}

TEST_F(TranscriptTest, LogCopyFollowsTheTranscriptInDebugLogPreference)
{
    // The test keeps its own pointer and flips the flag after installing, so the preference has to
    // be looked up as texts are written and not just once at installation.
    const auto settings = std::make_shared<test_support::FakeTranscriptSettings>();
    settings->inDebugLog = false;
    Utilities::InstallTranscriptSettings(settings);
    const size_t before = LoggedLines().size();
    tprintf("not for the log\n");
    EXPECT_EQ(LoggedLines().size(), before);
    EXPECT_EQ(WindowText(), "not for the log\r") << "the window still shows it";

    settings->inDebugLog = true;
    tprintf("for the log\n");
    EXPECT_EQ(LoggedLines().back(), "for the log");
}

TEST_F(TranscriptTest, WindowIsOneHiddenTranscriptWindowPrunedBeforeEachText)
{
    const auto state = test_support::TextWindowState(window);
    EXPECT_EQ(state->title, "Ludra Transcript");
    EXPECT_FALSE(state->visible) << "hidden unless \"TranscriptVisible\" is on";
    // The handles are separate objects, so the controllers behind them are compared.
    EXPECT_EQ(GetTranscriptWindow().controller(), window.controller()) << "one window for the whole process";

    tprintf("one\n");
    tprintf("two\n");
    const auto prunes = test_support::TextWindowState(window)->prunes;
    // One prune for each of the two tprintf calls.
    ASSERT_EQ(prunes.size(), 2u);
    EXPECT_EQ(prunes[0], (std::pair<uint32_t, uint32_t>(100000, 2000)));
}

// Lines held for a listing reach the window and the log exactly as the
// same texts written one tprintf call each: masked, marked, pruned before
// each text, in order with the texts written around them.
TEST_F(TranscriptTest, HeldLinesShowAsSeparateCallsWouldAndInOrder)
{
    const std::string pw = kPassword;
    // The flag says whether the text may be held. Held texts have no line end of their own. The
    // free texts between them leave a line open, end in "\r" or begin with "\n", so a held line
    // has to join, follow or end a line just as a written one would. The 4,093 and 4,094 byte
    // lines lie on either side of the cut once their line end is added.
    const std::vector<std::pair<bool, std::string>> texts = {
        {false, "150 Here comes the listing.\n"},
        {true, "-rw-r--r--    1 0  0  6 Dec 24  2019 one.txt"},
        {true, "-rw-r--r--    1 0  0  6 Dec 24  2019 two blanks  "},
        {true, "PASS " + pw},
        {true, "caf\xC3\xA9 and \xE9t\xE9"},
        {false, "a note without its line end "},
        {true, "-rw-r--r--    1 0  0  6 Dec 24  2019 after the note"},
        {true, std::string(5000, 'x')},
        {false, "a reply that ends with a carriage return\r"},
        {true, "-rw-r--r--    1 0  0  6 Dec 24  2019 after the carriage return"},
        {false, "\na line feed of its own\n"},
        {true, "  pass " + pw},
        {true, "\tAcCt " + pw},
        {true, "ab"},
        {true, "ADA"},
        {true, "with\ra carriage return inside"},
        {true, std::string(4093, 'y')},
        {true, std::string(4094, 'z')},
        {false, "226 Directory send OK.\n"},
    };
    // Writes the whole list once and returns the window text, the new log lines and the number of
    // prunes. With holding off, a held entry goes through tprintf with the "\n" that
    // TranscriptHoldLine would supply, which gives the result to compare with.
    auto write = [&](bool holding) {
        test_support::ClearTextWindow(window);
        const size_t logged = LoggedLines().size();
        const size_t prunes = test_support::TextWindowState(window)->prunes.size();
        for (const auto& [held, text] : texts) {
            if (held && holding) {
                TranscriptHoldLine(text.c_str());
            } else {
                tprintf(held ? "%s\n" : "%s", text.c_str());
            }
        }
        // The last text came through tprintf: nothing waits any more.
        const std::string shown = WindowText();
        // Reading the log returns all lines since SetUp, so those of the earlier run are cut off
        // before the comparison.
        std::vector<std::string> lines = LoggedLines();
        lines.erase(lines.begin(), lines.begin() + long(logged));
        return std::tuple(shown, lines, test_support::TextWindowState(window)->prunes.size() - prunes);
    };
    const auto [separateWindow, separateLog, separatePrunes] = write(false);
    const auto [heldWindow, heldLog, heldPrunes] = write(true);
    EXPECT_EQ(heldWindow, separateWindow);
    EXPECT_EQ(heldLog, separateLog);
    EXPECT_EQ(heldPrunes, separatePrunes);
    // Equal counts alone could both be wrong, so the number is also checked against the list. It
    // counts texts and not lines: the text with a "\r" inside makes two lines but one prune.
    EXPECT_EQ(heldPrunes, texts.size()) << "pruned before each text";
    EXPECT_THAT(heldWindow, Not(HasSubstr(pw)));
    EXPECT_THAT(heldWindow, HasSubstr(std::string("two blanks") + kDiamond + kDiamond + "\r"));
}

// What is held shows once the main run loop has run a pass, or whenever
// the window is asked for.
TEST_F(TranscriptTest, HeldLinesShowAfterAPassOfTheRunLoopOrWhenTheWindowIsAskedFor)
{
    TranscriptHoldLine("first");
    // One pass of the main loop is enough to show the held line. The check that follows does not
    // ask for the window, so the pass alone must have done it.
    platform::RunLoop::Main().dispatchPending();
    EXPECT_EQ(WindowText(), "first\r");
    TranscriptHoldLine("second");
    // Here no loop pass runs: the call to GetTranscriptWindow() is what brings the second line
    // out.
    EXPECT_EQ(test_support::TextWindowState(GetTranscriptWindow())->text, "first\rsecond\r");
    TranscriptHoldLine("third");
    TranscriptFlushHeldLines();
    EXPECT_EQ(WindowText(), "first\rsecond\rthird\r");
    // Releasing held lines feeds the log as well as the window.
    EXPECT_EQ(LoggedLines().back(), "third");
}

TEST_F(TranscriptTest, TranscriptLogWritesOneLine)
{
    // The format has no line end, yet the window shows "\r" after the text: TranscriptLog adds it,
    // where tprintf leaves that to its caller.
    TranscriptLog("%s has %d items", "folder", 3);
    EXPECT_EQ(WindowText(), "folder has 3 items\r");
}

}  // namespace
