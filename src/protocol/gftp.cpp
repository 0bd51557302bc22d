/*
 * Passes wake-up requests from the engine to its owner through the callbacks stored by
 * SetCallbacks, adding the window ID, and does nothing for a null callback; it also derives from
 * the server type whether paths and listings are Unix-style.
 */
#include "protocol/gftp.h"

bool ServerTypeHasUnixPaths(int32_t serverType)
{
    switch (serverType) {
    case serverType_VMS:
    case serverType_VMCMS:
    case serverType_DCTS:
    case serverType_MVS:
    case serverType_OS400:
        return false;
    default:
        // Values outside the known range count as not Unix-style.
        return serverType >= 0 && serverType <= serverType_OS400;
    }
}

GFTP::GFTP() = default;
GFTP::~GFTP() = default;

void GFTP::SetCallbacks(WakeNowCallback wakeNow, WakeAtCallback wakeAt, CancelWakeCallback cancelWake,
                        uint32_t windowID)
{
    mWakeNow = wakeNow;
    mWakeAt = wakeAt;
    mCancelWake = cancelWake;
    mWindowID = windowID;
}

void GFTP::WakeNow()
{
    if (mWakeNow) mWakeNow(this, mWindowID);
}

void GFTP::WakeAt(uint32_t tick)
{
    if (mWakeAt) mWakeAt(this, tick, mWindowID);
}

void GFTP::CancelWake()
{
    if (mCancelWake) mCancelWake(this, mWindowID);
}

bool GFTP::ftp_unix_paths()
{
    return ServerTypeHasUnixPaths(mServerType);
}

bool GFTP::ftp_unix_listing()
{
    return ftp_unix_paths();
}
