/*
 * Default window answers that combine the record's fields with the live protocol, the command
 * queue and the state.
 */
#include "engine/window_glue.h"

#include "core/exception_logging.h"
#include "engine/window_states.h"

bool TransferWindowGlue::IsDataChannelProtected(TransferWindow* tw)
{
    return tw->protocol ? tw->protocol->ftp_data_protected() : tw->cached_data_protected;
}

bool TransferWindowGlue::IsTransferWindowBusy(TransferWindow* tw)
{
    return HasQueuedCommands(tw) || state_is_busy(tw->ludra_state);
}

void TransferWindowGlue::CacheProtocolCapabilities(TransferWindow* tw)
{
    // Must run while protocol is still set; afterwards IsDataChannelProtected can only return this
    // copy.
    if (tw->protocol) tw->cached_data_protected = tw->protocol->ftp_data_protected();
}

void TransferWindowGlue::HandleWindowException(TransferWindow*)
{
    LogCurrentException();
}
