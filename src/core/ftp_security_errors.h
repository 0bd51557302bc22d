// The security results of the FTP engine that the error alerts explain to
// the user. Values only: including this header links nothing of the engine.
#pragma once

#include "core/domain_error.h"

// All in the Mac OS domain.

// No GSSAPI mechanism could be negotiated.
inline constexpr DomainError kFTPErrorGSSAPIFailed{kErrorDomainMacOS, -30102};
// Data received from the server was not protected.
inline constexpr DomainError kFTPErrorReceivedDataNotProtected{kErrorDomainMacOS, -30103};
// Data to be sent cannot be protected.
inline constexpr DomainError kFTPErrorCannotProtectSentData{kErrorDomainMacOS, -30104};
// The password is about to be sent in the clear; the engine goes on when
// asked again.
inline constexpr DomainError kFTPErrorPasswordInTheClear{kErrorDomainMacOS, -30023};
// The server does not support encryption of all traffic ("PBSZ" refused).
inline constexpr DomainError kFTPErrorNoEncryptionOfAllTraffic{kErrorDomainMacOS, -30024};
// The password is about to be sent in the clear to a server that supports
// security.
inline constexpr DomainError kFTPErrorPasswordInTheClearToSecureServer{kErrorDomainMacOS, -30025};
