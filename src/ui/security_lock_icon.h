// The lock that shows how a connection is secured: hidden for a plain
// connection, an open lock when only the login is protected, a closed lock
// when the data is encrypted too; its tool tip says which, in words.
#pragma once

#include "model/security_options.h"

class IProtocol;
class QLabel;

// Sets the label's image and tool tip for the connection's protocol
// descriptor (compared by identity: the SFTP descriptor, not the ssh one)
// and its security codes. A hidden label keeps its old image; the tool tip
// is set in every case, the empty text clearing an earlier one.
void SetSecurityLockIcon(QLabel& imageView, const IProtocol& protocol,
                         SecurityOptions::AuthenticationType authentication,
                         SecurityOptions::ProtectionType protection);

// The names of the two lock images among the program's images.
inline constexpr const char* kLockClosedImage = "lock-fill-plain";
inline constexpr const char* kLockOpenImage = "lock-open-fill-plain";
