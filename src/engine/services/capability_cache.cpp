/*
 * Answers what a window's connection can do. The accessors in ProtocolCapabilities copy the
 * protocol object's answer into the window while tw->protocol is set and return the last copy
 * afterwards, so CacheProtocolCapabilities has to run before that pointer is cleared. The
 * functions after them work from connection_type, the stall count and the preferences, or reset
 * every open window's data connection logic.
 */
#include "engine/services/capability_cache.h"

#include "engine/window/transfer_window.h"
#include "model/protocol.h"
#include "model/security_options.h"
#include "model/unique_upload_names.h"
#include "prefs/preferences_table.h"
#include "protocol/gftp.h"

namespace {

// Needs only connection_type, so it also works for a window without a protocol object.
const IProtocol& ProtocolOfWindow(const TransferWindow* tw)
{
    // The engine's code is 32 bits wide; only its low byte names the security.
    return Deprecated::ProtocolFromAuthCode(LegacyConnectionType(uint8_t(tw->connection_type & 0xff)));
}

}  // namespace

namespace ProtocolCapabilities {

uint32_t GetServerType(TransferWindow* tw)
{
    if (tw->protocol) tw->server_type = tw->protocol->ServerType();
    return uint32_t(tw->server_type);
}

bool IsDataChannelProtected(TransferWindow* tw)
{
    if (tw->protocol) tw->cached_data_protected = tw->protocol->ftp_data_protected();
    return tw->cached_data_protected;
}

bool ServerSupportsMacBinary(TransferWindow* tw)
{
    if (tw->protocol) tw->cached_macbinary = tw->protocol->MacBinaryAvailable();
    return tw->cached_macbinary;
}

bool ServerAcceptsUnixPaths(TransferWindow* tw)
{
    if (tw->protocol) tw->cached_unix_listing = tw->protocol->ftp_unix_listing();
    return tw->cached_unix_listing;
}

bool ServerUsesUnixPaths(TransferWindow* tw)
{
    if (tw->protocol) tw->cached_unix_paths = tw->protocol->ftp_unix_paths();
    return tw->cached_unix_paths;
}

void CacheProtocolCapabilities(TransferWindow* tw)
{
    // Each accessor asks the engine only while it is still there.
    IsDataChannelProtected(tw);
    GetServerType(tw);
    ServerSupportsMacBinary(tw);
    ServerAcceptsUnixPaths(tw);
    ServerUsesUnixPaths(tw);
}

}  // namespace ProtocolCapabilities

bool IsStoreUniqueSupported(TransferWindow* tw)
{
    return canUploadWithUniqueName(ProtocolOfWindow(tw));
}

bool IsPlainFTP(TransferWindow* tw)
{
    return ProtocolOfWindow(tw) == IProtocol::FTP;
}

uint32_t StallTimeoutTicks(const TransferWindow* tw)
{
    // A stall_count of 1 and a StallTimeout of 30 give 2 × 60 × 30 = 3600 ticks. The count is
    // widened before the addition, so neither the + 1 nor the product wraps at 32 bits.
    const uint64_t ticks = (uint64_t(tw->stall_count) + 1) * 60u * uint64_t(StallTimeout.Get());
    return ticks > kMaxStallTimeoutTicks ? kMaxStallTimeoutTicks : uint32_t(ticks);
}

void ResetAllDataConnectionLogic()
{
    // There is nothing to reset while the window table does not exist.
    if (twinds == nullptr) return;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        TransferWindow& tw = twinds[slot];
        // A window_id of 0 marks a slot that is not in use; open windows without a protocol object
        // are skipped too.
        if (tw.window_id != 0 && tw.protocol) tw.protocol->ftp_reset_data_connection_logic();
    }
}
