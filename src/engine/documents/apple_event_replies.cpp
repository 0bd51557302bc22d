/*
 * Fills in and releases the suspended Apple events that transfer windows hold by id, where 0 means
 * none. Several windows may hold one event: a success releases it only when no other window still
 * does, an error at once. The reply has to be filled before resume_apple_event lets the event go.
 */
#include "engine/documents/apple_event_replies.h"

#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "engine/window/command_done.h"
#include "engine/services/suspended_events.h"
#include "engine/window/transfer_window.h"
#include "system/apple_event_descriptor.h"

#include <cstring>

namespace {

constexpr AEKeyword kKeyDirectObject = MakeDescType("----");
constexpr AEKeyword kKeyErrorString = MakeDescType("errs");
constexpr size_t kErrorTextSize = 512;

// A reply that exists, is wanted (not 'null') and can take parameters.
AEDesc* FillableReply(uint64_t id)
{
    AEDesc* reply = GetSuspendedAppleEvents().SuspendedEventReply(id);
    if (reply == nullptr || reply->Type() == typeNull || !reply->IsRecord()) return nullptr;
    return reply;
}

// The file's URL descriptor; a file that has gone since is left out.
bool AppendFileURL(AEDesc& list, const std::filesystem::path& file)
{
    AEDesc reference;
    AEDesc url;
    // Built as a file reference first, then coerced to a URL; if either fails, the list stays as
    // it was.
    if (CreateFSRefDesc(Utilities::FileRef(file.string(), false), typeFSRef, reference) != 0) return false;
    if (CoerceDescriptor(reference, typeFileURL, url) != 0) return false;
    return list.Append(std::move(url));
}

}  // namespace

bool suspended_event_takes_reply(const TransferWindow* tw)
{
    return tw->suspended_event != 0 && FillableReply(tw->suspended_event) != nullptr;
}

void reply_suspended_apple_event(TransferWindow* tw)
{
    AEDesc* reply = tw->suspended_event != 0 ? FillableReply(tw->suspended_event) : nullptr;
    if (reply == nullptr) {
        run_success_continuation(tw);
        return;
    }
    // Without an annex or downloads the reply still gets a list, an empty one.
    AEDesc files = AEDesc::MakeList();
    if (tw->mAnnex) {
        for (const auto& file : tw->mAnnex->downloaded_files) {
            // Caught for each file, so one that throws does not cost the reply the others.
            try {
                AppendFileURL(files, file);
            } catch (...) {
                LogCurrentException();
            }
        }
    }
    reply->Put(kKeyDirectObject, std::move(files));
}

void resume_apple_event(TransferWindow* tw, DomainError result)
{
    const uint64_t event = tw->suspended_event;
    if (event == 0) return;
    if (result.GetCode() != 0) {
        if (AEDesc* reply = FillableReply(event)) {
            char text[kErrorTextSize] = {};
            GetErrorText(result, nullptr, text, sizeof text);
            AEDesc string;
            if (CreateStringDesc(text, typeUTF8Text, string) == 0) reply->Put(kKeyErrorString, std::move(string));
        }
        // The error answers the event now, whoever else holds it.
        DetachSuspendedEventFromOtherWindows(tw);
    }
    // If two windows hold event 7 and the first succeeds, it only drops its id; the second then
    // resumes the event. If the first fails, it resumes event 7 itself with the error code.
    if (IsSuspendedEventUnshared(tw)) GetSuspendedAppleEvents().ResumeSuspendedAppleEvent(event, result.GetCode());
    tw->suspended_event = 0;
}

uint32_t suspended_event_class(uint64_t id)
{
    return id == 0 ? 0 : GetSuspendedAppleEvents().SuspendedEventClass(id);
}

void DetachSuspendedEventFromOtherWindows(TransferWindow* tw)
{
    if (twinds == nullptr || tw->suspended_event == 0) return;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        TransferWindow* other = &twinds[slot];
        if (other != tw && other->suspended_event == tw->suspended_event) other->suspended_event = 0;
    }
}

bool IsSuspendedEventUnshared(TransferWindow* tw)
{
    if (twinds == nullptr || tw->suspended_event == 0) return true;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        TransferWindow* other = &twinds[slot];
        if (other != tw && other->suspended_event == tw->suspended_event) return false;
    }
    return true;
}
