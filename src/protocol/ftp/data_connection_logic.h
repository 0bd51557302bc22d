// DataConnectionLogic: chooses passive or active mode for each data
// connection from what worked before on this control connection (and, with
// four process-wide counters, on every connection of the run), decides
// whether a failed data connection is tried again and which error a series
// of failed attempts reports. One per FTP engine object.
//
// A series is one listing or transfer with all its retries: Reset, then per
// attempt ChooseMode and SendingPASVCommand/SendingPORTCommand, TimedOut
// while waiting, Succeeded when the connection opens, Failed then
// ShouldRetry on a failure, GetFirstError after a time-out.
#pragma once

#include "core/domain_error.h"

#include <cstdint>

class DataConnectionLogic {
public:
    static constexpr size_t kTextSize = 256;

    DataConnectionLogic() = default;

    void Reset();
    // Clears this connection's learning and the process-wide counters.
    void ResetAll();
    // True for passive.
    bool ChooseMode(bool forcePassive);
    // What ChooseMode would answer now, without choosing.
    bool WouldChoosePassive(bool forcePassive) const;
    void SendingPASVCommand();
    void SendingPORTCommand();
    bool IsPassive() const { return mPassive; }
    bool TimedOut(uint32_t* deadline) const;
    void Succeeded();
    void Failed(DomainError error, const char* replyText, uint16_t port);
    // text takes up to kTextSize bytes.
    bool ShouldRetry(bool controlLost, bool despiteConnect, DomainError* error, char* text);
    void GetFirstError(DomainError* error, char* text) const;

    // For tests: the process-wide counters.
    static void ResetProcessCounters();

private:
    DomainError ReportedError() const;
    // The choice ChooseMode makes; probe: passive mode is chosen as the
    // occasional probe during a run of active mode.
    bool Choice(bool forcePassive, bool* probe) const;

    uint32_t mLastPORTSuccess = 0;
    uint32_t mLastPASVSuccess = 0;
    bool mTriedPORT = false;
    bool mTriedPASV = false;
    int32_t mPASVSuccessCount = 0;
    int32_t mPORTSuccessCount = 0;
    int32_t mPASVFailureCount = 0;
    int32_t mPORTFailureCount = 0;
    int32_t mPORTStreak = 0;
    int32_t mPORTStreakLimit = 10;
    DomainError mFirstError;
    char mFirstErrorText[kTextSize] = {};
    bool mPassive = false;
    int32_t mAttempts = 0;
    int32_t mPASVFailures = 0;
    int32_t mPORTFailures = 0;
    int32_t mFirewallBlocks = 0;
    uint32_t mLastCommandSent = 0;
    bool mConnected = false;
};
