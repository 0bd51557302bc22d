// The numbers by which the FTP engine tells the kinds of server apart (set
// from the reply to "SYST" and the greeting), on which the name rules
// depend. Values only: including this header links nothing of the engine.
#pragma once

#include <cstdint>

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
