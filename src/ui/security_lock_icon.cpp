/*
 * Sets a label's lock picture, tooltip and accessible name from a connection's security settings.
 * The picture depends on the security level of authentication and protection, while the tooltip
 * also depends on the protocol; the two are worked out separately, so a new protocol or setting
 * may need a change in both places.
 */
#include "ui/security_lock_icon.h"

#include "core/localized_string.h"
#include "model/protocol.h"
#include "ui/icon.h"

#include <QLabel>

#include <string>

namespace {

constexpr int kLockPoints = 16;

std::string HelpTag(const IProtocol& protocol, SecurityOptions::AuthenticationType authentication,
                    SecurityOptions::ProtectionType protection)
{
    if (protocol == IProtocol::FTP || protocol == IProtocol::FTPS) {
        // FTP without TLS authentication gets no text, whatever its protection setting is.
        if (authentication != SecurityOptions::auth_TLS) return {};
        if (protection == SecurityOptions::prot_Private) {
            return LocalizedString("This connection is secure and protected by encryption using TLS/SSL.",
                                   "Transfer window lock icon long help tag for TLS/SSL w/ encryption");
        }
        return LocalizedString(
            "This connection uses TLS/SSL authentication but file transfers are not protected by encryption.",
            "Transfer window lock icon long help tag for TLS/SSL w/o encryption");
    }
    // For SFTP the protocol alone decides; authentication and protection are not looked at.
    if (protocol == IProtocol::SFTP) {
        return LocalizedString("This connection is secure and protected by encryption using SFTP.",
                               "Transfer window lock icon long help tag for SFTP");
    }
    // Other protocols have no text, and the caller treats the empty string as no tooltip.
    return {};
}

}  // namespace

void SetSecurityLockIcon(QLabel& imageView, const IProtocol& protocol,
                         SecurityOptions::AuthenticationType authentication,
                         SecurityOptions::ProtectionType protection)
{
    const int level = SecurityOptions(authentication, protection).GetSecurityLevel();
    if (level == 0) {
        imageView.setHidden(true);
    } else {
        // Level 2 shows the closed lock and any other level except 0 the open one.
        const char* image = level == 2 ? kLockClosedImage : kLockOpenImage;
        imageView.setPixmap(Utilities::LoadBundleImage(image).pixmap(kLockPoints, kLockPoints));
        // The label may have been hidden by an earlier call with level 0, so it has to be shown
        // again.
        imageView.setHidden(false);
    }
    const std::string tag = HelpTag(protocol, authentication, protection);
    // The tooltip is set even when the text is empty, which clears one left from an earlier
    // connection.
    imageView.setToolTip(QString::fromStdString(tag));
    // What a screen reader says of the lock: its tag, else what it is.
    const std::string name = tag.empty() ? LocalizedString("Security", "Accessible name of the lock icon") : tag;
    imageView.setAccessibleName(QString::fromStdString(name));
}
