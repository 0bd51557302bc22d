// The program's own Apple Event Manager: it hears the events of this
// user's other processes on the event socket (event_port.h), runs each
// through the handler table and writes the handler's result back on the
// event's connection. A client of another user is closed unanswered, and
// so is one whose message is cut short or longer than it says.
//
// A handler may keep its event for later: SuspendCurrentAppleEvent gives
// the suspension's id, the connection stays open, and
// ResumeSuspendedAppleEvent answers it once. PostponeAppleEvent keeps an
// event until ResumePostponedAppleEvents runs it through the table again.
// Main thread only.
#pragma once

#include "system/apple_event_wire.h"
#include "platform/file_descriptor.h"
#include "platform/run_loop.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

inline constexpr AEKeyword keyErrorNumber = MakeDescType("errn");
inline constexpr AEKeyword keyErrorString = MakeDescType("errs");
inline constexpr AEKeyword keyDirectObject = MakeDescType("----");
inline constexpr OSErr errAEEventNotHandled = -1708;

using AppleEventHandler = std::function<OSErr(const AppleEventMessage& event, AEDesc& reply)>;
using AppleEventSuspensionID = uint64_t;

class AppleEventManager {
public:
    static AppleEventManager& Shared();

    // Installs the handler of the class and id ('****': any id); a second
    // one for the same pair replaces the first.
    void InstallHandler(DescType eventClass, DescType eventID, AppleEventHandler handler);

    // Hears events on the listening socket from here on; the manager owns
    // it. Stop closes it and every connection unanswered.
    void Listen(platform::FileDescriptor listener);
    void Stop();

    // Runs the event through the table; the reply goes to the answer
    // function when the handler has finished or, for a suspended event,
    // when it is resumed. For the socket's clients (whose sender waits for
    // the reply) and for tests.
    using Answer = std::function<void(const AEDesc& reply)>;
    void Dispatch(const AppleEventMessage& event, Answer answer, bool senderWaits = false);

    // The program is about to wait for its user (an alert, a sheet): every
    // event whose sender waits and has not been answered is answered now,
    // with its reply as it stands (no error: the request is taken). A
    // suspended event stays known to whoever resumes it (its reply and
    // class), and its resumption then sends nothing.
    void AnswerWaitingSenders();

    // Within a handler: the event's reply is not sent when it returns.
    AppleEventSuspensionID SuspendCurrentAppleEvent();
    // Puts a non-zero result under 'errn' and, unless the reply already has
    // a non-empty 'errs', the result's text under 'errs'; then sends the
    // reply. Once per suspension; an unknown id does nothing.
    void ResumeSuspendedAppleEvent(AppleEventSuspensionID suspension, int32_t result);

    // Within a handler: keeps the event (suspended) for
    // ResumePostponedAppleEvents. Writes a transcript line.
    OSErr PostponeAppleEvent(const AppleEventMessage& event);
    // Each event postponed so far, in arrival order: run through the table
    // again (dispatchAgain) or answered as it stands.
    void ResumePostponedAppleEvents(bool dispatchAgain);

    size_t SuspendedCount() const { return mSuspended.size(); }
    // The reply of a suspended event, to fill in before it is resumed, and
    // the event's class; none and 0 for an id not suspended.
    AEDesc* SuspendedReply(AppleEventSuspensionID suspension);
    DescType SuspendedClass(AppleEventSuspensionID suspension) const;

private:
    struct Pending {
        AEDesc reply = AEDesc::MakeRecord();
        DescType eventClass = 0;
        Answer answer;
        bool senderWaits = false;
        bool suspended = false;
        AppleEventSuspensionID suspension = 0;
    };
    struct Client {
        platform::RunLoop::WatchId watch = 0;  // 0 once its event is read
        std::string bytes;
        uint64_t serial = 0;
    };

    AppleEventManager() = default;
    void AcceptClients();
    void ReadClient(int fd);
    void CloseClient(int fd);

    std::map<std::pair<DescType, DescType>, AppleEventHandler> mHandlers;
    platform::FileDescriptor mListener;
    platform::RunLoop::WatchId mListenerWatch = 0;
    std::map<int, Client> mClients;
    std::map<AppleEventSuspensionID, std::shared_ptr<Pending>> mSuspended;
    std::deque<std::pair<AppleEventMessage, AppleEventSuspensionID>> mPostponed;
    AppleEventSuspensionID mNextSuspension = 1;
    uint64_t mNextClientSerial = 0;
    // The event whose handler runs.
    std::shared_ptr<Pending> mCurrent;
};

// Puts a non-zero result and its text into the reply (see
// ResumeSuspendedAppleEvent).
void PutResultIntoReply(int32_t result, AEDesc& reply);
