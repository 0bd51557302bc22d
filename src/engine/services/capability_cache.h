// What a transfer window knows of its connection's abilities. Each question
// is answered by the protocol engine while there is one, and the answer is
// kept in the window's record, so that menus, sheets and the path rules get
// the same answers after the connection has closed. The rest follows from
// the connection's protocol and the preferences alone.
#pragma once

#include <cstdint>

struct TransferWindow;

namespace ProtocolCapabilities {

// Each reads the engine and stores its answer in the record, or answers
// from the record without an engine (0 and false for a window that never
// connected).
uint32_t GetServerType(TransferWindow* tw);
bool IsDataChannelProtected(TransferWindow* tw);
bool ServerSupportsMacBinary(TransferWindow* tw);
bool ServerAcceptsUnixPaths(TransferWindow* tw);
bool ServerUsesUnixPaths(TransferWindow* tw);
// All five into the record, in that order: data protection, server type,
// MacBinary, Unix listings, Unix paths. The first step of disconnecting.
void CacheProtocolCapabilities(TransferWindow* tw);

}  // namespace ProtocolCapabilities

// An upload may ask for a unique name: SFTP always, FTP and FTPS only while
// "UseFTPSTOUCommand" is on.
bool IsStoreUniqueSupported(TransferWindow* tw);
// The connection is FTP without TLS or other security.
bool IsPlainFTP(TransferWindow* tw);

// The ticks without progress after which a listing or transfer step counts
// as stalled: (stall_count + 1) × 60 × "StallTimeout". 0 when "StallTimeout"
// is 0, which switches stall detection off. Computed in 64 bits and held at
// kMaxStallTimeoutTicks, so a deadline of now + limit stays ahead of now on
// the wrapping tick clock.
inline constexpr uint32_t kMaxStallTimeoutTicks = 0x7fffffff;
uint32_t StallTimeoutTicks(const TransferWindow* tw);

// Every open window's protocol engine forgets what it learnt of passive and
// active data connections (the process-wide counts too), so that each
// chooses afresh, e.g. after "PreferPassiveMode" changed. SFTP has nothing
// to forget.
void ResetAllDataConnectionLogic();
