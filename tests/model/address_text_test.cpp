/*
 * Checks how remote item specs turn into address text and back, mostly through tables of cases run
 * in a loop. Writing goes through MakeURLString, and typed text passes EscapeTypedAddress before
 * it reaches the parser. The same parse can be entered three ways, which report a refusal
 * differently: ParseURL returns the error, the constructor throws it and FromURL, wrapped here by
 * Parse, gives null. Later tests cover security options supplied by the caller and the stream
 * form, which bypasses address text.
 */
#include "core/transcoding.h"
#include "model/address_text.h"
#include "model/remote_item_spec.h"
#include "model/url_parse_errors.h"
#include "model/protocol.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <sstream>
#include <stdexcept>

namespace {

using S = SecurityOptions;
using Utilities::encodingMacRoman;
using Utilities::encodingUTF8;
using Utilities::TextEncodingList;

// Handed to ParseURL and the constructor as the protocols to accept. Parse passes an empty list
// instead, and FTP, FTPS and SFTP addresses are still read.
const std::vector<const IProtocol*> kFileTransfer{&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP};

SecurityOptionsPtr Options(S::AuthenticationType auth, S::ProtectionType prot)
{
    return boost::make_shared<S>(auth, prot);
}

// Gives null for a refused address, so callers check the pointer before using it. Without an
// upgrade the options come from the address alone.
RemoteItemSpecPtr Parse(const std::string& url, SecurityOptionsPtr upgrade = {},
                        TextEncodingList encodings = TextEncodingList(encodingUTF8))
{
    return RemoteItemSpec::FromURL(url, encodings, upgrade, {});
}

// The rows are filled by position, so the fields must keep this order. The host is not a field:
// the loop passes "h" for all rows.
struct WriteCase {
    const IProtocol* protocol;
    uint16_t port;
    const char* user;
    std::optional<std::string> password;
    const char* path;
    SecurityOptionsPtr options;
    bool includePassword;
    bool angleBrackets;
    bool dropTrailingSlash;
    const char* url;
};

// A missing or withheld password leaves a bare colon, "joe:@", while an empty one leaves no colon,
// "joe@". A reader can thus tell "not given" from "given as empty". With no user name the password
// is dropped altogether.
TEST(AddressText, SpecsAreWrittenWithEscapesPasswordConventionAndParameters)
{
    const std::optional<std::string> none;
    const std::optional<std::string> secret = std::string("s:cr@t");
    const std::optional<std::string> empty = std::string();
    const SecurityOptionsPtr plain = Options(S::auth_Plain, S::prot_Clear);
    const SecurityOptionsPtr ssh = Options(S::auth_SSH, S::prot_SSH);
    // The port is written when it differs from the default, so FTPS on 21 has none and on 990 has
    // ":990". TLS with private protection is the plain "ftps" form; clear protection adds
    // ";prot=c", and GSSAPI changes the scheme to "x-ftps" and names itself. Dropping the trailing
    // slash turns "pub/dir/" into "pub/dir" but leaves the root as "%2F". An empty path still gets
    // a slash, except for HTTP.
    const WriteCase cases[] = {
        {&IProtocol::FTP, 21, "joe", secret, "/pub/a b", plain, false, false, false, "ftp://joe:@h/%2Fpub/a%20b"},
        {&IProtocol::FTP, 21, "joe", secret, "/pub/a b", plain, true, false, false, "ftp://joe:s%3Acr%40t@h/%2Fpub/a%20b"},
        {&IProtocol::FTP, 21, "joe", secret, "/pub/a b", plain, false, true, false, "<ftp://joe:@h/%2Fpub/a%20b>"},
        {&IProtocol::FTP, 21, "joe", none, "/pub/a b", plain, true, false, false, "ftp://joe:@h/%2Fpub/a%20b"},
        {&IProtocol::FTP, 21, "joe", empty, "/pub/a b", plain, true, false, false, "ftp://joe@h/%2Fpub/a%20b"},
        {&IProtocol::FTP, 21, "", secret, "x", plain, true, false, false, "ftp://h/x"},
        {&IProtocol::FTP, 2121, "", none, "", plain, true, false, false, "ftp://h:2121/"},
        {&IProtocol::SFTP, 22, "", none, "", ssh, true, false, false, "sftp://h/"},
        {&IProtocol::FTP, 21, "", none, "pub/dir/", plain, true, false, false, "ftp://h/pub/dir/"},
        {&IProtocol::FTP, 21, "", none, "pub/dir/", plain, true, false, true, "ftp://h/pub/dir"},
        {&IProtocol::FTP, 21, "", none, "/", plain, true, false, true, "ftp://h/%2F"},
        {&IProtocol::HTTP, 80, "", none, "", plain, true, false, false, "http://h"},
        {&IProtocol::FTPS, 21, "", none, "x", Options(S::auth_GSSAPI, S::prot_Clear), true, false, false,
         "x-ftps://h/x;auth=gssapi;prot=c"},
        {&IProtocol::FTPS, 21, "", none, "", Options(S::auth_TLS, S::prot_Private), true, false, false, "ftps://h/"},
        {&IProtocol::FTPS, 990, "", none, "", Options(S::auth_TLS, S::prot_Clear), true, false, false,
         "ftps://h:990/;prot=c"},
        {&IProtocol::FTP, 21, "a@b/c:d", none, "x;y", plain, true, false, false, "ftp://a%40b%2Fc%3Ad:@h/x%3By"},
        {&IProtocol::FTP, 21, "caf\xc3\xa9", none, "", plain, true, false, false, "ftp://caf%C3%A9:@h/"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(RemoteItemSpec::MakeURLString(encodingUTF8, *c.protocol, "h", c.port, c.user, c.password, c.path,
                                                c.options, c.includePassword, c.angleBrackets, c.dropTrailingSlash),
                  c.url);
    }
}

// The escapes hold the bytes of the chosen encoding: the accented letter is the single byte 8E in
// Mac Roman, where UTF-8 gives C3 A9. A Cyrillic letter has no Mac Roman byte, and writing it
// throws rather than putting in a substitute.
TEST(AddressText, TextsAreWrittenInTheChosenEncoding)
{
    const std::string url =
        RemoteItemSpec::MakeURLString(encodingMacRoman, IProtocol::FTP, "h", 21, "caf\xc3\xa9", std::nullopt, "",
                                      Options(S::auth_Plain, S::prot_Clear), true, false, false);
    EXPECT_EQ(url, "ftp://caf%8E:@h/");
    EXPECT_THROW(RemoteItemSpec::MakeURLString(encodingMacRoman, IProtocol::FTP, "h", 21, "\xd0\x96",
                                               std::nullopt, "", Options(S::auth_Plain, S::prot_Clear), true, false,
                                               false),
                 Utilities::TextEncodingError);
}

TEST(AddressText, EscapesEncodeAndDecode)
{
    // The flag decides about the slash alone in these pairs: "a/b" stays whole without it and
    // becomes "a%2Fb" with it, while comma and tilde are escaped both ways.
    EXPECT_EQ(EncodeURLEscapes("a,b~c", false), "a%2Cb%7Ec");
    EXPECT_EQ(EncodeURLEscapes("a,b~c", true), "a%2Cb%7Ec");
    EXPECT_EQ(EncodeURLEscapes("a/b", false), "a/b");
    EXPECT_EQ(EncodeURLEscapes("a/b", true), "a%2Fb");
    EXPECT_EQ(EncodeURLEscapes("!$'()*+-._ %&=:@;\x80\xff", true), "!$'()*+-._%20%25%26%3D%3A%40%3B%80%FF");
    // A plus sign stays a plus. Reading it as a space, as web forms do, would change file names.
    EXPECT_EQ(DecodeURLEscapes("a+b"), "a+b");
    // The expected string needs its length of 4, since it holds a zero byte that would otherwise
    // end it after the tilde. Lower-case hex digits are accepted.
    EXPECT_EQ(DecodeURLEscapes("%41%7e%00x"), std::string("A~\0x", 4));
    for (const auto& [text, message] : {std::pair{"%4", "Incomplete encoded character"}, {"ab%", "Incomplete encoded character"},
                                        {"%G1", "Invalid hexadecimal digit"}, {"%1G", "Invalid hexadecimal digit"}}) {
        SCOPED_TRACE(text);
        // EXPECT_THROW would check the type but not the text, so the message is compared in the
        // handler, and a call that returns is reported by hand.
        try {
            DecodeURLEscapes(text);
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(AddressText, ParsedAddressesGetDecodedPartsAndDefaultPorts)
{
    struct Case {
        const char* url;
        const IProtocol* protocol;
        uint16_t port;
        const char* user;
        std::optional<std::string> password;
        const char* path;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        {"ftp://h/%2Fpub", &IProtocol::FTP, 21, "", none, "/pub"},
        {"ftp://h/pub", &IProtocol::FTP, 21, "", none, "pub"},
        {"ftp://h", &IProtocol::FTP, 21, "", none, ""},
        {"ftp://h:0021/", &IProtocol::FTP, 21, "", none, ""},
        {"sftp://h", &IProtocol::SFTP, 22, "", none, ""},
        {"ftps://h/", &IProtocol::FTPS, 21, "", none, ""},
        {"ftp://joe:@h/%2Fpub/a%20b", &IProtocol::FTP, 21, "joe", none, "/pub/a b"},
        {"ftp://joe@h/%2Fpub/a%20b", &IProtocol::FTP, 21, "joe", std::string(), "/pub/a b"},
        {"ftp://joe:p%40ss@h/", &IProtocol::FTP, 21, "joe", "p@ss", ""},
        {"ftp://h/DEV%3A%5BA%5DF.TXT", &IProtocol::FTP, 21, "", none, "DEV:[A]F.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const RemoteItemSpecPtr spec = Parse(c.url);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->GetProtocol(), c.protocol);
        EXPECT_EQ(spec->GetPort(), c.port);
        EXPECT_EQ(spec->GetUser(), c.user);
        EXPECT_EQ(spec->GetPassword(), c.password);
        EXPECT_EQ(spec->GetPath(), c.path);
    }
    // The colon and brackets are escaped in the address, so the VMS form can be recognised only in
    // the decoded path.
    EXPECT_TRUE(Parse("ftp://h/DEV%3A%5BA%5DF.TXT")->IsVMSPath());
}

// Order in the list matters. C3 A9 would also read as two Mac Roman characters, but UTF-8 is tried
// first and accepts it. 8E alone is not valid UTF-8, so Mac Roman reads it. E9 begins a longer
// UTF-8 sequence that never follows, so it falls to Mac Roman too, where it is a capital E with a
// grave accent.
TEST(AddressText, PartsDecodeInTheFirstEncodingThatReadsThem)
{
    const TextEncodingList utf8OrRoman(encodingUTF8, encodingMacRoman);
    EXPECT_EQ(Parse("ftp://caf%C3%A9@h/", {}, utf8OrRoman)->GetUser(), "caf\xc3\xa9");
    EXPECT_EQ(Parse("ftp://caf%8E@h/", {}, utf8OrRoman)->GetUser(), "caf\xc3\xa9");
    EXPECT_EQ(Parse("ftp://caf%E9@h/", {}, utf8OrRoman)->GetUser(), "caf\xc3\x88");

    RemoteItemSpec spec;
    // With UTF-8 as the sole choice the same E9 has no reading left, and the parse fails instead
    // of keeping the raw byte.
    const auto error = spec.ParseURL("ftp://caf%E9@h/", TextEncodingList(encodingUTF8), {}, kFileTransfer);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetMessage(), URLParseErrors::Decoding().GetMessage());

    // An unknown encoding hands the byte back unchanged.
    EXPECT_EQ(DecodeURLTextInEncodings("\x8e", TextEncodingList(Utilities::encodingUnknown), encodingUTF8),
              std::optional<std::string>("\x8e"));
}

TEST(AddressText, ValidationFollowsTheGrammar)
{
    struct Case {
        // Null stands for an address that must parse.
        const char* url;
        const RemoteItemSpec::URLParseError* error;
    };
    // A space in the host is refused for FTPS and taken for FTP. "1.2..3" has nothing but digits
    // and dots, so it is reported as a bad address and not as a bad host name. 65536 is one more
    // than a 16-bit port can hold.
    const Case cases[] = {
        {"ftps://my host/", &URLParseErrors::Hostname()},
        {"ftp://my host/", nullptr},
        {"ftp://1.2..3/", &URLParseErrors::Address()},
        {"ftps://h/;auth=tls;prot=s", &URLParseErrors::Protocol()},
        {"ftp://h:65536/", &URLParseErrors::Port()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RemoteItemSpec spec;
        const auto error = spec.ParseURL(c.url, TextEncodingList(encodingUTF8), {}, kFileTransfer);
        if (!c.error) {
            EXPECT_FALSE(error);
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetMessage(), c.error->GetMessage());
        // The constructor and FromURL must refuse what ParseURL refused, each in its own way.
        EXPECT_THROW(RemoteItemSpec(c.url, TextEncodingList(encodingUTF8), {}, kFileTransfer),
                     RemoteItemSpec::URLParseError);
        EXPECT_FALSE(Parse(c.url));
    }
}

// What a person types, pastes or a desktop hands over: characters an
// address must escape, taken as typed; the escaped form reads the same.
TEST(AddressText, TypedAddressesAreTakenAsTyped)
{
    struct Case {
        const char* typed;
        const char* user;
        std::optional<std::string> password;
        const char* host;
        uint16_t port;
        const char* path;
    };
    // Surrounding blanks and angle brackets go, but blanks inside a name stay. In "100% sure" the
    // percent sign is not followed by two hex digits, so it is an ordinary character, while "%20"
    // is still an escape. The last "@" ends the login, which makes "a@b" the user. A "#" is part
    // of the path, and ";type=i" is not.
    const Case cases[] = {
        {"ftp://user@127.0.0.1:2121/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/", "user", "", "127.0.0.1", 2121,
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/"},
        {"ftp://user@127.0.0.1:2121/%E6%97%A5%E6%9C%AC%E8%AA%9E/", "user", "", "127.0.0.1", 2121,
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/"},
        {"  <sftp://J\xc3\xbcrgen M:p\xc3\xa4ss word@host/My Files/caf\xc3\xa9 #1.txt>\t", "J\xc3\xbcrgen M",
         "p\xc3\xa4ss word", "host", 22, "My Files/caf\xc3\xa9 #1.txt"},
        {"ftp://host/100% sure {v2}.txt", "", std::nullopt, "host", 21, "100% sure {v2}.txt"},
        {"ftp://host/a%20b/  ", "", std::nullopt, "host", 21, "a b/"},
        {"ftp://a@b@host/d\xc3\xaf;type=i", "a@b", "", "host", 21, "d\xc3\xaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const RemoteItemSpecPtr spec = Parse(EscapeTypedAddress(c.typed));
        ASSERT_TRUE(spec) << EscapeTypedAddress(c.typed);
        EXPECT_EQ(spec->GetUser(), c.user);
        EXPECT_EQ(spec->GetPassword(), c.password);
        EXPECT_EQ(spec->GetHost(), c.host);
        EXPECT_EQ(spec->GetPort(), c.port);
        EXPECT_EQ(spec->GetPath(), c.path);
    }
    // Text that is no address comes back as it was, accented letter included.
    EXPECT_EQ(EscapeTypedAddress("not an address \xc3\xa9"), "not an address \xc3\xa9");
}

// A malformed address names the part that is wrong.
TEST(AddressText, MalformedAddressesNameThePartAtFault)
{
    // Port 0 is refused like one that is too large or has letters in it. A missing host counts as
    // a bad host name, whereas a single slash after the scheme or an unknown scheme spoils the
    // address as a whole.
    const std::pair<const char*, const RemoteItemSpec::URLParseError*> cases[] = {
        {"ftp://host:99999/", &URLParseErrors::Port()},
        {"ftp://host:0/", &URLParseErrors::Port()},
        {"sftp://host:0/", &URLParseErrors::Port()},
        {"ftp://host:2x/", &URLParseErrors::Port()},
        {"ftp://[bad", &URLParseErrors::Hostname()},
        {"sftp://", &URLParseErrors::Hostname()},
        {"ftp://", &URLParseErrors::Hostname()},
        {"sftp://my host/", &URLParseErrors::Hostname()},
        {"ftp://-host/", &URLParseErrors::Hostname()},
        {"ftp://joe@-host/", &URLParseErrors::Hostname()},
        {"ftp://1.2..3/", &URLParseErrors::Address()},
        {"ftp:/127.0.0.1", &URLParseErrors::URL()},
        {"gopher://host/", &URLParseErrors::URL()},
        {"ftp://host/file;type=x", &URLParseErrors::Path()},
        {"ftp://caf%E9@h/", &URLParseErrors::Decoding()},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        RemoteItemSpec spec;
        // Escaping must leave "%E9" as it is, or the last row would decode and report no error.
        const auto error = spec.ParseURL(EscapeTypedAddress(url), TextEncodingList(encodingUTF8), {}, kFileTransfer);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetMessage(), expected->GetMessage());
        EXPECT_EQ(error->GetPart(), expected->GetPart());
    }
}

TEST(AddressText, CallerOptionsUpgradeTheAddressOptions)
{
    // Options given by the caller can raise what the address asks for. TLS turns an "ftp" address
    // into FTPS, and private protection replaces the clear protection of a GSSAPI address. Plain
    // options take nothing away, and SFTP keeps its SSH options whatever is passed.
    struct Case {
        const char* url;
        SecurityOptionsPtr upgrade;
        const IProtocol* protocol;  // null: refused
        S expected;
        bool asserts = false;  // refused by a failed assertion
    };
    // Fills the expected field of refused rows, which leave the loop before it is read.
    const S unused(S::auth_Plain, S::prot_Clear);
    // Options that name another mechanism than the address's come from
    // outside (a record's legacy fields): the address is refused as text
    // that does not parse. Options no address can have are the caller's fault.
    const Case cases[] = {
        {"ftp://joe@h/", Options(S::auth_TLS, S::prot_Private), &IProtocol::FTPS, S(S::auth_TLS, S::prot_Private)},
        {"sftp://h/", Options(S::auth_TLS, S::prot_Private), &IProtocol::SFTP, S(S::auth_SSH, S::prot_SSH)},
        {"ftps://h/;auth=gssapi;prot=c", Options(S::auth_GSSAPI, S::prot_Private), &IProtocol::FTPS,
         S(S::auth_GSSAPI, S::prot_Private)},
        {"ftps://h/;auth=gssapi;prot=c", Options(S::auth_Plain, S::prot_Clear), &IProtocol::FTPS,
         S(S::auth_GSSAPI, S::prot_Clear)},
        {"ftps://h/;auth=gssapi;prot=c", Options(S::auth_TLS, S::prot_Private), nullptr, unused},
        {"ftps://h/", Options(S::auth_GSSAPI, S::prot_Private), nullptr, unused},
        {"ftps://h/", Options(S::auth_SSH, S::prot_SSH), nullptr, unused},
        {"ftp://h/", Options(S::auth_Plain, S::prot_Private), nullptr, unused, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Checked before the null protocol, because this row has a null protocol too and would
        // otherwise be taken for an ordinary refusal.
        if (c.asserts) {
            EXPECT_THROW(Parse(c.url, c.upgrade), std::logic_error);
            continue;
        }
        if (!c.protocol) {
            EXPECT_FALSE(Parse(c.url, c.upgrade));
            EXPECT_THROW(RemoteItemSpec(c.url, TextEncodingList(encodingUTF8), c.upgrade, {}),
                         RemoteItemSpec::URLParseError);
            continue;
        }
        const RemoteItemSpecPtr spec = Parse(c.url, c.upgrade);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->GetProtocol(), c.protocol);
        EXPECT_EQ(*spec->GetSecurityOptions(), c.expected);
    }
    // Options no web address can use.
    EXPECT_THROW(RemoteItemSpec::FromURL("http://h/", TextEncodingList(encodingUTF8), Options(S::auth_SSH, S::prot_SSH),
                                         {&IProtocol::HTTP, &IProtocol::HTTPS}),
                 std::runtime_error);
}

// The stream form carries the password and the file info, which an address can leave out or does
// not hold. The password has a space, a colon and an "@", so a writer that split on such
// characters would not return it whole.
TEST(AddressText, StreamFormKeepsThePasswordAndTheInfo)
{
    RemoteItemSpec spec(IProtocol::FTP, "h", 2121, "joe", std::optional<std::string>("p w:@"), "/pub/f", {});
    spec.GetInfoPtr()->SetSize(99);
    spec.GetInfoPtr()->SetIsFile(true);

    std::ostringstream out;
    SizedTextWriter writer(out);
    RemoteItemSpec::Write(writer, spec);
    std::istringstream in(out.str());
    SizedTextReader reader(in);
    const RemoteItemSpec back(reader);
    EXPECT_EQ(back, spec);
    EXPECT_EQ(back.GetPassword(), spec.GetPassword());
    EXPECT_EQ(back.GetInfo()->GetSize(), std::optional<uint64_t>(99));
    EXPECT_TRUE(bool(back.GetInfo()->IsFile()));
    // The test sets no name in the info; "f" is the last part of the path.
    EXPECT_EQ(back.GetInfo()->GetName(), "f");

    // Three bytes short, the text must make the reader throw instead of giving a spec with a cut
    // field.
    std::istringstream truncated(out.str().substr(0, out.str().size() - 3));
    SizedTextReader shortReader(truncated);
    // The braces matter: with parentheses the statement would declare a new variable named
    // shortReader and read nothing.
    EXPECT_THROW(RemoteItemSpec{shortReader}, std::runtime_error);
}

}  // namespace
