// The protocol interface that the FTP and SFTP engines implement. Every
// operation that answers a DomainError is a step: it answers in progress
// ({2, 1}) while it is not done and is called again with the same arguments
// on a later poll of its window, after the engine has woken the window
// through one of its three callbacks; no error ({2, 0}) means done, anything
// else is the failure. No step blocks and none throws.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <string>

class GFTP {
public:
    // The callbacks reach a window by the context they were given (its
    // window id); a context that no window holds reaches nothing.
    using WakeNowCallback = void (*)(uint32_t context);                // poll the window at once
    using WakeAtCallback = void (*)(uint32_t context, uint32_t tick);  // poll it at that tick
    using CancelWakeCallback = void (*)(uint32_t context);             // no poll after this step

    virtual ~GFTP() = default;

    virtual void SetCallbacks(WakeNowCallback wakeNow, WakeAtCallback wakeAt, CancelWakeCallback cancelWake,
                              uint32_t context) = 0;

    // No error and `lost` true when the idle control connection has dropped.
    virtual DomainError ftp_connection_lost(bool& lost) = 0;
    // The control connection (or the ssh child) is up.
    virtual bool ftp_connected() = 0;
    // One keep-alive exchange.
    virtual DomainError ftp_tickle() = 0;
    // Aborts the running transfer.
    virtual DomainError ftp_abort() = 0;
    // Logs out.
    virtual DomainError ftp_quit() = 0;
    // Drops the streams and the per-connection state.
    virtual void ftp_reset() = 0;
    // The data channel is encrypted.
    virtual bool ftp_data_protected() = 0;
    // The server's last message (for SFTP, what ssh wrote to its standard
    // error); passed along with every error.
    virtual std::string ftp_server_message() = 0;
    // The sentence that names a failed connection to `host`, for the
    // window's failure description while it connects.
    virtual std::string ftp_open_failure_description(const std::string& host) = 0;
};
