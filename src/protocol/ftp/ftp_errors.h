// The FTP engine's result values (all in the Mac OS domain) and the
// judgements of a failure reply that several operations share. Their texts
// are the "Mac OS error #<code>" entries of the error-message table.
#pragma once

#include "core/domain_error.h"
#include "core/ftp_security_errors.h"
#include "system/ftp_server_types.h"

#include <cstdint>

namespace ftp_errors {

constexpr DomainError Make(int32_t code)
{
    return {kErrorDomainMacOS, code};
}

inline constexpr DomainError kBadStep = Make(-32768);
inline constexpr DomainError kUnexpectedReply = Make(-30000);
inline constexpr DomainError kServiceClosing = Make(-30001);
inline constexpr DomainError kRawUserRefused = Make(-30002);
inline constexpr DomainError kPasswordRefused = Make(-30003);
inline constexpr DomainError kTransferRefusedForNow = Make(-30004);
inline constexpr DomainError kPassiveFailedPassivePreferred = Make(-30005);
inline constexpr DomainError kNoSuchItem = Make(-30006);
inline constexpr DomainError kCannotStore = Make(-30007);
inline constexpr DomainError kPermissionDenied = Make(-30008);
inline constexpr DomainError kLongListingRefused = Make(-30011);
inline constexpr DomainError kAccountNeeded = Make(-30012);
inline constexpr DomainError kPasswordNeeded = Make(-30013);
inline constexpr DomainError kConnectionLost = Make(-30014);
inline constexpr DomainError kMechanismUnknown = Make(-30015);
inline constexpr DomainError kMechanismUnsupported = Make(-30016);
inline constexpr DomainError kSecurityRefused = Make(-30017);
inline constexpr DomainError kGSSAPIExchangeFailed = Make(-30018);
inline constexpr DomainError kSecurityResourceMissing = Make(-30019);
inline constexpr DomainError kProtectionPolicyRefused = Make(-30020);
inline constexpr DomainError kPROTRefused = Make(-30021);
inline constexpr DomainError kUserResent = Make(-30022);
inline constexpr DomainError kPasswordInTheClear = kFTPErrorPasswordInTheClear;
inline constexpr DomainError kPBSZNotUnderstood = kFTPErrorNoEncryptionOfAllTraffic;
inline constexpr DomainError kPasswordInTheClearToSecureServer = kFTPErrorPasswordInTheClearToSecureServer;
inline constexpr DomainError kDataConnectionModeUnknown = Make(-30026);
inline constexpr DomainError kPassiveFailed = Make(-30027);
inline constexpr DomainError kActiveFailed = Make(-30028);
inline constexpr DomainError kFailedInActiveMode = Make(-30029);
inline constexpr DomainError kActiveBlockedByFirewall = Make(-30030);
inline constexpr DomainError kPassiveFailedActiveBlocked = Make(-30031);
inline constexpr DomainError kPROTRefusedAtLogin = Make(-30032);
inline constexpr DomainError kAUTHTLSRefused = Make(-30034);
inline constexpr DomainError kKerberosV4Unavailable = Make(-30035);
inline constexpr DomainError kTransferEngineFailure = Make(-30036);
inline constexpr DomainError kPassiveFailedNotPreferred = Make(-30037);
inline constexpr DomainError kPassiveFailedActivePreferred = Make(-30038);
inline constexpr DomainError kActiveFailedNotPreferred = Make(-30039);
inline constexpr DomainError kFailedInActiveModeNotPreferred = Make(-30040);
inline constexpr DomainError kActiveBlockedByFirewallNotPreferred = Make(-30041);
inline constexpr DomainError kUploadSetupFailed = Make(-30042);
inline constexpr DomainError kProxySettingsIncomplete = Make(-30050);
inline constexpr DomainError kProxyRefused = Make(-30051);
inline constexpr DomainError kProxyLoginRefused = Make(-30052);
inline constexpr DomainError kUploadSetupFailed2 = Make(-30053);
inline constexpr DomainError kSiteIndexFailed = Make(-30054);
inline constexpr DomainError kGSSAPIFailed = kFTPErrorGSSAPIFailed;
inline constexpr DomainError kReceivedDataNotProtected = kFTPErrorReceivedDataNotProtected;
inline constexpr DomainError kCannotProtectSentData = kFTPErrorCannotProtectSentData;
inline constexpr DomainError kLocationNotSet = Make(-30105);
// A command holding CR, LF or NUL, or too long to send whole: refused before
// anything is sent.
inline constexpr DomainError kCommandRefused = Make(-30033);
// The user cancelled a prompt.
inline constexpr DomainError kUserCancelled = Make(-128);
// The connection dropped while connecting and gave no error of its own.
inline constexpr DomainError kConnectionDropped = Make(-3285);

}  // namespace ftp_errors

// -30005 and -30029 as the PreferPassiveMode preference words them.
DomainError AdjustDataConnectionError(DomainError error);
// Whether a failure reply about `name` means that permission was denied.
bool IsPermissionDeniedReply(int32_t serverType, const char* message, const char* name);
// Whether a failure reply says that the server could not make (active mode)
// or accept (passive mode) the data connection.
bool IsDataConnectionFailureReply(bool active, const char* message);
