/*
 * Calls SetSecurityLockIcon on a label and reads back its hidden state, picture and tool tip. One
 * test runs a table of protocols and levels, each from the same stale state; the other makes two
 * calls in a row to see what the second leaves in place.
 */
#include "model/protocol.h"
#include "ui/icon.h"
#include "ui/security_lock_icon.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <string>

namespace {

using S = SecurityOptions;

QImage Picture(const std::string& name)
{
    // Rendered at 16 by 16 so that it can be compared pixel for pixel with the label's pixmap.
    return Utilities::LoadBundleImage(name).pixmap(16, 16).toImage();
}

class SecurityLockIconTest : public ::testing::Test, ui_test::WithApplication {
protected:
    // Bases are built before members, so the application base comes first; a QLabel needs a
    // QApplication.
    QLabel lock;
};

TEST_F(SecurityLockIconTest, LevelsChooseTheImageAndTheProtocolTheTag)
{
    const std::string tlsEncrypted = "This connection is secure and protected by encryption using TLS/SSL.";
    const std::string tlsClear =
        "This connection uses TLS/SSL authentication but file transfers are not protected by encryption.";
    const std::string sftp = "This connection is secure and protected by encryption using SFTP.";
    // Protection picks the image: clear and safe give the open lock, private and SSH the closed
    // one. The tag also depends on the protocol: TLS with private has a tag under FTPS but none
    // under HTTPS.
    const struct {
        const char* name;
        const IProtocol& protocol;
        S::AuthenticationType authentication;
        S::ProtectionType protection;
        const char* image;  // null: hidden
        std::string tag;
    } cases[] = {
        {"plain FTP", IProtocol::FTP, S::auth_Plain, S::prot_Clear, nullptr, ""},
        {"FTPS, TLS, clear", IProtocol::FTPS, S::auth_TLS, S::prot_Clear, kLockOpenImage, tlsClear},
        {"FTPS, TLS, safe", IProtocol::FTPS, S::auth_TLS, S::prot_Safe, kLockOpenImage, tlsClear},
        {"FTPS, TLS, private", IProtocol::FTPS, S::auth_TLS, S::prot_Private, kLockClosedImage, tlsEncrypted},
        {"FTP, TLS, private", IProtocol::FTP, S::auth_TLS, S::prot_Private, kLockClosedImage, tlsEncrypted},
        {"FTPS, GSSAPI, private", IProtocol::FTPS, S::auth_GSSAPI, S::prot_Private, kLockClosedImage, ""},
        {"FTP, Kerberos, clear", IProtocol::FTP, S::auth_KerberosV4, S::prot_Clear, kLockOpenImage, ""},
        {"SFTP", IProtocol::SFTP, S::auth_SSH, S::prot_SSH, kLockClosedImage, sftp},
        {"the ssh descriptor is not SFTP's", IProtocol::SSH, S::auth_SSH, S::prot_SSH, kLockClosedImage, ""},
        {"another protocol", IProtocol::HTTPS, S::auth_TLS, S::prot_Private, kLockClosedImage, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With an old tag and a hidden label, a row passes only if the call clears or replaces the
        // tag and shows the label again.
        lock.setToolTip("an earlier tag");
        lock.setHidden(true);
        SetSecurityLockIcon(lock, c.protocol, c.authentication, c.protection);
        EXPECT_EQ(lock.toolTip().toStdString(), c.tag);
        EXPECT_EQ(lock.isHidden(), c.image == nullptr);
        if (c.image != nullptr) EXPECT_EQ(lock.pixmap().toImage(), Picture(c.image));
        EXPECT_FALSE(lock.accessibleName().isEmpty());
    }
}

TEST_F(SecurityLockIconTest, HidingKeepsTheImage)
{
    SetSecurityLockIcon(lock, IProtocol::SFTP, S::auth_SSH, S::prot_SSH);
    SetSecurityLockIcon(lock, IProtocol::FTP, S::auth_Plain, S::prot_Clear);
    EXPECT_TRUE(lock.isHidden());
    EXPECT_EQ(lock.toolTip(), "");
    // The closed lock from the first call is still set, though hidden.
    EXPECT_EQ(lock.pixmap().toImage(), Picture(kLockClosedImage));
    // If both names loaded the same picture, the check above would prove nothing.
    EXPECT_NE(Picture(kLockClosedImage), Picture(kLockOpenImage));
}

}  // namespace
