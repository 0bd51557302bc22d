// The event socket's wire form from any client of this user: reading a
// frame and its event or reply body may not crash, read outside the input
// or allocate beyond it, and whatever reads as an event or a reply is
// written as a frame that reads again to the same descriptors (a record
// that names a keyword twice keeps one, so the first writing may be
// shorter than the input).
#include "fuzz/fuzz_support.h"

#include "system/apple_event_wire.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckEvent(const std::string& body)
{
    AppleEventMessage event;
    if (!DecodeEventBody(body, event)) return;
    std::string frame = EncodeEventFrame(event);
    std::string again;
    if (TakeEventFrame(frame, again) != EventFrameResult::Complete || !frame.empty())
        fuzz_support::Fail("event", "its own frame does not read whole");
    AppleEventMessage reread;
    if (!DecodeEventBody(again, reread)) fuzz_support::Fail("event", "its own body does not read");
    if (EncodeEventFrame(reread) != EncodeEventFrame(event)) fuzz_support::Fail("event", "read back differently");
}

void CheckReply(const std::string& body)
{
    AEDesc reply;
    if (!DecodeReplyBody(body, reply)) return;
    std::string frame = EncodeReplyFrame(reply);
    std::string again;
    if (TakeEventFrame(frame, again) != EventFrameResult::Complete || !frame.empty())
        fuzz_support::Fail("reply", "its own frame does not read whole");
    AEDesc reread;
    if (!DecodeReplyBody(again, reread)) fuzz_support::Fail("reply", "its own body does not read");
    if (EncodeReplyFrame(reread) != EncodeReplyFrame(reply)) fuzz_support::Fail("reply", "read back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // The input as it would arrive on a connection: frames one after another.
    for (int frames = 0; frames < 4; ++frames) {
        std::string body;
        const EventFrameResult result = TakeEventFrame(bytes, body);
        if (result != EventFrameResult::Complete) break;
        if (body.size() > kMaxEventFrameBytes) fuzz_support::Fail("frame", "a body beyond the limit");
        CheckEvent(body);
        CheckReply(body);
    }
    // And as a bare body.
    const std::string body(reinterpret_cast<const char*>(data), size);
    CheckEvent(body);
    CheckReply(body);
    return 0;
}
