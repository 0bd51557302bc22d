// What the engine asks of the application's Apple-event handling: the
// suspension of the event being handled, the reply of an event that a
// command suspended, its event class, and the resumption that sends the
// reply. The application shell derives from
// SuspendedAppleEvents and installs its object at start-up; until then the
// quiet defaults run: no event has a reply or a class, and resuming does
// nothing.
#pragma once

#include "engine/services/installed_service.h"
#include "system/apple_event_descriptor_record.h"

#include <cstdint>
#include <memory>

class SuspendedAppleEvents {
public:
    virtual ~SuspendedAppleEvents() = default;
    // Within an event's handler: its reply is not sent when the handler
    // returns. The suspension's id; 0 when no event is being handled.
    virtual uint64_t SuspendCurrentAppleEvent() { return 0; }
    // The reply of the suspended event, to fill in place; none when the id
    // is unknown or the sender gave no reply.
    virtual AEDesc* SuspendedEventReply(uint64_t /*id*/) { return nullptr; }
    // The event's class ('aevt', 'GURL', ...); 0 when the id is unknown.
    virtual uint32_t SuspendedEventClass(uint64_t /*id*/) { return 0; }
    // For a non-zero code sets the reply's error number ('errn') and, when
    // the reply has no error string yet, the code's standard text ('errs');
    // then resumes the event, which sends the reply. Once per id.
    virtual void ResumeSuspendedAppleEvent(uint64_t /*id*/, int32_t /*code*/) {}
};

inline void InstallSuspendedAppleEvents(std::unique_ptr<SuspendedAppleEvents> events)
{
    InstalledService<SuspendedAppleEvents>::Install(std::move(events));
}
inline SuspendedAppleEvents& GetSuspendedAppleEvents() { return InstalledService<SuspendedAppleEvents>::Get(); }
