// Internet passwords on a real keyring: gnome-keyring-daemon on a private
// session bus (keyring_session.h).
#include "system/keychain.h"

#include "core/error.h"
#include "system/keyring_session.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Utilities;
using test_support::RunCommand;

// googletest takes ownership of this object and runs its SetUp before the first test. Keychain
// calls belong inside tests, because DBUS_SESSION_BUS_ADDRESS names the private bus only from
// SetUp on.
const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

constexpr OSType kHTTP = 0x68747470;  // 'http'

// Every item of the program's schema, as secret-tool lists them.
std::string ListedItems()
{
    // Both output streams are captured, so the checks see a line whichever stream it is written
    // to. Items that other tests stored are listed too.
    return RunCommand("secret-tool search --all xdg:schema com.ludralabs.Ludra.InternetPassword 2>&1").output;
}

// Counts matches that do not overlap, as each search resumes behind the last match: "aa" is in
// "aaaa" at 0 and 2, so twice. The part must not be empty, or the search would stay at one
// position for ever.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

KeychainItemRef Store(const std::string& server, const std::string& account, uint16_t port, OSType protocol,
                      const std::string& password, OSType authenticationType = kSecAuthenticationTypeDefault)
{
    // Replacing is on, so an item already stored under the same key does not make the call raise.
    auto item = AddInternetPassword(CopyDefaultKeychain(), server, account, "", port, protocol, authenticationType,
                                    password, true);
    // An ASSERT would return without a value, which this function cannot do. The failure is
    // recorded and the caller goes on with a reference to an empty path.
    EXPECT_TRUE(item);
    return item.value_or(KeychainItemRef(""));
}

TEST(Keychain, StoredPasswordIsFoundChangedAndDeleted)
{
    const auto stored = Store("ftp.example.com", "bob", 21, kSecProtocolTypeFTP, "first secret");

    auto found = FindInternetPassword("ftp.example.com", "bob", "", 21, kSecProtocolTypeFTP,
                                      kSecAuthenticationTypeDefault);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, stored);
    EXPECT_EQ(found->CopyPassword(), std::string("first secret"));

    ASSERT_TRUE(ModifyKeychainPassword(*found, "second secret"));
    EXPECT_EQ(found->CopyPassword(), std::string("second secret"));

    found->Delete();
    EXPECT_FALSE(FindInternetPassword("ftp.example.com", "bob", "", 21, kSecProtocolTypeFTP,
                                      kSecAuthenticationTypeDefault));
    // The reference outlives its item: a search reports a missing item as an empty result, but
    // reading through an old reference raises.
    EXPECT_THROW(found->CopyPassword(), OSError);
}

TEST(Keychain, AddingAnExistingKeyReplacesThePasswordOnlyWhenAsked)
{
    const auto first = Store("replace.example.com", "ann", 21, kSecProtocolTypeFTP, "old");
    const auto second = Store("replace.example.com", "ann", 21, kSecProtocolTypeFTP, "new");
    // The second call changes the existing item rather than making another, so both references are
    // equal, the older one reads the new password, and the server is listed once.
    EXPECT_EQ(second, first);
    EXPECT_EQ(first.CopyPassword(), std::string("new"));
    EXPECT_EQ(CountOf(ListedItems(), "attribute.server = replace.example.com"), 1u);

    try {
        AddInternetPassword(CopyDefaultKeychain(), "replace.example.com", "ann", "", 21, kSecProtocolTypeFTP,
                            kSecAuthenticationTypeDefault, "other", false);
        // Reached only if no exception came; without it, a call that returned normally would pass
        // unnoticed.
        FAIL() << "adding a duplicate without replace must raise";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), errSecDuplicateItem);
    }
    EXPECT_EQ(first.CopyPassword(), std::string("new"));
}

TEST(Keychain, SecretToolShowsTheItemsAttributes)
{
    Store("attributes.example.com", "carol", 990, kSecProtocolTypeFTPS, "pw");
    const std::string listed = ListedItems();
    // Numeric arguments come back as text: the port in decimal, the protocol and authentication
    // type as four characters. The newline after "attribute.path = " makes that entry match only
    // an empty path.
    for (const char* line : {"label = attributes.example.com", "attribute.server = attributes.example.com",
                             "attribute.account = carol", "attribute.port = 990", "attribute.protocol = ftps",
                             "attribute.auth-type = dflt", "attribute.path = \n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(listed.find(line), std::string::npos) << listed;
    }
}

TEST(Keychain, FindMatchesTheWholeKeyAndTakesPortZeroAsAny)
{
    // dave has two FTP items that differ only in port, and erin has one. The port-zero case below
    // therefore asks for erin: one item can answer it, while for dave either password would fit.
    Store("key.example.com", "dave", 21, kSecProtocolTypeFTP, "ftp 21");
    Store("key.example.com", "dave", 2121, kSecProtocolTypeFTP, "ftp 2121");
    Store("key.example.com", "erin", 21, kSecProtocolTypeFTP, "erin");
    Store("key.example.com", "dave", 22, kSecProtocolTypeSSH, "ssh");

    struct Case {
        std::string account;
        uint16_t port;
        OSType protocol;
        const char* password;  // nullptr: nothing found
    };
    // The misses vary a stored key: FTPS on port 21 differs from dave's first item only in
    // protocol, "Dave" only in case. The empty account finds nothing, so unlike port zero it is no
    // wildcard.
    const Case cases[] = {
        {"dave", 21, kSecProtocolTypeFTP, "ftp 21"},
        {"dave", 2121, kSecProtocolTypeFTP, "ftp 2121"},
        {"erin", 21, kSecProtocolTypeFTP, "erin"},
        {"dave", 22, kSecProtocolTypeSSH, "ssh"},
        {"dave", 990, kSecProtocolTypeFTPS, nullptr},
        {"dave", 21, kSecProtocolTypeFTPS, nullptr},
        {"Dave", 21, kSecProtocolTypeFTP, nullptr},
        {"", 21, kSecProtocolTypeFTP, nullptr},
        {"erin", 0, kSecProtocolTypeFTP, "erin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account + ":" + std::to_string(c.port));
        auto found = FindInternetPassword("key.example.com", c.account, "", c.port, c.protocol,
                                          kSecAuthenticationTypeDefault);
        if (c.password == nullptr) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->CopyPassword(), std::string(c.password));
        }
    }
}

TEST(Keychain, AccountItemServesFtpFtpsAndSshButNoOtherProtocol)
{
    // An FTP-account item of any port and authentication type.
    Store("account.example.com", "frank", 0, kSecProtocolTypeFTPAccount, "account password", 0);
    // This server has both an account item and an item for the exact key. Both could serve FTP on
    // port 21, and the last case expects "direct password": the exact item wins.
    Store("direct.example.com", "frank", 0, kSecProtocolTypeFTPAccount, "account password", 0);
    Store("direct.example.com", "frank", 21, kSecProtocolTypeFTP, "direct password");

    struct Case {
        const char* server;
        uint16_t port;
        OSType protocol;
        const char* password;
    };
    // The account item has port 0 and authentication type 0, yet answers for ports 21, 990 and 22
    // with the default type. HTTP gets nothing, so the fallback depends on the protocol asked for.
    const Case cases[] = {
        {"account.example.com", 21, kSecProtocolTypeFTP, "account password"},
        {"account.example.com", 990, kSecProtocolTypeFTPS, "account password"},
        {"account.example.com", 22, kSecProtocolTypeSSH, "account password"},
        {"account.example.com", 80, kHTTP, nullptr},
        {"other.example.com", 21, kSecProtocolTypeFTP, nullptr},
        {"direct.example.com", 21, kSecProtocolTypeFTP, "direct password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server) + ":" + std::to_string(c.port));
        auto found =
            FindInternetPassword(c.server, "frank", "", c.port, c.protocol, kSecAuthenticationTypeDefault);
        if (c.password == nullptr) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->CopyPassword(), std::string(c.password));
        }
    }
}

// The exact lookup takes no account item in place of the key, nor another
// port or authentication type.
TEST(Keychain, ExactFindMatchesOnlyTheWholeKey)
{
    // This item would serve the FTP and SSH searches below if they went through
    // FindInternetPassword, so their empty results show that the exact search has no such
    // fallback.
    Store("exact.example.com", "gina", 0, kSecProtocolTypeFTPAccount, "account password", 0);
    Store("exact.example.com", "gina", 2121, kSecProtocolTypeFTP, "exact password");
    const KeychainRef keychain = CopyDefaultKeychain();
    const auto exact = FindExactInternetPassword(keychain, "exact.example.com", "gina", "", 2121, kSecProtocolTypeFTP,
                                                 kSecAuthenticationTypeDefault);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->CopyPassword(), std::string("exact password"));
    EXPECT_FALSE(FindExactInternetPassword(keychain, "exact.example.com", "gina", "", 21, kSecProtocolTypeFTP,
                                           kSecAuthenticationTypeDefault));
    EXPECT_FALSE(FindExactInternetPassword(keychain, "exact.example.com", "gina", "", 22, kSecProtocolTypeSSH,
                                           kSecAuthenticationTypeDefault));
    // Only the authentication type differs from the stored key here: 0 is compared as a value, not
    // taken as any type.
    EXPECT_FALSE(FindExactInternetPassword(keychain, "exact.example.com", "gina", "", 2121, kSecProtocolTypeFTP, 0));
}

TEST(Keychain, PasswordBytesComeBackExactly)
{
    // The second entry passes its length, 7, because a string built from the bare literal would
    // stop at the leading zero byte and be empty.
    const std::string passwords[] = {
        std::string(),
        std::string("\0nul\x01\xff\xfe", 7),
        "p\xC3\xA4ss w\xC3\xB6rd \"$(x)\"",
        std::string(4000, 'z'),
    };
    int account = 0;
    for (const auto& password : passwords) {
        SCOPED_TRACE(account);
        // Each password gets its own account, bytes0 to bytes3, so no entry replaces the one
        // before.
        const std::string user = "bytes" + std::to_string(account++);
        Store("bytes.example.com", user, 21, kSecProtocolTypeFTP, password);
        auto found =
            FindInternetPassword("bytes.example.com", user, "", 21, kSecProtocolTypeFTP, kSecAuthenticationTypeDefault);
        ASSERT_TRUE(found);
        const auto read = found->CopyPassword();
        ASSERT_TRUE(read);  // an empty password is a password, not none
        EXPECT_EQ(*read, password);
    }
}

TEST(Keychain, MarksAreKeptBesideTheKeyAndThePassword)
{
    // Adding replaces only the password: the item an earlier run marked goes
    // first, so that the new one starts without marks.
    if (auto earlier = FindInternetPassword("marks.example.com", "gina", "", 21, kSecProtocolTypeFTP,
                                            kSecAuthenticationTypeDefault))
        earlier->Delete();
    const auto item = Store("marks.example.com", "gina", 21, kSecProtocolTypeFTP, "marked");
    EXPECT_FALSE(item.GetCustomIconCreator());
    EXPECT_FALSE(item.GetCustomIconType());

    // Marking must leave the key alone: the search below uses the same key as before and has to
    // return an equal reference with the password unchanged.
    item.SetCustomIcon(0x4C645261 /* 'LdRa' */, 0x4150504C /* 'APPL' */);
    item.SetDescription("Ludra password");

    EXPECT_EQ(item.GetCustomIconCreator(), OSType(0x4C645261));
    EXPECT_EQ(item.GetCustomIconType(), OSType(0x4150504C));
    auto found =
        FindInternetPassword("marks.example.com", "gina", "", 21, kSecProtocolTypeFTP, kSecAuthenticationTypeDefault);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, item);
    EXPECT_EQ(found->CopyPassword(), std::string("marked"));
    const std::string listed = ListedItems();
    EXPECT_NE(listed.find("label = Ludra password"), std::string::npos) << listed;
    EXPECT_NE(listed.find("attribute.creator = LdRa"), std::string::npos) << listed;
}

}  // namespace
