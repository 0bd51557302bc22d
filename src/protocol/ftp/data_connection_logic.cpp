#include "protocol/ftp/data_connection_logic.h"

#include "core/assertion.h"
#include "core/transcript.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/ftp_errors.h"
#include "system/firewall_state.h"
#include "system/text_utilities.h"

#include <climits>
#include <cstring>

namespace {

uint32_t sPASVSuccesses = 0;
uint32_t sPORTSuccesses = 0;
uint32_t sPASVFailures = 0;
uint32_t sPORTFailures = 0;

constexpr int32_t kFailuresBeforeSwitching = 3;
// The firewall state that blocks every incoming connection.
constexpr int kFirewallBlocksAll = 1;

#define DCL_ASSERT(condition) \
    ((condition) ? void(0) : AssertionFailed(#condition, __func__, __FILE__, __LINE__))

// Now, never 0: the fields read 0 as "never", and the tick count starts at
// 0 with the process.
uint32_t NowAsMoment()
{
    const uint32_t now = platform::TickCount();
    return now != 0 ? now : 1;
}

}  // namespace

void DataConnectionLogic::ResetProcessCounters()
{
    sPASVSuccesses = sPORTSuccesses = sPASVFailures = sPORTFailures = 0;
}

void DataConnectionLogic::Reset()
{
    mAttempts = mPASVFailures = mPORTFailures = mFirewallBlocks = 0;
    mLastCommandSent = 0;
    mFirstError = {};
    mFirstErrorText[0] = 0;
}

void DataConnectionLogic::ResetAll()
{
    mLastPORTSuccess = mLastPASVSuccess = 0;
    mTriedPORT = mTriedPASV = false;
    mPASVSuccessCount = mPORTSuccessCount = mPASVFailureCount = mPORTFailureCount = 0;
    mPORTStreak = 0;
    mPORTStreakLimit = 10;
    ResetProcessCounters();
}

bool DataConnectionLogic::ChooseMode(bool forcePassive)
{
    mLastCommandSent = 0;
    bool probe = false;
    const bool passive = Choice(forcePassive, &probe);
    if (probe) mPORTStreakLimit *= 2;
    mPassive = passive;
    mPORTStreak = passive ? 0 : mPORTStreak + 1;
    return passive;
}

bool DataConnectionLogic::WouldChoosePassive(bool forcePassive) const
{
    bool probe = false;
    return Choice(forcePassive, &probe);
}

bool DataConnectionLogic::Choice(bool forcePassive, bool* probe) const
{
    if (forcePassive) return true;
    if (!UseDataConnectionMagic.Get()) return PreferPassiveMode.Get();
    if (mPASVFailures >= kFailuresBeforeSwitching) return false;
    if (mPORTFailures >= kFailuresBeforeSwitching) return true;
    if (mPASVFailures != 0 || mPORTFailures != 0) {
        // Keep a mode that has worked on this connection, else switch.
        if (mPassive) return mLastPASVSuccess != 0;
        return mLastPORTSuccess == 0;
    }
    if (mPASVSuccessCount >= 1 && mPASVSuccessCount <= 9) return true;
    if (mPASVSuccessCount >= 10 && mPASVSuccessCount > 4 * mPASVFailureCount) return true;
    if ((mPASVSuccessCount >= 1 || mPASVFailureCount == 0) && mPORTStreak > mPORTStreakLimit) {
        // Probe passive mode now and then while active mode is chosen.
        *probe = true;
        return true;
    }
    if (mLastPORTSuccess > mLastPASVSuccess) return false;
    if (mLastPASVSuccess > mLastPORTSuccess) return true;
    if (mTriedPASV && !mTriedPORT) return false;
    if (mTriedPORT && !mTriedPASV) return true;
    const uint32_t pasvAttempts = sPASVSuccesses + sPASVFailures;
    const uint32_t portAttempts = sPORTSuccesses + sPORTFailures;
    if (pasvAttempts != 0 && portAttempts != 0) {
        return static_cast<double>(sPASVSuccesses) / pasvAttempts >=
               static_cast<double>(sPORTSuccesses) / portAttempts;
    }
    if (pasvAttempts == 0 && portAttempts != 0) return sPORTFailures != 0;
    if (portAttempts == 0 && pasvAttempts != 0) return sPASVFailures == 0;
    return PreferPassiveMode.Get();
}

void DataConnectionLogic::SendingPASVCommand()
{
    DCL_ASSERT(mPassive);
    DCL_ASSERT(!mLastCommandSent);
    mLastCommandSent = NowAsMoment();
    mConnected = false;
}

void DataConnectionLogic::SendingPORTCommand()
{
    DCL_ASSERT(!mPassive);
    DCL_ASSERT(!mLastCommandSent);
    mLastCommandSent = NowAsMoment();
    mConnected = false;
}

bool DataConnectionLogic::TimedOut(uint32_t* deadline) const
{
    if (!UseDataConnectionMagic.Get()) {
        *deadline = INT32_MAX;
        return false;
    }
    const uint32_t now = platform::TickCount();
    const uint32_t base = mLastCommandSent != 0 ? mLastCommandSent : now;
    const uint32_t limit = mPassive ? PasvTimeout.Get()
                           : mLastPORTSuccess != 0 ? PortTimeout.Get()
                                                   : PortNeverWorkedTimeout.Get();
    *deadline = base + limit * 60;
    return now >= *deadline;
}

void DataConnectionLogic::Succeeded()
{
    const uint32_t now = NowAsMoment();
    if (mPassive) {
        ++mPASVSuccessCount;
        ++sPASVSuccesses;
        mLastPASVSuccess = now;
        mTriedPASV = true;
    } else {
        ++mPORTSuccessCount;
        ++sPORTSuccesses;
        mLastPORTSuccess = now;
        mTriedPORT = true;
    }
    mConnected = true;
}

void DataConnectionLogic::Failed(DomainError error, const char* replyText, uint16_t port)
{
    using namespace ftp_errors;
    bool firewallBlamed = false;
    if (mConnected) {
        // The attempt was counted as a success: take it back.
        if (mPassive) {
            --mPASVSuccessCount;
            --sPASVSuccesses;
        } else {
            --mPORTSuccessCount;
            --sPORTSuccesses;
        }
    } else if (!mPassive) {
        firewallBlamed = GetFirewallStateNoThrow() == kFirewallBlocksAll;
        if (firewallBlamed) tprintf("Active mode connection blocked by Mac OS X firewall, port %u\n", port);
    }
    if (mPASVFailures == 0 && mPORTFailures == 0) {
        const bool passivePreferred = PreferPassiveMode.Get();
        mFirstError = error;
        if (error == kDataConnectionModeUnknown) {
            if (mPassive) {
                mFirstError = passivePreferred ? kPassiveFailed : kPassiveFailedNotPreferred;
            } else if (firewallBlamed) {
                mFirstError = passivePreferred ? kActiveBlockedByFirewallNotPreferred : kActiveBlockedByFirewall;
            } else {
                mFirstError = passivePreferred ? kActiveFailedNotPreferred : kActiveFailed;
            }
        }
        strlcpyUTF8(mFirstErrorText, replyText ? replyText : "", sizeof mFirstErrorText);
    }
    if (mPassive) {
        ++mPASVFailures;
        ++mPASVFailureCount;
        ++sPASVFailures;
        mTriedPASV = true;
    } else {
        ++mPORTFailures;
        ++mPORTFailureCount;
        ++sPORTFailures;
        if (firewallBlamed) ++mFirewallBlocks;
        mTriedPORT = true;
    }
}

DomainError DataConnectionLogic::ReportedError() const
{
    using namespace ftp_errors;
    if ((mFirstError == kPassiveFailed || mFirstError == kPassiveFailedNotPreferred) && mFirewallBlocks > 0)
        return kPassiveFailedActiveBlocked;
    return mFirstError;
}

bool DataConnectionLogic::ShouldRetry(bool controlLost, bool despiteConnect, DomainError* error, char* text)
{
    ++mAttempts;
    const bool bothFailedNeverWorked =
        mLastPASVSuccess == 0 && mPASVFailures > 0 && mLastPORTSuccess == 0 && mPORTFailures > 0;
    const bool possible = (!mConnected || despiteConnect) && UseDataConnectionMagic.Get() &&
                          findString("permission", mFirstErrorText, false, false) < 0 && !controlLost && !bothFailedNeverWorked;
    if (possible && mAttempts == mPASVFailures + mPORTFailures &&
        (mPASVFailures < kFailuresBeforeSwitching || mPORTFailures < kFailuresBeforeSwitching))
        return true;
    *error = mFirstError ? ReportedError() : ftp_errors::kDataConnectionModeUnknown;
    std::memcpy(text, mFirstErrorText, sizeof mFirstErrorText);
    return false;
}

void DataConnectionLogic::GetFirstError(DomainError* error, char* text) const
{
    DCL_ASSERT(mFirstError);
    DCL_ASSERT((mPASVFailures > 0) || (mPORTFailures > 0));
    *error = ReportedError();
    std::memcpy(text, mFirstErrorText, sizeof mFirstErrorText);
}
