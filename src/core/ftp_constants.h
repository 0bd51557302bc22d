// Values of the FTP engine that code below the engine compares with: the
// security results that the error alerts explain to the user, and the
// numbers by which the engine tells the kinds of server apart (set from the
// reply to "SYST" and the greeting), on which the name rules depend.
// Values only: including this header links nothing of the engine.
#pragma once

#include "core/domain_error.h"

#include <cstdint>

// ---- Security results (all in the Mac OS domain) ----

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

// ---- Server types ----

enum EServerType : int32_t {
    serverType_Unknown = 0,  // not identified yet
    serverType_UNIX = 1,     // a "SYST" reply containing "UNIX" that matches no other rule
    serverType_VMS = 2,      // "VMS", or "V M S" with "UNIX emulation"
    serverType_MACOS = 3,
    serverType_VMCMS = 4,
    serverType_DCTS = 5,
    serverType_MacintoshResident = 6,  // from the greeting
    serverType_TCPConnectII = 7,       // "MAC-OS TCP/Connect II"
    serverType_MacOSProduct = 8,       // one Mac OS server product
    serverType_MachTen = 9,            // "UNIX Type: L8 MAC-OS MachTen"
    serverType_WFTPD = 10,
    serverType_WindowsNT = 11,     // "Windows_NT"
    serverType_AppleShareIP = 12,  // "UNIX AppleShare IP"
    serverType_NetWare = 13,       // "NETWARE"
    // Unix-style paths and no other sign: set by the listing parser; the
    // SFTP engine starts with it.
    serverType_UnixPaths = 14,
    serverType_MVS = 15,        // "MVS "
    serverType_WebSTAR = 16,    // "UNIX WebSTAR FTP"
    serverType_pSOS = 17,       // "UNIX Type: Chyron: pSOS"
    serverType_WindowsCE = 18,  // "Windows_CE"
    serverType_OS400 = 19,      // "OS/400"
};
