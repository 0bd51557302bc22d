// Mirror documents: the reader's table of documents, the writer's lines and
// what opening a document starts or shows.
#include "engine/commands/commands.h"
#include "engine/documents/mirror_document.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/location_for_address.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

ItemAccessSpecConstPtr Location(const std::string& url) { return test_support::LocationForAddress(url); }

// Each row is parsed first and judged afterwards. The parsed fields are compared for refused
// documents too: the parser keeps what it could read, and CheckMirrorDocument gives the verdict, 0
// or -50.
TEST(MirrorDocumentReader, TableOfDocuments)
{
    const std::string existing = MakeScratchFolder("local").string();
    // Builds the colon form of the scratch folder: /tmp/x becomes "Root:tmp:x:". Iterating an
    // absolute path yields "/" as its first part, which is skipped because "Root" already stands
    // for it.
    std::string hfs = "Root";
    for (const auto& part : std::filesystem::path(existing)) {
        if (part != "/") hfs += ":" + part.string();
    }
    hfs += ":";
    // The first line takes 15 bytes and the filler ends 3 bytes before the limit, which leaves
    // room for the CR and "UP". The cut-off thus falls inside UPLOAD, and DOWNLOAD lies wholly
    // behind it, so the document has no direction.
    const std::string big = "URL ftp://h/a/\r" + std::string(16384 - 15 - 3, 'x') + "\rUPLOAD\rDOWNLOAD\r";

    const std::string longest = "ftp://h/" + std::string(500, 'p') + "/";
    const std::string tooLong = "ftp://k/" + std::string(501, 'q') + "/";
    struct Case {
        const char* what;
        std::string text;
        std::string first;
        std::string second;
        int direction;  // -1 unset, 0 download, 1 upload
        int firstAuth, secondAuth;
        // folder says that PATH led to an existing folder, folderMissing that it named one that
        // wasn't found. Both are false when PATH is absent or was ignored because URL2 came first.
        bool firstEncrypt, secondEncrypt, strays, atOnce, folder, folderMissing;
        int32_t check;
    };
    // Rows are positional, so a new field in Case has to be added to each of them at the same
    // place. The order of lines inside a document matters as well: several rows hold the same keys
    // in a different order and expect another result.
    const Case cases[] = {
        {"CR", "URL ftp://h/a/\rURL2 ftp://k/b/\rUPLOAD\rNOPROMPT\r", "ftp://h/a/", "ftp://k/b/", 1, 0, 0, false,
         false, false, true, false, false, 0},
        {"LF", "URL ftp://h/a/\nURL2 ftp://k/b/\nDOWNLOAD\nDELETESTRAYS\n", "ftp://h/a/", "ftp://k/b/", 0, 0, 0,
         false, false, true, false, false, false, 0},
        {"CR LF", "URL ftp://h/a/\r\nURL2 ftp://k/b/\r\nUPLOAD\r\n", "ftp://h/a/", "ftp://k/b/", 1, 0, 0, false, false,
         false, false, false, false, 0},
        {"ENCRYPT2 before ENCRYPT", "URL ftp://h/a/\rURL2 ftp://k/b/\rENCRYPT2\rUPLOAD\r", "ftp://h/a/",
         "ftp://k/b/", 1, 0, 0, false, true, false, false, false, false, 0},
        {"security lines before the address are overwritten", "ENCRYPT2\rENCRYPT\rURL2 ftp://k/b/\rURL ftp://h/a/\rAUTHMETHOD 260\rAUTHMETHOD2 x1\rUPLOAD",
         "ftp://h/a/", "ftp://k/b/", 1, 4, 1, false, false, false, false, false, false, 0},
        {"later security lines win", "URL ftp://h/a/\rAUTHMETHOD 2\rENCRYPT\rAUTHMETHOD2 1\rURL2 ftp://k/b/\rUPLOAD",
         "ftp://h/a/", "ftp://k/b/", 1, 2, 0, true, false, false, false, false, false, 0},
        {"first URL that parses wins", "URL not an address\rURL ftp://h/a/\rURL ftp://z/\rURL2 sftp://k/\rUPLOAD",
         "ftp://h/a/", "sftp://k/", 1, 0, 3, false, true, false, false, false, false, 0},
        {"first direction wins", "URL ftp://h/a/\rURL2 ftp://k/\rDOWNLOAD\rUPLOAD\r", "ftp://h/a/", "ftp://k/", 0,
         0, 0, false, false, false, false, false, false, 0},
        {"a password is kept", "URL ftp://joe:secret@h/a/\rURL2 ftp://k/\rUPLOAD", "ftp://joe:secret@h/a/",
         "ftp://k/", 1, 0, 0, false, false, false, false, false, false, 0},
        {"16384-byte cut-off", big, "ftp://h/a/", "", -1, 0, 0, false, false, false, false, false, false, -50},
        {"no direction", "URL ftp://h/a/\rURL2 ftp://k/\r", "ftp://h/a/", "ftp://k/", -1, 0, 0, false, false, false,
         false, false, false, -50},
        {"no URL", "URL2 ftp://k/\rUPLOAD\r", "", "ftp://k/", 1, 0, 0, false, false, false, false, false, false,
         -50},
        {"lower-case keys match nothing", "url ftp://h/a/\rupload\r", "", "", -1, 0, 0, false, false, false, false,
         false, false, -50},
        {"PATH that exists", "URL ftp://h/a/\rPATH " + hfs + "\rURL2 ftp://k/\rUPLOAD\r", "ftp://h/a/", "", 1, 0, 0,
         false, false, false, false, true, false, 0},
        {"missing PATH does not block URL2", "URL ftp://h/a/\rPATH Root:no:such:\rURL2 ftp://k/\rUPLOAD\r",
         "ftp://h/a/", "ftp://k/", 1, 0, 0, false, false, false, false, false, true, 0},
        {"URL2 first blocks PATH", "URL ftp://h/a/\rURL2 ftp://k/\rPATH " + hfs + "\rUPLOAD\r", "ftp://h/a/",
         "ftp://k/", 1, 0, 0, false, false, false, false, false, false, 0},
        {"an address of 509 bytes", "URL " + longest + "\rURL2 ftp://k/\rUPLOAD\r", longest, "ftp://k/", 1, 0, 0,
         false, false, false, false, false, false, 0},
        {"an address of 510 bytes is kept whole and refused", "URL ftp://h/a/\rURL2 " + tooLong + "\rUPLOAD\r",
         "ftp://h/a/", tooLong, 1, 0, 0, false, false, false, false, false, false, -50},
    };
    for (const Case& c : cases) {
        // Names the row in each failure message, since the expectations below are shared by all
        // rows.
        SCOPED_TRACE(c.what);
        const MirrorDocument document = ParseMirrorDocument(c.text);
        EXPECT_EQ(document.first.url, c.first);
        EXPECT_EQ(document.second.url, c.second);
        // Folds the optional direction into one number, so that a missing direction (-1) can be
        // told from a download (0). The first direction line counts: DOWNLOAD followed by UPLOAD
        // gives 0.
        EXPECT_EQ(document.left_to_right ? int(*document.left_to_right) : -1, c.direction);
        // An address line sets the authentication anew, so AUTHMETHOD counts only after its URL:
        // "AUTHMETHOD2 1" before URL2 ends as 0. The number is read loosely: 260 gives 4, which is
        // 260 less 256, and "x1" gives 1. An sftp address brings 3 by itself.
        EXPECT_EQ(document.first.authentication, c.firstAuth);
        EXPECT_EQ(document.second.authentication, c.secondAuth);
        // Encryption follows the same order rule: ENCRYPT ahead of its URL is lost. ENCRYPT2 sets
        // only the second side, even where no ENCRYPT line is present.
        EXPECT_EQ(document.first.encrypt, c.firstEncrypt);
        EXPECT_EQ(document.second.encrypt, c.secondEncrypt);
        EXPECT_EQ(document.delete_strays, c.strays);
        EXPECT_EQ(document.start_at_once, c.atOnce);
        // PATH and URL2 compete for the second side, and the first usable one wins. An existing
        // PATH leaves second.url empty, and an earlier URL2 leaves folder unset. A PATH that isn't
        // found doesn't take the side, so a later URL2 still counts.
        EXPECT_EQ(document.folder.has_value(), c.folder);
        // A failed EXPECT doesn't stop the test, so the optional is checked again before it is
        // dereferenced.
        if (c.folder && document.folder) {
            EXPECT_EQ(document.folder->string(), existing);
        }
        EXPECT_EQ(document.folder_not_found, c.folderMissing);
        // A folder that wasn't found is no reason for refusal: that row expects 0. The rows with
        // -50 lack a direction or a first address, or have an address that is too long.
        EXPECT_EQ(CheckMirrorDocument(document), c.check);
    }
}

TEST(MirrorDocumentWriter, LinesInOrderWithoutPasswords)
{
    MirrorDocumentSettings local;
    // The colon separates folders in the written path, so the one inside "my:site" has to be
    // exchanged: the line reads "my/site".
    local.leftFolder = std::filesystem::path("/home/joe/my:site");
    // The password and prot=p must both vanish from the address. The protection comes back as the
    // ENCRYPT line, and auth=gssapi stays in the address, under the scheme x-ftps.
    local.right = Location("ftps://joe:secret@h/pub/;auth=gssapi;prot=p");
    local.leftToRight = false;
    local.deleteStrays = true;
    EXPECT_EQ(MirrorDocumentText(local),
              "URL x-ftps://joe:@h/pub/;auth=gssapi\rENCRYPT\rPATH Root:home:joe:my/site:\rDOWNLOAD\r"
              "DELETESTRAYS\r");

    MirrorDocumentSettings servers;
    servers.left = Location("ftps://ann:pw@h/a/");
    servers.right = Location("sftp://bob:pw@k/b/");
    // leftToRight isn't set here, and the text has UPLOAD, so left to right is the default. The
    // left server becomes URL and the right one URL2.
    servers.startAtOnce = true;
    const std::string text = MirrorDocumentText(servers);
    // Only the ftps side gets an ENCRYPT line; the sftp side is written without ENCRYPT2. The
    // colon after the user name stays although the password is gone.
    EXPECT_EQ(text, "URL ftps://ann:@h/a/\rENCRYPT\rURL2 sftp://bob:@k/b/\rUPLOAD\rNOPROMPT\r");
    EXPECT_EQ(text.find("pw"), std::string::npos);

    // What the writer writes reads back as the same settings.
    const std::filesystem::path file = MakeScratchFolder("written") / "Mirror document.ludraMirror";
    WriteMirrorDocument(file, servers);
    const MirrorDocument read = ParseMirrorDocument(ReadFile(file));
    EXPECT_EQ(read.first.url, "ftps://ann:@h/a/");
    // The text contains no AUTHMETHOD line, so the 4 comes from the ftps address itself.
    EXPECT_EQ(read.first.authentication, 4);
    EXPECT_TRUE(read.first.encrypt);
    EXPECT_EQ(read.second.url, "sftp://bob:@k/b/");
    // With value_or a lost direction fails this expectation instead of reading an empty optional.
    EXPECT_TRUE(read.left_to_right.value_or(false));
    EXPECT_TRUE(read.start_at_once);
    EXPECT_FALSE(read.delete_strays);
}

class MirrorDocumentOpening : public EngineWindowTest {
protected:
    // Goes through a real file, so reading, parsing, checking and opening all take part. The
    // result is the engine's code: 0 when a window was shown or a mirror started, otherwise the
    // error.
    int32_t Open(const std::string& text)
    {
        const std::filesystem::path file = MakeScratchFolder("doc") / "m.ludraMirror";
        WriteFile(file, text);
        return open_mirror_document(file);
    }
};

TEST_F(MirrorDocumentOpening, DeletingStraysAlwaysAsksFirst)
{
    const std::string folder = MakeScratchFolder("site").string();
    std::string hfs = "Root";
    for (const auto& part : std::filesystem::path(folder)) {
        if (part != "/") hfs += ":" + part.string();
    }
    // NOPROMPT asks for a start at once, but together with DELETESTRAYS it must only show the
    // mirror window. The result is still 0, and the checks below make sure that no command was set
    // and the window stayed idle.
    EXPECT_EQ(Open("URL ftp://tester:pw@127.0.0.1/home/tester/\rPATH " + hfs + ":\rDOWNLOAD\rDELETESTRAYS\rNOPROMPT\r"),
              0);
    EXPECT_EQ(EngineCallsStartingWith("ShowMirrorWindow"),
              std::vector<std::string>{"ShowMirrorWindow " + folder +
                                       " ftp://tester:pw@127.0.0.1/home/tester/ download strays"});
    EXPECT_EQ(tw->cur_cmd, 0u);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
}

TEST_F(MirrorDocumentOpening, WindowSidesAndRefusals)
{
    // Without NOPROMPT a complete document only fills the mirror window. AUTHMETHOD2 and ENCRYPT2
    // show up in the second address, as ;auth=gssapi and the scheme x-ftps.
    EXPECT_EQ(Open("URL ftp://h/a/\rURL2 ftps://k/b/;auth=gssapi\rAUTHMETHOD2 1\rENCRYPT2\rDOWNLOAD\r"), 0);
    // The missing folder overrides NOPROMPT: the window opens with "-" in the folder's place. The
    // folder side is listed first, although URL comes before PATH in the document.
    EXPECT_EQ(Open("URL ftp://h/a/\rPATH Root:gone:\rUPLOAD\rNOPROMPT\r"), 0);
    EXPECT_EQ(EngineCallsStartingWith("ShowMirrorWindow"),
              (std::vector<std::string>{"ShowMirrorWindow ftp://h/a/ x-ftps://k/b/;auth=gssapi download",
                                        "ShowMirrorWindow - ftp://h/a/ upload"}));
    // Drops the two windows shown above, so that the last expectation speaks only for the refused
    // documents.
    EngineCalls().clear();
    EXPECT_EQ(Open("URL ftp://h/a/\rURL2 ftp://k/\r"), -50);
    EXPECT_EQ(Open("UPLOAD\r"), -50);
    // A file that doesn't exist gives -43, the Mac's file-not-found code, and not the -50 of a
    // document that was read but refused.
    EXPECT_EQ(open_mirror_document(MakeScratchFolder("none") / "absent.ludraMirror"), -43);
    EXPECT_TRUE(EngineCallsStartingWith("ShowMirrorWindow").empty());
}

// One server spelt two ways, or reached once with TLS, is still one server:
// a document that would mirror a folder into its own inside starts nothing.
TEST_F(MirrorDocumentOpening, OneServerUnderTwoNamesIsNotMirroredIntoItself)
{
    TransferWindow* other = OpenTestWindow();
    // The pairs differ in how the server is written: a number against localhost, then capitals and
    // TLS as well, then TLS on one side only. The first two put the target inside the source. The
    // third names the same folder twice, once without the final slash, so slashes mustn't matter
    // either.
    const char* documents[] = {
        "URL ftp://tester:pw@127.0.0.1/home/tester/sub/\rURL2 ftp://tester:pw@localhost/home/tester/sub/inner/\r"
        "UPLOAD\rNOPROMPT\r",
        "URL ftp://tester:pw@127.0.0.1/home/tester/sub/\rURL2 ftps://tester:pw@LocalHost/home/tester/sub/inner/\r"
        "UPLOAD\rNOPROMPT\r",
        "URL ftp://tester:pw@127.0.0.1/home/tester/sub/\rAUTHMETHOD 4\rENCRYPT\r"
        "URL2 ftp://tester:pw@127.0.0.1/home/tester/sub\rDOWNLOAD\rNOPROMPT\r",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        EXPECT_EQ(Open(document), -50);
        // Being refused isn't enough: neither window may have been given a command, and they may
        // not have been linked before the check.
        EXPECT_EQ(tw->cur_cmd, 0u);
        EXPECT_EQ(other->cur_cmd, 0u);
        EXPECT_EQ(tw->partner, nullptr);
    }
    CloseTestWindow(other);
}

TEST_F(MirrorDocumentOpening, AServerToServerMirrorStartsAndLinksTheWindows)
{
    TransferWindow* other = OpenTestWindow();
    // Both windows must be connected before the document opens, so that the mirror has one for
    // each address. The log is cleared afterwards, to leave only what the opening causes.
    ConnectTestWindow(other);
    EngineCalls().clear();
    // DOWNLOAD: from URL2's folder into URL's.
    EXPECT_EQ(Open("URL ftp://tester@127.0.0.1/home/tester/a/\rURL2 ftp://tester@127.0.0.1/home/tester/b/\r"
                   "DOWNLOAD\rNOPROMPT\r"),
              0);
    EXPECT_TRUE(EngineCallsStartingWith("ShowMirrorWindow").empty());
    ASSERT_NE(tw->partner, nullptr);
    EXPECT_EQ(tw->partner, other);
    EXPECT_EQ(other->partner, tw);
    // With DOWNLOAD the files go into URL's folder, so tw is the receiving side and gets the put
    // command, while its partner gets the matching get. UPLOAD would turn the direction round.
    EXPECT_EQ(tw->cur_cmd, uint32_t(cmd_TransferPut));
    EXPECT_EQ(other->cur_cmd, uint32_t(cmd_TransferGet));
    EXPECT_EQ(tw->cmd_flags, 0x2000u);  // mirror, deleting nothing
    EXPECT_EQ(other->cmd_flags, 0x2000u);
    // The windows are unlinked by hand because the mirror was only started, not run to its end,
    // and other is about to close while tw still points to it.
    tw->partner = other->partner = nullptr;
    CloseTestWindow(other);
}

}  // namespace
