// Opening a saved location's record: the command, folder and entry it makes
// for each kind of item, names refused before any local file is made, the
// whole status of a failure, and the protection a connection opens with.
#include "engine/connect/open_coded_url.h"

#include "core/error.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/window/transfer_window.h"
#include "model/protocol.h"
#include "model/security_options.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using namespace test_support;

namespace {

// Turns URLs into saved records and checks what opening them leads to. Parse and RecordFor build a
// record with a chosen item code; CodedURLCommandFor makes a command from it without opening a
// window, while open_coded_url goes on to ask the window glue for one and returns a status. The
// glue here notes the protection it was asked for and can be told to fail, so the tests see both
// what reaches the window and how an error comes back.
RemoteItemSpecPtr Parse(const std::string& url)
{
    return RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr,
                                   {&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP});
}

CodedURL RecordFor(const std::string& url, int16_t code)
{
    CodedURL record = CodedURLFromRemoteItemSpec(Parse(url), true);
    record.code = code;
    return record;
}

TEST(CodedURLCommand, FoldersOpenFilesAreFetchedFromTheirFolder)
{
    struct Case {
        const char* url;
        int16_t code;
        int32_t command;
        const char* name;
        const char* folder;
    };
    // Codes 3, 4 and -1 split the path at its last slash: "pub/a.txt" gives entry "a.txt" and
    // folder "pub/". Code 1 keeps "pub/docs/" whole with an empty name.
    const Case cases[] = {
        {"ftp://u@127.0.0.1/pub/docs/", 1, cmd_ChangeFolder, "", "pub/docs/"},
        {"ftp://u@127.0.0.1/pub/a.txt", 3, cmd_Get, "a.txt", "pub/"},
        {"ftp://u@127.0.0.1/pub/x", -1, cmd_OpenOrGet, "x", "pub/"},
        {"ftp://u@127.0.0.1/pub/link", 4, cmd_OpenOrGet, "link", "pub/"},
        // The server's top folder has no parent: the location stays.
        {"ftp://u@127.0.0.1/", 3, cmd_OpenOrGet, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CodedURL record = RecordFor(c.url, c.code);
        // Three different values, so a field copied into the wrong place would show. The 7 has to
        // come out as the session's retry count.
        record.date = 1234;
        record.size = 99;
        record.connectionOptions = 7;
        const CodedURLCommand command = CodedURLCommandFor(record);
        EXPECT_EQ(command.command, c.command);
        EXPECT_EQ(command.flags, 0x20000u | (c.code == 1 ? cmd_flag::folder_shortcut : 0))
            << "the double-click download flag, and a folder's mark of a folder shortcut";
        ASSERT_EQ(command.names.Count(), 1);
        CodedFFname entry;
        command.names.Get(1, entry);
        EXPECT_STREQ(entry.name, c.name);
        EXPECT_EQ(entry.code, c.code);
        EXPECT_EQ(entry.ldate, 1234);
        EXPECT_EQ(entry.size, 99);
        EXPECT_EQ(command.item->GetRemoteItemSpec()->GetPath(), c.folder);
        EXPECT_EQ(command.item->GetSessionOptions().GetRetryCount(), 7u);
    }
}

TEST(CodedURLCommand, NamesThatLeaveTheDownloadFolderAndBadAddressesAreRefused)
{
    // Percent escapes hide what the names really are: "%2E%2E" decodes to ".." and "a%00b"
    // contains a zero byte. Checking the URL text alone would miss both.
    for (const char* url : {"ftp://u@127.0.0.1/pub/%2E%2E", "ftp://u@127.0.0.1/pub/.", "ftp://u@127.0.0.1/pub/a%00b"}) {
        SCOPED_TRACE(url);
        // The same record is tried at both levels: building the command throws, and open_coded_url
        // turns that into the status -50.
        EXPECT_THROW(CodedURLCommandFor(RecordFor(url, 3)), NumericError);
        EXPECT_EQ(open_coded_url(RecordFor(url, 3), false), -50);
    }
    CodedURL garbage = RecordFor("ftp://u@127.0.0.1/pub/a.txt", 3);
    // The bad text is put into a finished record, because Parse is not expected to yield a
    // location for it.
    CodedURLSetLocation(garbage, "no address at all");
    EXPECT_EQ(open_coded_url(garbage, false), -50);
}

// Records the security each opened window was asked for.
class OpeningGlue : public RecordingGlue {
public:
    TransferWindow* FindOrOpenTransferWindow(const RemoteItemSpec& spec, int32_t, bool, TransferWindow*, bool,
                                             bool) override
    {
        // Noted before a possible failure is thrown, so a refused opening is recorded too. A
        // location without security options gives -1, which keeps it apart from the protection
        // levels.
        const SecurityOptionsPtr options = spec.GetSecurityOptions();
        protections.push_back(options ? int(options->GetProtectionType()) : -1);
        if (failWith != 0) throw OSError(failWith);
        return OpenTestWindow();
    }
    std::vector<int> protections;
    int32_t failWith = 0;
};

class OpenCodedURLTest : public EngineWindowTest {
protected:
    OpenCodedURLTest() : EngineWindowTest(false) {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        auto installed = std::make_unique<OpeningGlue>();
        // The glue owns itself through the installed pointer; the fixture keeps this one to read
        // the notes and set the failure.
        glue = installed.get();
        InstallTransferWindowGlue(std::move(installed));
    }
    void TearDown() override
    {
        // Closes the windows the glue opened during the test. The fixture's own window is left
        // out, because the base class takes care of it.
        for (int slot = 0; slot < kTransferWindowCount; ++slot)
            if (&twinds[slot] != tw && twinds[slot].mAnnex) {
                twinds[slot].protocol.reset();
                CloseTestWindow(&twinds[slot]);
            }
        EngineWindowTest::TearDown();
    }
    OpeningGlue* glue = nullptr;
};

TEST_F(OpenCodedURLTest, OpeningNeverWeakensKerberosProtectionAndTLSKeepsItsTwoLevels)
{
    using Auth = SecurityOptions::AuthenticationType;
    using Prot = SecurityOptions::ProtectionType;
    struct Case {
        const char* url;
        Auth authentication;
        Prot saved;
        Prot opened;
    };
    const Case cases[] = {
        {"ftp://u@127.0.0.1/pub/", SecurityOptions::auth_GSSAPI, SecurityOptions::prot_Safe, SecurityOptions::prot_Safe},
        {"ftp://u@127.0.0.1/pub/", SecurityOptions::auth_KerberosV4, SecurityOptions::prot_Safe,
         SecurityOptions::prot_Safe},
        {"ftp://u@127.0.0.1/pub/", SecurityOptions::auth_GSSAPI, SecurityOptions::prot_Clear,
         SecurityOptions::prot_Clear},
        // TLS data protection is only clear or private.
        {"ftps://u@127.0.0.1/pub/", SecurityOptions::auth_TLS, SecurityOptions::prot_Clear, SecurityOptions::prot_Clear},
        {"ftps://u@127.0.0.1/pub/", SecurityOptions::auth_TLS, SecurityOptions::prot_Private,
         SecurityOptions::prot_Private},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + std::to_string(c.authentication) + "/" + std::to_string(c.saved));
        RemoteItemSpecPtr location = Parse(c.url);
        // The options go into the location before the conversion, so the protection has to survive
        // being saved in the record and read back.
        location->SetSecurityOptions(boost::make_shared<SecurityOptions>(c.authentication, c.saved));
        CodedURL record = CodedURLFromRemoteItemSpec(location, true);
        record.code = 1;
        glue->protections.clear();
        EXPECT_EQ(open_coded_url(record, false), 0);
        // Comparing the whole list also checks that exactly one window was asked for; the list was
        // cleared just before.
        EXPECT_EQ(glue->protections, std::vector<int>{int(c.opened)});
    }
}

TEST_F(OpenCodedURLTest, AFailureKeepsItsWholeStatus)
{
    // A status whose low 16 bits are zero still reads as a failure.
    for (int32_t status : {-108, 0x10000}) {
        // The glue throws this value and open_coded_url has to return it unchanged. 0x10000 is
        // 65536, which would turn into 0, a success, if it passed through a 16-bit integer.
        glue->failWith = status;
        EXPECT_EQ(open_coded_url(RecordFor("ftp://u@127.0.0.1/pub/", 1), false), status);
    }
}

}  // namespace
