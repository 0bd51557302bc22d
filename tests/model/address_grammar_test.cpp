#include "model/address_grammar.h"
#include "model/url_parse_errors.h"
#include "model/protocol.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using S = SecurityOptions;

const std::vector<const IProtocol*> kFileTransfer{&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP};
const std::vector<const IProtocol*> kWeb{&IProtocol::HTTP, &IProtocol::HTTPS};

struct Parsed {
    std::optional<RemoteItemSpec::URLParseError> error;
    std::string scheme, user, host, portText, path;
    std::optional<std::string> password;
    SecurityOptionsPtr options;
};

Parsed Parse(const std::string& url, const std::vector<const IProtocol*>& protocols = kFileTransfer)
{
    Parsed p;
    p.error = RemoteItemSpec::TryParseURL(url, protocols, p.scheme, p.user, p.password, p.host, p.portText, p.path,
                                          p.options);
    return p;
}

struct Accepted {
    const char* url;
    const char* scheme;
    const char* user;
    std::optional<std::string> password;
    const char* host;
    const char* portText;
    const char* path;
    S::AuthenticationType auth = S::auth_Plain;
    S::ProtectionType prot = S::prot_Clear;
};

TEST(AddressGrammar, SplitsAddressesIntoTheirParts)
{
    const std::optional<std::string> none;
    const std::optional<std::string> empty = std::string();
    const Accepted cases[] = {
        {"ftp://host", "ftp", "", none, "host", "", ""},
        {"FTP://Host/Dir", "ftp", "", none, "Host", "", "Dir"},
        {"X-FTPS://host/", "ftps", "", none, "host", "", "", S::auth_TLS, S::prot_Private},
        {"  <ftp://host/a b/>\t", "ftp", "", none, "host", "", "a b/"},
        {"ftp://host/a b  ", "ftp", "", none, "host", "", "a b"},
        {"ftp://host/ a", "ftp", "", none, "host", "", " a"},
        {"ftp://host/a / b", "ftp", "", none, "host", "", "a / b"},
        {"ftp://host//dir", "ftp", "", none, "host", "", "/dir"},
        {"ftp://host/%2Fdir", "ftp", "", none, "host", "", "%2Fdir"},
        {"ftp://joe@host/", "ftp", "joe", empty, "host", "", ""},
        {"ftp://joe:@host/", "ftp", "joe", none, "host", "", ""},
        {"ftp://joe:se;cr^et@host/", "ftp", "joe", "se;cr^et", "host", "", ""},
        {"ftp://@host/", "ftp", "", none, "host", "", ""},
        {"ftp://a@b@host/", "ftp", "a@b", empty, "host", "", ""},
        {"ftp://a@b:pw@host/", "ftp", "a@b", "pw", "host", "", ""},
        {"ftp://joe:p%40ss@host/", "ftp", "joe", "p%40ss", "host", "", ""},
        {"ftp://host:65535/", "ftp", "", none, "host", "65535", ""},
        {"ftp://host:0021/", "ftp", "", none, "host", "0021", ""},
        {"ftp://host:1/", "ftp", "", none, "host", "1", ""},
        {"ftp://my host,one/", "ftp", "", none, "my host,one", "", ""},
        {"ftp://host./", "ftp", "", none, "host.", "", ""},
        {"ftp://host/file;type=i", "ftp", "", none, "host", "", "file"},
        {"ftps://host/;auth=gssapi", "ftps", "", none, "host", "", "", S::auth_GSSAPI, S::prot_Private},
        {"ftps://host/;prot=c", "ftps", "", none, "host", "", "", S::auth_TLS, S::prot_Clear},
        {"ftps://host/d;auth=tls;prot=c;auth=kerberos_v4", "ftps", "", none, "host", "", "d", S::auth_TLS,
         S::prot_Clear},
        {"ftps://host/;auth=kerberos_v4;prot=E", "ftps", "", none, "host", "", "", S::auth_KerberosV4,
         S::prot_Confidential},
        {"sftp://host;a=b/dir;c=d", "sftp", "", none, "host", "", "dir", S::auth_SSH, S::prot_SSH},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.url);
        const Parsed p = Parse(c.url);
        ASSERT_FALSE(p.error) << p.error->GetMessage();
        EXPECT_EQ(p.scheme, c.scheme);
        EXPECT_EQ(p.user, c.user);
        EXPECT_EQ(p.password, c.password);
        EXPECT_EQ(p.host, c.host);
        EXPECT_EQ(p.portText, c.portText);
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(*p.options, S(c.auth, c.prot));
    }
}

TEST(AddressGrammar, TextAfterAnEmbeddedNulIsNotJudged)
{
    const Parsed p = Parse(std::string("ftp://host/a\0 b c", 17));
    EXPECT_FALSE(p.error);
    EXPECT_EQ(p.path, "a");
}

TEST(AddressGrammar, WebAddressesNeedTheWebProtocolList)
{
    Parsed p = Parse("http://host:8080/x", kWeb);
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.scheme, "http");
    EXPECT_EQ(p.portText, "8080");
    EXPECT_EQ(p.path, "x");
    p = Parse("HTTPS://host/", kWeb);
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.scheme, "https");
    EXPECT_EQ(*p.options, S(S::auth_TLS, S::prot_Private));

    EXPECT_EQ(Parse("http://host:8080/x").error->GetMessage(), "the URL is invalid");
    EXPECT_EQ(Parse("HTTPS://host/", {}).error->GetMessage(), "the URL is invalid");
    EXPECT_EQ(Parse("ftp://host/", kWeb).error->GetMessage(), "the URL is invalid");
}

TEST(AddressGrammar, FailuresReportTheLastPartReached)
{
    const std::pair<const char*, const RemoteItemSpec::URLParseError*> cases[] = {
        {"", &URLParseErrors::URL()},
        {"gopher://host/", &URLParseErrors::URL()},
        {"ftp:/host", &URLParseErrors::URL()},
        {"ftp://", &URLParseErrors::Username()},
        {"ftp://joe:p@ss@host/", &URLParseErrors::Hostname()},
        {"ftp://host:65536/", &URLParseErrors::Port()},
        {"ftp://host:0/", &URLParseErrors::Port()},
        {"ftp://host:000/", &URLParseErrors::Port()},
        {"ftp://host:/", &URLParseErrors::Port()},
        {"ftp://host:2x/", &URLParseErrors::Port()},
        {"ftp://host:99999999999999999999/", &URLParseErrors::Port()},
        {"sftp://my host/", &URLParseErrors::Username()},
        {"ftp://-host/", &URLParseErrors::Username()},
        {"ftp://host-/", &URLParseErrors::Username()},
        {"ftp://a..b/", &URLParseErrors::Username()},
        {"ftp://joe@-host/", &URLParseErrors::Hostname()},
        {"ftp://host/file;type=x", &URLParseErrors::Path()},
        {"ftp://host/file;TYPE=i", &URLParseErrors::Path()},
        {"ftps://host/;auth=TLS", &URLParseErrors::Path()},
        {"ftps://host;auth=tls", &URLParseErrors::Username()},
        {"ftp://host/;auth=tls", &URLParseErrors::Path()},
        {"ftp://host/a%4", &URLParseErrors::Path()},
        {"ftp://host/a%G1", &URLParseErrors::Path()},
        {"ftp://host/caf\xc3\xa9", &URLParseErrors::Path()},
        {"ftp://h\xc3\xa9st/", &URLParseErrors::Username()},
        {"<<ftp://host/", &URLParseErrors::URL()},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        const Parsed p = Parse(url);
        ASSERT_TRUE(p.error);
        EXPECT_EQ(p.error->GetMessage(), expected->GetMessage());
        EXPECT_EQ(p.error->GetPart(), expected->GetPart());
    }
}

TEST(AddressGrammar, ManyAtSignsAndLabelsParseWithoutDeepRecursion)
{
    std::string users;
    for (int i = 0; i < 200000; ++i) {
        users += "a@";
    }
    Parsed p = Parse("ftp://" + users + "host/");
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.user, users.substr(0, users.size() - 1));
    EXPECT_EQ(p.host, "host");

    // No host after the last "@": every nested attempt fails.
    p = Parse("ftp://" + users + "/");
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->GetMessage(), "the hostname is invalid");

    std::string labels;
    for (int i = 0; i < 200000; ++i) {
        labels += "a.";
    }
    p = Parse("sftp://" + labels + "b/x");
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.host, labels + "b");
}

TEST(AddressGrammar, OutputsTheAddressLacksKeepWhatWasPassedIn)
{
    Parsed p;
    p.user = "kept";
    p.portText = "77";
    p.path = "old/path";
    p.error = RemoteItemSpec::TryParseURL("ftp://host", kFileTransfer, p.scheme, p.user, p.password, p.host,
                                          p.portText, p.path, p.options);
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.user, "kept");
    EXPECT_EQ(p.portText, "77");
    EXPECT_EQ(p.path, "old/path");
    // A user passed in without user information in the text reads as "user@".
    EXPECT_EQ(p.password, std::optional<std::string>(""));
}

TEST(AddressGrammar, OnlyTheKnownProtocolListsAreAccepted)
{
    const std::vector<std::vector<const IProtocol*>> refused = {
        {&IProtocol::FTP},
        {&IProtocol::FTPS, &IProtocol::FTP, &IProtocol::SFTP},
        {&IProtocol::HTTPS, &IProtocol::HTTP},
        {&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SSH},
    };
    for (const auto& protocols : refused) {
        SCOPED_TRACE(protocols.size());
        EXPECT_THROW(Parse("ftp://host/", protocols), std::logic_error);
    }
}

TEST(AddressGrammar, HostRulesMatchTheWholeText)
{
    EXPECT_TRUE(MatchesHostname("ftp.example.com"));
    EXPECT_TRUE(MatchesHostname("300.1.1.1"));
    EXPECT_TRUE(MatchesHostname("a_b-c.d."));
    EXPECT_FALSE(MatchesHostname("my host"));
    EXPECT_FALSE(MatchesHostname("host-"));
    EXPECT_FALSE(MatchesHostname(std::string("h\0x", 3)));
    EXPECT_FALSE(MatchesHostname(""));
    EXPECT_TRUE(MatchesLenientHostname("my host, one"));
    EXPECT_FALSE(MatchesLenientHostname("my host "));
    EXPECT_TRUE(IsDigitsAndDots(""));
    EXPECT_TRUE(IsDigitsAndDots("1.2..3"));
    EXPECT_FALSE(IsDigitsAndDots("1.2.3.a"));
}

TEST(AddressGrammar, ParameterNamesAndLettersReadInAnyCase)
{
    EXPECT_EQ(ParseAuthenticationType("GSSAPI"), S::auth_GSSAPI);
    EXPECT_EQ(ParseAuthenticationType("Kerberos_V4"), S::auth_KerberosV4);
    EXPECT_EQ(ParseAuthenticationType("tls"), S::auth_TLS);
    EXPECT_EQ(ParseProtectionType("C"), S::prot_Clear);
    EXPECT_EQ(ParseProtectionType("s"), S::prot_Safe);
    EXPECT_EQ(ParseProtectionType("E"), S::prot_Confidential);
    EXPECT_EQ(ParseProtectionType("p"), S::prot_Private);
}

TEST(AddressErrors, NineErrorsEachNameTheirPartAndHelpAnchor)
{
    const std::pair<const RemoteItemSpec::URLParseError*, URLPart> errors[] = {
        {&URLParseErrors::Protocol(), part_Protocol}, {&URLParseErrors::Username(), part_Username},
        {&URLParseErrors::Password(), part_Password}, {&URLParseErrors::Hostname(), part_Hostname},
        {&URLParseErrors::Address(), part_Address},   {&URLParseErrors::Port(), part_Port},
        {&URLParseErrors::Path(), part_Path},         {&URLParseErrors::URL(), part_URL},
        {&URLParseErrors::Decoding(), part_URL},
    };
    std::set<std::string> messages;
    for (const auto& [error, part] : errors) {
        SCOPED_TRACE(error->GetMessage());
        EXPECT_EQ(error->GetPart(), part);
        EXPECT_EQ(error->GetHelp(), std::optional<std::string>("Concepts:URLs"));
        const RemoteItemSpec::URLParseError copy = *error;
        EXPECT_EQ(copy.GetPart(), part);
        EXPECT_EQ(copy.GetExplanation(), error->GetExplanation());
        EXPECT_STREQ(copy.what(), error->what());
        messages.insert(error->GetMessage());
    }
    EXPECT_EQ(messages.size(), 9u);
}

}  // namespace
