// URL command texts and the old-style shortcut files that carry them: what
// each kind of line starts, the security lines, line ends, failures that stop
// the text, and the file reader's limits.
#include "engine/commands/commands.h"
#include "engine/documents/old_shortcut_files.h"
#include "engine/documents/url_command_texts.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_window_test.h"
#include "support/resource_fork_builder.h"
#include "support/test_home.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "system/fork.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

std::vector<std::string> Names(const TransferWindow* tw)
{
    std::vector<std::string> names;
    CodedFFname entry;
    for (int i = 1; tw->namelist && tw->namelist->Get(i, entry); ++i) names.push_back(entry.name);
    return names;
}

TEST(LegacyAuthLine, MechanismAndProtectionWords)
{
    struct Case {
        const char* line;
        bool taken;
        int authentication;
        int encrypt;
    };
    const Case cases[] = {
        {"AUTH GSSAPI CLEAR", true, 1, 0},      {"AUTH KRB4 BOTH", true, 2, 1},
        {"AUTH GSSAPI INTEGRITY", true, 1, 1},  {"AUTH TLS ENCRYPTION", true, 4, 1},
        {"AUTH KERBEROS CLEAR", false, 0, 0},   {"auth GSSAPI CLEAR", false, 0, 0},
        {"GET ftp://h/", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CodedURL record;
        CodedURLInitHeader(record);
        record.encrypt = 0;
        EXPECT_EQ(ParseLegacyAuthLine(c.line, record), c.taken);
        EXPECT_EQ(record.authentication, c.authentication);
        EXPECT_EQ(record.encrypt, c.encrypt);
    }
}

using UrlCommandTexts = EngineWindowTest;

TEST_F(UrlCommandTexts, DownloadLinesMakeOneCommandWhateverTheLineEnds)
{
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        set_state(tw, WindowState::IDLE);
        tw->cur_cmd = 0;
        const std::string text = std::string("get ftp://tester@127.0.0.1/home/tester/x") + end +
                                 "GET ftp://tester@127.0.0.1/home/tester/a" + end + "TXT ftp://joe:secret@other/b/c" + end;
        EXPECT_EQ(do_url_commands({}, text), 0);
        EXPECT_EQ(tw->cur_cmd, uint32_t(cmd_Get));
        // The further address keeps no password: names reach error texts.
        EXPECT_EQ(Names(tw), (std::vector<std::string>{"a", "ftp://joe@other/b/c"}));
    }
}

TEST_F(UrlCommandTexts, FetchAndFolderLines)
{
    EXPECT_EQ(do_url_commands({}, "FCH ftp://tester@127.0.0.1/home/tester/readme\r"), 0);
    EXPECT_EQ(tw->cur_cmd, uint32_t(cmd_OpenOrGet));
    EXPECT_EQ(Names(tw), std::vector<std::string>{"readme"});

    set_state(tw, WindowState::IDLE);
    tw->cur_cmd = 0;
    EXPECT_EQ(do_url_commands({}, "DIR ftp://tester@127.0.0.1/srv/pub/\r"), 0);
    EXPECT_EQ(tw->cur_cmd, uint32_t(cmd_ChangeFolder));
    EXPECT_EQ(Names(tw), std::vector<std::string>{""});

    // An AUTH line naming another mechanism than the address's own leaves
    // the address as it is, and the command goes to the dispatcher (which
    // has no window for a TLS address here).
    for (const char* text : {"DIR ftps://h/\rAUTH GSSAPI CLEAR\r", "GET ftps://h/a\rAUTH KRB4 CLEAR\r"}) {
        EXPECT_EQ(do_url_commands({}, text), -108) << text;
    }
}

TEST_F(UrlCommandTexts, ARefusedCommandStopsTheTextAndItsDownloads)
{
    set_state(tw, WindowState::GET_RETRIEVING);  // busy: no window takes a command
    EXPECT_EQ(do_url_commands({}, "GET ftp://tester@127.0.0.1/home/tester/a\rDIR ftp://h/\r"), -108);
    EXPECT_EQ(tw->cur_cmd, 0u);
    // Unknown lines and addresses that do not parse are skipped silently.
    EXPECT_EQ(do_url_commands({}, "DIRftp://h/\rGET not an address\rhello\r"), 0);
    EXPECT_EQ(do_url_commands({}, ""), 0);
}

// A name or an address longer than an entry or a record holds is refused,
// never cut: a cut one would download another item. The text fails with
// paramErr, as a bad request does.
TEST_F(UrlCommandTexts, ADownloadWhoseNameDoesNotFitIsRefused)
{
    const std::string longName(600, 'n');
    EXPECT_EQ(do_url_commands({}, "GET ftp://tester@127.0.0.1/home/tester/" + longName + "\r"), -50);
    EXPECT_EQ(tw->cur_cmd, 0u);
    EXPECT_EQ(do_url_commands({}, "GET ftp://tester@127.0.0.1/home/tester/a\rGET ftp://tester@127.0.0.1/home/" +
                                      std::string(520, 'p') + "/b\r"),
              -50);
    EXPECT_EQ(tw->cur_cmd, 0u);
    // Escapes make the address longer than the line: 170 '&' take 510 bytes.
    EXPECT_EQ(do_url_commands({}, "DIR ftp://tester@127.0.0.1/" + std::string(170, '&') + "/\r"), -50);
    EXPECT_EQ(tw->cur_cmd, 0u);
}

TEST_F(UrlCommandTexts, AMirrorLineSeedsTheWindowWithTheFileFolder)
{
    const std::filesystem::path folder = MakeScratchFolder("upload-me");
    const std::filesystem::path file = MakeScratchFolder("shortcut") / "site";
    WriteFile(file, "MPT ftp://joe@h/www/\r");
    const Utilities::FileRef ref(file.string(), false);
    const Utilities::Alias alias(Utilities::FileRef(folder.string(), false));
    const std::vector<uint8_t>& record = alias.GetRecord();
    const std::vector<uint8_t> fork = BuildResourceFork({{0x534F5243, 128, std::string(record.begin(), record.end())}});
    Utilities::WriteResourceFork(ref, std::string(fork.begin(), fork.end()));

    EXPECT_EQ(run_shortcut_file(file), 0);
    EXPECT_EQ(EngineCallsStartingWith("ShowMirrorWindow"),
              std::vector<std::string>{"ShowMirrorWindow " + folder.string() + " ftp://joe@h/www/ upload strays"});

    // Without the resource the text fails and shows nothing.
    EngineCalls().clear();
    const std::filesystem::path bare = MakeScratchFolder("bare") / "site";
    WriteFile(bare, "MPT ftp://joe@h/www/\r");
    EXPECT_NE(run_shortcut_file(bare), 0);
    EXPECT_TRUE(EngineCallsStartingWith("ShowMirrorWindow").empty());
}

TEST(OldShortcutFiles, DataForkLimitAndTerminator)
{
    const std::filesystem::path folder = MakeScratchFolder("files");
    WriteFile(folder / "empty", "");
    WriteFile(folder / "full", std::string(kOldShortcutFileLimit, 'x'));
    WriteFile(folder / "over", std::string(kOldShortcutFileLimit + 1, 'x'));

    std::string text = "kept";
    EXPECT_EQ(open_shortcut_file(folder / "empty", text), 0);
    EXPECT_EQ(text, "kept\r");
    text.clear();
    EXPECT_EQ(open_shortcut_file(folder / "full", text), 0);
    EXPECT_EQ(text.size(), kOldShortcutFileLimit + 1);
    EXPECT_EQ(text.back(), '\r');
    text = "kept";
    EXPECT_EQ(open_shortcut_file(folder / "over", text), -108);
    EXPECT_EQ(open_shortcut_file(folder / "missing", text), -43);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(run_shortcut_file(folder / "empty"), 0);
}

}  // namespace
