/*
 * Takes events from local socket connections, or directly from callers, and turns each into one
 * handler call and at most one reply. A connection's bytes gather until a whole event can be
 * decoded; the event then goes through the handler table with an answer function that writes the
 * reply and closes the connection. A shared record holds the reply and that answer function, so an
 * event can outlive its handler while suspended or postponed. Whoever sends the reply first uses
 * up the record or its answer function, and later attempts send nothing. All state belongs to one
 * manager driven by the main run loop, without locks.
 */
#include "app/apple_event_manager.h"

#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/transcript.h"
#include "app/event_port.h"
#include "system/apple_event_descriptor.h"
#include "transport/socket_functions.h"

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connections that have sent no whole event yet; more are turned away.
constexpr size_t kMaxClients = 32;

}  // namespace

// Success leaves the reply untouched, as does a reply that is not a record. A text the handler
// wrote itself wins over the general one; an empty or unreadable text is replaced.
void PutResultIntoReply(int32_t result, AEDesc& reply)
{
    if (result == 0 || !reply.IsRecord()) return;
    AEDesc number;
    CreateIntegerDesc(result, typeSInt32, number);
    reply.Put(keyErrorNumber, number);
    if (const AEDesc* text = reply.Find(keyErrorString)) {
        std::string existing;
        if (GetDescString(*text, existing) == 0 && !existing.empty()) return;
    }
    char buffer[256];
    GetOSStatusErrorText(result, nullptr, buffer, sizeof buffer);
    reply.Put(keyErrorString, AEDesc(typeUTF8Text, buffer));
}

AppleEventManager& AppleEventManager::Shared()
{
    static AppleEventManager manager;
    return manager;
}

void AppleEventManager::InstallHandler(DescType eventClass, DescType eventID, AppleEventHandler handler)
{
    mHandlers[{eventClass, eventID}] = std::move(handler);
}

void AppleEventManager::Listen(platform::FileDescriptor listener)
{
    // The old listener's watch must go before its descriptor is replaced. If the new watch cannot
    // be added, the failure is logged and the manager is left without a listener.
    Stop();
    mListener = std::move(listener);
    try {
        mListenerWatch = platform::RunLoop::Main().addWatch(mListener.get(), platform::RunLoop::Readable,
                                                            [this](uint32_t) { AcceptClients(); });
    } catch (...) {
        LogCurrentException();
        mListener.reset();
    }
}

// Closing a client erases its entry, so the loop starts from the first one each time. Suspended
// events stay in their table; resuming one later finds no connection and writes nothing.
void AppleEventManager::Stop()
{
    while (!mClients.empty()) CloseClient(mClients.begin()->first);
    if (mListener) {
        platform::RunLoop::Main().removeWatch(mListenerWatch);
        mListener.reset();
    }
}

void AppleEventManager::AcceptClients()
{
    for (;;) {
        platform::FileDescriptor fd(::accept4(mListener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd) return;
        // Only our own user may ask for downloads and uploads.
        if (mClients.size() >= kMaxClients || !PeerIsThisUser(fd.get())) continue;
        const int number = fd.get();
        // The entry exists before the watch does, because ReadClient looks its client up with
        // at().
        Client& client = mClients[number];
        try {
            client.watch = platform::RunLoop::Main().addWatch(number, platform::RunLoop::Readable,
                                                              [this, number](uint32_t) { ReadClient(number); });
        } catch (...) {
            LogCurrentException();
            mClients.erase(number);
            continue;
        }
        // Until here the local object closes the descriptor on every early exit. From here
        // CloseClient does.
        fd.release();
    }
}

void AppleEventManager::ReadClient(int fd)
{
    Client& client = mClients.at(fd);
    char buffer[4096];
    // One read per wake-up: an event of 10000 bytes takes at least three, gathered in the client's
    // bytes.
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (count <= 0) {
        // Gone, or cut short before its message ended: nothing to answer.
        CloseClient(fd);
        return;
    }
    client.bytes.append(buffer, size_t(count));
    std::string body;
    const EventFrameResult read = TakeEventFrame(client.bytes, body);
    if (read == EventFrameResult::NeedMore) return;
    AppleEventMessage event;
    if (read == EventFrameResult::Invalid || !client.bytes.empty() || !DecodeEventBody(body, event)) {
        CloseClient(fd);
        return;
    }
    // One event per connection: nothing more is read from it.
    platform::RunLoop::Main().removeWatch(client.watch);
    // Zero tells CloseClient that the watch is already gone.
    client.watch = 0;
    // Descriptor numbers are reused. If event 1 on descriptor 9 is suspended, its connection
    // closed and 9 given to a new client, that client's serial is 0 or a later number, so the late
    // answer to event 1 is dropped. The answer may erase the client, so the reference must not be
    // used after Dispatch.
    const uint64_t serial = client.serial = ++mNextClientSerial;
    Dispatch(
        event,
        [this, fd, serial](const AEDesc& reply) {
            const auto found = mClients.find(fd);
            if (found == mClients.end() || found->second.serial != serial) return;
            const std::string frame = EncodeReplyFrame(reply);
            // The sender waits with an empty buffer: the reply fits at once.
            transport::SendAllBytes(fd, frame.data(), frame.size());
            CloseClient(fd);
        },
        true);
}

// The watch goes before the descriptor closes, so the run loop never watches a number that may
// since belong to something else. An unknown number is ignored.
void AppleEventManager::CloseClient(int fd)
{
    const auto found = mClients.find(fd);
    if (found == mClients.end()) return;
    if (found->second.watch != 0) platform::RunLoop::Main().removeWatch(found->second.watch);
    mClients.erase(found);
    ::close(fd);
}

void AppleEventManager::Dispatch(const AppleEventMessage& event, Answer answer, bool senderWaits)
{
    auto pending = std::make_shared<Pending>();
    pending->eventClass = event.eventClass;
    pending->answer = std::move(answer);
    pending->senderWaits = senderWaits;
    auto handler = mHandlers.find({event.eventClass, event.eventID});
    // An exact class and id win over the class's wildcard handler. With neither, the sender gets
    // errAEEventNotHandled.
    if (handler == mHandlers.end()) handler = mHandlers.find({event.eventClass, typeWildCard});
    OSErr result = errAEEventNotHandled;
    if (handler != mHandlers.end()) {
        // A handler may cause another dispatch before it returns, so the outer event is put back
        // afterwards.
        const std::shared_ptr<Pending> outer = std::exchange(mCurrent, pending);
        try {
            result = handler->second(event, pending->reply);
        } catch (...) {
            result = OSErr(OSStatusFromCurrentException());
        }
        mCurrent = outer;
        // The handler's result, even an exception's, is dropped for a suspended event. The flag
        // stays set after a resumption, so an event resumed within its own handler is not answered
        // twice.
        if (pending->suspended) return;
    }
    PutResultIntoReply(result, pending->reply);
    if (pending->answer) pending->answer(pending->reply);
}

void AppleEventManager::AnswerWaitingSenders()
{
    // Gathered first, since an answer may change the suspension table. A running event that is
    // also suspended appears twice; its second turn finds no answer function left.
    std::vector<std::shared_ptr<Pending>> waiting;
    if (mCurrent) waiting.push_back(mCurrent);
    for (const auto& [suspension, pending] : mSuspended) waiting.push_back(pending);
    for (const std::shared_ptr<Pending>& pending : waiting) {
        if (!pending->senderWaits || !pending->answer) continue;
        // Once: the handler's end or the resumption has nothing left to send.
        const Answer answer = std::exchange(pending->answer, {});
        answer(pending->reply);
    }
}

// Asking again within the same handler gives the same id. Ids start at 1, so 0 means that no
// handler is running.
AppleEventSuspensionID AppleEventManager::SuspendCurrentAppleEvent()
{
    if (!mCurrent) return 0;
    if (mCurrent->suspended) return mCurrent->suspension;
    mCurrent->suspended = true;
    mCurrent->suspension = mNextSuspension++;
    mSuspended[mCurrent->suspension] = mCurrent;
    return mCurrent->suspension;
}

// The pointer is good only until the suspension ends.
AEDesc* AppleEventManager::SuspendedReply(AppleEventSuspensionID suspension)
{
    const auto found = mSuspended.find(suspension);
    return found == mSuspended.end() ? nullptr : &found->second->reply;
}

DescType AppleEventManager::SuspendedClass(AppleEventSuspensionID suspension) const
{
    const auto found = mSuspended.find(suspension);
    return found == mSuspended.end() ? 0 : found->second->eventClass;
}

void AppleEventManager::ResumeSuspendedAppleEvent(AppleEventSuspensionID suspension, int32_t result)
{
    const auto found = mSuspended.find(suspension);
    if (found == mSuspended.end()) return;
    const std::shared_ptr<Pending> pending = found->second;
    // Erased before the answer runs, so a repeated resumption finds nothing; the local pointer
    // keeps the record alive meanwhile.
    mSuspended.erase(found);
    PutResultIntoReply(result, pending->reply);
    if (pending->answer) pending->answer(pending->reply);
}

OSErr AppleEventManager::PostponeAppleEvent(const AppleEventMessage& event)
{
    tprintf("PostponeAppleEvent\n");
    const AppleEventSuspensionID suspension = SuspendCurrentAppleEvent();
    if (suspension == 0) return errAEEventNotHandled;
    // The event is copied, since the caller's own may be gone by the time it runs again.
    mPostponed.emplace_back(event, suspension);
    return 0;
}

void AppleEventManager::ResumePostponedAppleEvents(bool dispatchAgain)
{
    // Only those kept when the call began: one postponed again waits for
    // the next call.
    std::deque<std::pair<AppleEventMessage, AppleEventSuspensionID>> postponed;
    // With A and B postponed, an A that is postponed again lands in the emptied member queue while
    // B still gets its turn.
    postponed.swap(mPostponed);
    for (auto& [event, suspension] : postponed) {
        const auto found = mSuspended.find(suspension);
        // Already resumed by its id in the meantime.
        if (found == mSuspended.end()) continue;
        const std::shared_ptr<Pending> pending = found->second;
        mSuspended.erase(found);
        if (!dispatchAgain) {
            if (pending->answer) pending->answer(pending->reply);
            continue;
        }
        // The new run starts with a fresh reply and, if suspended again, a new id; anything put in
        // the old reply is lost. A sender answered earlier leaves an empty function here, so the
        // handler still runs but nothing is sent.
        Dispatch(event, std::move(pending->answer), pending->senderWaits);
    }
}
