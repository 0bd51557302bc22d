// Names that are not ASCII, on real servers: listed once, read in the
// encoding the server speaks (UTF-8 where it says so, or always over SFTP,
// unless the user chose an encoding), shown the same in the file list and
// the transcript, and sent back as the bytes they were listed as, so every
// listed file can be fetched, renamed and deleted.
#include "ftp_transfer_session.h"
#include "sftp_session.h"

#include "core/services_text_window.h"
#include "core/text_conversion.h"
#include "core/transcript.h"
#include "model/coded_ffname_list.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "prefs/preferred_encoding_choice.h"
#include "protocol/server_names.h"
#include "support/headless_services.h"
#include "support/resource_fork_builder.h"
#include "system/resource_map.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Grüße ünïcødé.txt and 日本語.txt
const std::string kGreetings = "Gr\xc3\xbc\xc3\x9f" "e \xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9.txt";
const std::string kJapanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt";
const std::string kLatin1Cafe = "caf\xe9.txt";   // café.txt in ISO 8859-1: not UTF-8
const std::string kCafe = "caf\xc3\xa9.txt";     // café.txt
constexpr uint32_t kDPRF = 0x44505246;

std::string Transcript()
{
    return test_support::TextWindowState(GetTranscriptWindow())->text;
}

// The user's own choice of encoding, or none (the built-in default).
void ChooseEncoding(std::optional<unsigned> encoding)
{
    if (encoding) {
        ChoosePreferredEncoding(*encoding);
    } else {
        platform::UserDefaults::Domain(platform::kApplicationDomain).removeValue("PreferredEncoding");
        PreferredEncoding.Forget();
    }
}

// The names the file list shows: the listing's items as the table reads them.
std::vector<std::string> ShownNames(const std::vector<CodedFFname>& entries)
{
    CodedFFnameList list;
    for (const CodedFFname& entry : entries) list.Append(entry);
    std::vector<std::string> names;
    for (int i = 1; i <= list.Count(); ++i) {
        const std::string name = list.ItemAt(i)->GetName();
        if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ServerNamesTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::InstallHeadlessServices(); }
    void TearDown() override { ChooseEncoding(std::nullopt); }
};

TEST_F(ServerNamesTest, NamesGoBackAsTheBytesTheyWereReadFrom)
{
    struct Case {
        const char* what;
        bool utf8;
        std::string bytes;
        std::string name;
    };
    const Case cases[] = {
        {"ISO Latin 1", false, "caf\xe9", "caf\xc3\xa9"},
        {"UTF-8", true, "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"not UTF-8 on a UTF-8 server: the preferred encoding", true, "caf\xe9", "caf\xc3\xa9"},
        {"decomposed UTF-8", true, "u\xcc\x88", "\xc3\xbc"},
        {"ASCII", true, "plain.txt", "plain.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerNames names;
        names.SetServerUsesUTF8(c.utf8);
        const std::string name = names.NameFromServer(c.bytes);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(names.ToServer(name), c.bytes);
        // In a path, and beside a new name typed by the user.
        EXPECT_EQ(names.ToServer("/top/" + name + "/new"), "/top/" + c.bytes + "/new");
    }
    ServerNames names;
    names.SetServerUsesUTF8(true);
    EXPECT_EQ(names.PathFromServer("/srv/caf\xe9/Gr\xc3\xbc"), "/srv/caf\xc3\xa9/Gr\xc3\xbc");
    EXPECT_EQ(names.ToServer("/srv/caf\xc3\xa9/" + kJapanese), "/srv/caf\xe9/" + kJapanese);
    EXPECT_EQ(names.ToServer(kJapanese), kJapanese);
    ChooseEncoding(0x0201);
    names.SetServerUsesUTF8(false);
    EXPECT_THROW(names.ToServer(kJapanese), Utilities::TextEncodingError);
}

// A server that does not say what it speaks: each name is read as UTF-8 when
// it is UTF-8, else in the preferred encoding; a new name goes in the
// encoding of the folder listed last that showed names beyond ASCII.
TEST_F(ServerNamesTest, NewNamesFollowTheListedFolderOnAServerThatDoesNotSay)
{
    const std::string upload = "Hochgeladen \xc3\xbc.txt";
    ServerNames names;
    names.SetServerUsesUTF8(false);
    EXPECT_EQ(names.ToServer(upload), upload) << "before any listing";
    names.ListingBegins();
    EXPECT_EQ(names.NameFromServer(kJapanese), kJapanese);
    EXPECT_EQ(names.NameFromServer(kGreetings), kGreetings);
    EXPECT_TRUE(names.NamesInUTF8());
    EXPECT_EQ(names.ToServer(upload), upload);

    names.ListingBegins();
    EXPECT_EQ(names.NameFromServer(kLatin1Cafe), kCafe);
    EXPECT_FALSE(names.NamesInUTF8());
    EXPECT_EQ(names.ToServer(upload), "Hochgeladen \xfc.txt");
    EXPECT_EQ(names.ToServer("new " + kCafe), "new " + kLatin1Cafe);
    // Names listed before go back as they were listed.
    EXPECT_EQ(names.ToServer("/top/" + kJapanese), "/top/" + kJapanese);
    EXPECT_EQ(names.ToServer(kCafe), kLatin1Cafe);
    // A new name that the folder's encoding cannot hold goes as UTF-8.
    const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt";
    EXPECT_EQ(names.ToServer(japanese), japanese);

    names.ListingBegins();  // a folder of ASCII names keeps the last choice
    EXPECT_EQ(names.ToServer(upload), "Hochgeladen \xfc.txt");
    EXPECT_EQ(names.NameFromServer(kGreetings), kGreetings);
    EXPECT_EQ(names.ToServer(upload), upload);
}

TEST_F(ServerNamesTest, AChosenEncodingIsKeptOnAUTF8Server)
{
    ServerNames names;
    ChooseEncoding(0x0201);
    names.SetServerUsesUTF8(true);
    EXPECT_FALSE(names.NamesInUTF8());
    EXPECT_EQ(names.NameFromServer("\xc3\xbc"), "\xc3\x83\xc2\xbc");
    ChooseEncoding(std::nullopt);
    names.SetServerUsesUTF8(true);
    EXPECT_TRUE(names.NamesInUTF8());
    // An encoding that an earlier version kept is the user's choice too.
    {
        Utilities::ScopedResourceFile legacy(*Utilities::ResourceMap::Parse(
            test_support::BuildResourceFork({{kDPRF, 110, std::string("\x00\x00\x02\x01", 4)}})));
        names.SetServerUsesUTF8(true);
        EXPECT_FALSE(names.NamesInUTF8());
        EXPECT_EQ(names.NameFromServer("\xc3\xbc"), "\xc3\x83\xc2\xbc");
    }
    names.SetServerUsesUTF8(true);
    EXPECT_TRUE(names.NamesInUTF8());
}

class FtpServerNames : public ServerNamesTest {
protected:
    void SetUp() override
    {
        ServerNamesTest::SetUp();
        UseDataConnectionMagic.Set(false);
        PreferPassiveMode.Set(true);
        PreferEpsv.Set(false);
    }
    void TearDown() override
    {
        UseDataConnectionMagic.Set(true);
        PreferEpsv.Set(true);
        ServerNamesTest::TearDown();
    }
};

TEST_F(FtpServerNames, ListedNamesAreShownFetchedRenamedAndDeleted)
{
    struct Case {
        const char* what;
        test_peers::FtpSecurity security;
        bool utf8Server;                 // vsftpd lists "UTF8" among its features
        std::optional<unsigned> chosen;  // the encoding the user chose
        // The server's file names (bytes) and the names the user sees.
        std::map<std::string, std::string> names;
        bool newNamesInUTF8;  // names the user gives reach the disk as UTF-8
    };
    const Case cases[] = {
        {"a UTF-8 server",
         test_peers::FtpSecurity::plain,
         true,
         std::nullopt,
         {{kGreetings, kGreetings}, {kJapanese, kJapanese}, {kLatin1Cafe, kCafe}},
         true},
        {"a UTF-8 server over TLS",
         test_peers::FtpSecurity::explicitTls,
         true,
         std::nullopt,
         {{kGreetings, kGreetings}, {kJapanese, kJapanese}},
         true},
        {"a Latin-1 server, Latin-1 chosen",
         test_peers::FtpSecurity::plain,
         false,
         0x0201,
         {{kLatin1Cafe, kCafe}, {"Gr\xfc\xdf" "e.txt", "Gr\xc3\xbc\xc3\x9f" "e.txt"}},
         false},
        {"a UTF-8 server, Latin-1 chosen",
         test_peers::FtpSecurity::plain,
         true,
         0x0201,
         {{"\xc3\xbc.txt", "\xc3\x83\xc2\xbc.txt"}},
         false},
        // vsftpd as installed: UTF-8 names, no "UTF8" among its features.
        {"UTF-8 names on a server that does not say",
         test_peers::FtpSecurity::plain,
         false,
         std::nullopt,
         {{kGreetings, kGreetings}, {kJapanese, kJapanese}},
         true},
        {"Latin-1 names on a server that does not say",
         test_peers::FtpSecurity::plain,
         false,
         std::nullopt,
         {{kLatin1Cafe, kCafe}, {"Gr\xfc\xdf" "e.txt", "Gr\xc3\xbc\xc3\x9f" "e.txt"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseEncoding(c.chosen);
        test_peers::FtpServerOptions options;
        options.anonymous = false;
        options.localUser = true;
        options.security = c.security;
        test_peers::VsftpdServer server(options);
        if (c.utf8Server) server.set("utf8_filesystem", "YES");
        std::vector<std::string> shown;
        for (const auto& [bytes, name] : c.names) {
            test_support::WriteFile(server.userRoot() / bytes, "contents of " + bytes);
            shown.push_back(name);
        }
        std::sort(shown.begin(), shown.end());
        ASSERT_TRUE(server.start());
        auto engine = ftp_test::LoggedIn(ftp_test::LoginFor(server));
        ASSERT_TRUE(engine);
        char folder[1024] = {};
        ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_syst(folder, sizeof folder); }));

        std::vector<CodedFFname> entries;
        ASSERT_FALSE(ftp_test::List(*engine, &entries)) << Transcript();
        EXPECT_EQ(ShownNames(entries), shown);
        const std::string transcript = Transcript();
        for (const std::string& name : shown) EXPECT_NE(transcript.find(name), std::string::npos) << name;

        // A file uploaded under a name the user gives.
        const std::string upload = "Hochgeladen \xc3\xbc.txt";
        EXPECT_FALSE(ftp_test::UploadString(*engine, upload, "uploaded\n").error) << Transcript();
        EXPECT_EQ(test_support::ReadFile(server.userRoot() / (c.newNamesInUTF8 ? upload : "Hochgeladen \xfc.txt")),
                  "uploaded\n")
            << ::testing::PrintToString(FolderNames(server.userRoot()));

        for (const auto& [bytes, name] : c.names) {
            std::string contents;
            EXPECT_FALSE(ftp_test::DownloadToString(*engine, name, &contents)) << name << "\n" << Transcript();
            EXPECT_EQ(contents, "contents of " + bytes);
        }
        // The first name renamed (to a name typed by the user), the others deleted.
        const auto& [firstBytes, firstName] = *c.names.begin();
        const std::string renamed = "new " + firstName;
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_rename(firstName.c_str(), renamed.c_str()); }))
            << Transcript();
        EXPECT_TRUE(fs::exists(server.userRoot() / (c.newNamesInUTF8 ? renamed : "new " + firstBytes)))
            << ::testing::PrintToString(FolderNames(server.userRoot()));
        for (const auto& [bytes, name] : c.names) {
            if (bytes == firstBytes) continue;
            EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_delete(name.c_str()); })) << Transcript();
            EXPECT_FALSE(fs::exists(server.userRoot() / bytes))
                << ::testing::PrintToString(FolderNames(server.userRoot()));
        }
    }
}

TEST(SftpServerNames, ListedNamesAreShownFetchedRenamedAndDeleted)
{
    test_support::InstallHeadlessServices();
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    for (const std::string& bytes : {kGreetings, kJapanese, kLatin1Cafe})
        test_support::WriteFile(server.userRoot() / bytes, "contents of " + bytes);
    ASSERT_TRUE(server.start());
    sftp_test::SFTPSession session;
    session.engine.SetSSHOptions(server.clientOptions());
    char password[100] = {};
    ASSERT_EQ(session.Run([&] {
        return session.engine.ftp_open(server.host(), server.port(), server.login().c_str(), password, 3, false,
                                       false);
    }),
              DomainError())
        << session.engine.ftp_server_message();
    ASSERT_EQ(session.Run([&] { return session.engine.ftp_cwd(server.userRoot().c_str()); }), DomainError());
    std::vector<CodedFFname> entries;
    ASSERT_EQ(session.Run([&] { return session.engine.ListEntries(&entries); }), DomainError());
    std::vector<std::string> expected{kCafe, kGreetings, kJapanese};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ShownNames(entries), expected);
    const std::string transcript = Transcript();
    for (const std::string& name : expected) EXPECT_NE(transcript.find(name), std::string::npos) << name;

    const std::map<std::string, std::string> names{
        {kGreetings, kGreetings}, {kJapanese, kJapanese}, {kLatin1Cafe, kCafe}};
    for (const auto& [bytes, name] : names) {
        std::string contents;
        EXPECT_EQ(session.Download(name, &contents), DomainError()) << name;
        EXPECT_EQ(contents, "contents of " + bytes);
    }
    const std::string renamed = "new " + kJapanese;
    EXPECT_EQ(session.Run([&] { return session.engine.ftp_rename(kJapanese.c_str(), renamed.c_str()); }),
              DomainError());
    EXPECT_TRUE(fs::exists(server.userRoot() / renamed));
    EXPECT_EQ(session.Run([&] { return session.engine.ftp_delete(kCafe.c_str()); }), DomainError());
    EXPECT_FALSE(fs::exists(server.userRoot() / kLatin1Cafe));
    EXPECT_EQ(session.Run([&] { return session.engine.ftp_delete(kGreetings.c_str()); }), DomainError());
    EXPECT_FALSE(fs::exists(server.userRoot() / kGreetings));
}

}  // namespace
