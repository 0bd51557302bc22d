// The Proxy pane, offscreen, on a real keyring: the type menu's preferences
// and enabling table, the host and port sharing one preference, trimming,
// ports that are no port, and the password kept in the keyring only.
#include "prefs_window_test_support.h"

#include "prefs/preferences_table.h"
#include "prefs/proxy_password_keychain.h"
#include "system/keyring_session.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace prefs_test;

// Types into the Proxy pane and checks the result in the defaults file and, for the password, in a
// real keyring. The keyring session is registered while globals are initialised, so it is set up
// before the first test, and GoogleTest owns it. The helpers of ProxyPane act on whatever window
// points to, so a test that reopens the window must assign the new one. The chosen proxy type
// decides which preferences the host and port fields write, so tests choose it before typing.
const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

class ProxyPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The keychain goes in before the window opens and comes out after it closes, so no window
        // of these tests is without it.
        InstallProxyPasswordKeychainFromKeyring();
        window = OpenWindow(true);
    }
    void TearDown() override
    {
        CloseWindow();
        InstallProxyPasswordKeychain(nullptr);
    }
    QLineEdit* Field(const char* name) { return Control<QLineEdit>(window, name); }
    // Types the text into the field from empty, one keystroke at a time.
    void Type(const char* name, const QString& text)
    {
        QLineEdit* field = Field(name);
        // Backspace removes the selection, so an empty text just leaves the field empty.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Which of host, port, user, password and don't-proxy are enabled, and
    // the labels greyed for exactly the disabled ones.
    std::string Enabled()
    {
        // One digit per field in the order of the list: "11001" means host, port and don't-proxy
        // are enabled, user and password are not.
        std::string flags;
        for (const char* name : {"proxyHostnameTextField", "proxyPortTextField", "proxyUsernameTextField",
                                 "proxyPasswordTextField", "proxyDontProxyTextField"}) {
            QLineEdit* field = Field(name);
            flags += field->isEnabled() ? '1' : '0';
            // A disabled field must also be blank, even where its preference holds a value.
            if (!field->isEnabled()) {
                EXPECT_TRUE(field->text().isEmpty()) << name;
            }
        }
        return flags;
    }

    PreferencesWindowController* window = nullptr;
};

TEST_F(ProxyPane, TypesStoreTheirPreferencesAndEnableTheirFields)
{
    // A null key marks the item that turns both kinds of proxy off, for which no type or version
    // is compared.
    struct Case {
        int tag;
        const char* useProxy;
        const char* useSocks;
        const char* key;
        const char* value;
        const char* enabled;
    };
    // The SOCKS versions are stored in decimal: 1024 is 0x400, 1072 is 0x430 and 1280 is 0x500.
    const Case cases[] = {
        {7, "1", "0", "ProxyType", "3", "11001"},      // Proxy OPEN: no user or password
        {8, "1", "0", "ProxyType", "4", "00111"},      // transparent: no host or port
        {5, "1", "0", "ProxyType", "1", "11111"},
        {2, "0", "1", "SocksVersion", "1024", "11101"},  // SOCKS 4 has no password
        {3, "0", "1", "SocksVersion", "1072", "11101"},
        {4, "0", "1", "SocksVersion", "1280", "11111"},  // SOCKS 5 has one
        {1, "0", "0", nullptr, nullptr, "00000"},
    };
    // Gives the blank check in Enabled something to catch: with tag 7 the user field must be empty
    // although this name is set.
    ProxyUsername.Set("someone");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Choose(ItemTagged(window, "proxyTypePopUpButton", c.tag));
        // A flag that was false from the start may never have been written, so a missing key
        // counts as 0.
        EXPECT_EQ(StoredOr("UseProxyServer", "0"), c.useProxy);
        EXPECT_EQ(StoredOr("UseSocksGateway", "0"), c.useSocks);
        if (c.key != nullptr) {
            EXPECT_EQ(Stored(c.key), c.value);
        }
        EXPECT_EQ(Enabled(), c.enabled);
        // The label counts as greyed when its text colour equals the palette's disabled one. Index
        // 2 is the user field, so that must hold exactly when the digit is 0.
        EXPECT_EQ(Control<QLabel>(window, "proxyUsernameLabelTextField")->palette().color(QPalette::WindowText) ==
                      Control<QLabel>(window, "proxyUsernameLabelTextField")->palette().color(QPalette::Disabled,
                                                                                                QPalette::WindowText),
                  c.enabled[2] == '0');
        EXPECT_EQ(Selected(window, "proxyTypePopUpButton")->data().toInt(), c.tag);
    }
}

TEST_F(ProxyPane, HostAndPortShareTheProxyServerPreference)
{
    ProxyServer.Set("relay:2121");
    Choose(ItemTagged(window, "proxyTypePopUpButton", 5));
    EXPECT_EQ(Field("proxyHostnameTextField")->text(), "relay");
    EXPECT_EQ(Field("proxyPortTextField")->text(), "2121");
    // Only the host is typed, yet the port must survive, because both fields are written as one
    // string.
    Type("proxyHostnameTextField", "gate");
    EXPECT_EQ(Stored("ProxyServer"), "gate:2121");
    Type("proxyPortTextField", "");
    EXPECT_EQ(Stored("ProxyServer"), "gate") << "an emptied port is the default port";
    Type("proxyPortTextField", "21");
    EXPECT_EQ(Stored("ProxyServer"), "gate") << "port 21 is never written";
    // A keystroke that would make no port is refused: the field shows the
    // port stored.
    const std::pair<const char*, const char*> ports[] = {{"70000", "7000"}, {"65536", "6553"}, {"65535", "65535"},
                                                         {"123456", "12345"}};
    // For 70000 the first four digits give 7000 and the fifth, which would pass 65535, is dropped.
    // 65535 itself is still taken.
    for (const auto& [typed, shown] : ports) {
        SCOPED_TRACE(typed);
        Type("proxyPortTextField", typed);
        EXPECT_EQ(Field("proxyPortTextField")->text(), shown);
        EXPECT_EQ(Stored("ProxyServer"), std::string("gate:") + shown);
    }
    Type("proxyPortTextField", "12x4");
    EXPECT_EQ(Field("proxyPortTextField")->text(), "124") << "digits only";
    EXPECT_EQ(Stored("ProxyServer"), "gate:124");
    // Blanks and the tab are cut from the stored host, and port 124 from the step before is kept.
    Type("proxyHostnameTextField", "  spaced.example.net \t");
    EXPECT_EQ(Stored("ProxyServer"), "spaced.example.net:124");
    Type("proxyUsernameTextField", " ann ");
    EXPECT_EQ(Stored("ProxyUsername"), "ann");
}

TEST_F(ProxyPane, SocksGatewayAndBothFlagsOn)
{
    Choose(ItemTagged(window, "proxyTypePopUpButton", 4));
    Type("proxyHostnameTextField", " socks.example.net");
    EXPECT_EQ(Stored("SocksGateway"), "socks.example.net");
    Type("proxyPortTextField", "1081");
    EXPECT_EQ(Stored("SocksGatewayPort"), "1081");
    Type("proxyPortTextField", "");
    // Unlike the port of the FTP proxy, which is left out when emptied, this one falls back to a
    // written 1080.
    EXPECT_EQ(Stored("SocksGatewayPort"), "1080");

    // Both on: the menu shows the SOCKS item, the fields follow the FTP proxy.
    StorePreference(UseProxyServer, true);
    StorePreference(ProxyType, short(4));
    StorePreference(SocksVersion, static_cast<unsigned short>(0x400));
    // The menu turns one flag off as it turns the other on, so this state is stored directly and
    // read by a new run.
    window = OpenWindow(true);
    EXPECT_EQ(Selected(window, "proxyTypePopUpButton")->data().toInt(), 2);
    // ProxyType 4 is the transparent proxy, which gives 00111; SOCKS 4 on its own would give
    // 11101.
    EXPECT_EQ(Enabled(), "00111");
}

TEST_F(ProxyPane, ThePasswordIsKeptWithItsBlanksInTheKeyringOnly)
{
    Choose(ItemTagged(window, "proxyTypePopUpButton", 4));
    EXPECT_EQ(Field("proxyPasswordTextField")->echoMode(), QLineEdit::Password);
    Type("proxyPasswordTextField", " pr0xy s3cret ");
    EXPECT_EQ(Stored("ProxyPassword"), "<none>");
    // The whole file is searched, so the password would also be found under some other key.
    EXPECT_EQ(test_support::ReadFile(DefaultsFile()).find("s3cret"), std::string::npos);
    // An outside program reads the keyring. Its errors are folded into the output, so a failed
    // lookup shows up in the comparison below.
    const auto found =
        test_support::RunCommand("secret-tool lookup server com.ludralabs.Ludra account ProxyPassword 2>&1");
    EXPECT_EQ(found.output, " pr0xy s3cret ");
    // The cache is forgotten and the file does not hold the password, so the text shown has to
    // come from the keyring.
    window = OpenWindow(true);
    EXPECT_EQ(Field("proxyPasswordTextField")->text(), " pr0xy s3cret ");
}

}  // namespace
