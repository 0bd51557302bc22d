/*
 * Turns a launch's arguments into Apple events and delivers them to the running instance over its
 * event socket. ForwardedLaunchEvents builds the list, with a droplet launch taking precedence
 * over other arguments. ForwardLaunchEvents then sends the events in order, one connection each,
 * and waits for each reply before the next. A reply that carries an error sets the exit status but
 * lets later events go out; a lost connection ends the run.
 */
#include "app/launch_forwarding.h"

#include "app/address_arguments.h"
#include "app/apple_event_handlers.h"
#include "app/event_port.h"
#include "system/apple_event_descriptor.h"
#include "transport/socket_functions.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <sys/socket.h>

namespace fs = std::filesystem;

namespace {

// userCanceledErr: the user's own Cancel, Stop, Disconnect or Quit.
constexpr int32_t kUserCanceledResult = -128;

AppleEventMessage MakeEvent(DescType eventClass, DescType eventID)
{
    AppleEventMessage event;
    event.eventClass = eventClass;
    event.eventID = eventID;
    return event;
}

AEDesc FileReferenceOf(const fs::path& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // If the absolute path cannot be worked out, the path goes out as it was given.
    return AEDesc(typeFSRef, (error ? path : absolute).native());
}

}  // namespace

std::optional<AppleEventMessage> DropletLaunchEvent(int argc, char** argv)
{
    int at = 1;
    while (at < argc && std::string_view(argv[at]) != "--droplet") ++at;
    // Covers both a missing flag and a flag with no path after it: for "ludra --droplet", at is 1
    // and argc is 2, so there is no event.
    if (at + 1 >= argc) return std::nullopt;
    AppleEventMessage event = MakeEvent(kDropletEventClass, kAEDroplet);
    event.parameters.Put(keyDirectObject, FileReferenceOf(argv[at + 1]));
    AEDesc items = AEDesc::MakeList();
    for (int item = at + 2; item < argc; ++item) items.Append(FileReferenceOf(argv[item]));
    if (items.Count() > 0) event.parameters.Put(keyDroppedItems, std::move(items));
    return event;
}

std::vector<AppleEventMessage> ForwardedLaunchEvents(int argc, char** argv)
{
    std::vector<AppleEventMessage> events;
    if (std::optional<AppleEventMessage> droplet = DropletLaunchEvent(argc, argv)) {
        events.push_back(std::move(*droplet));
        return events;
    }
    for (const std::string& address : TransferAddressArguments(argc, argv)) {
        AppleEventMessage event = MakeEvent(kInternetEventClass, kAEGetURL);
        event.parameters.Put(keyDirectObject, AEDesc(typeUTF8Text, address));
        events.push_back(std::move(event));
    }
    AEDesc files = AEDesc::MakeList();
    std::vector<fs::path> paths;
    for (const std::string& partial : PartialDownloadArguments(argc, argv)) paths.emplace_back(partial);
    for (const fs::path& document : DocumentArguments(argc, argv)) paths.push_back(document);
    for (const fs::path& path : paths) files.Append(FileReferenceOf(path));
    if (files.Count() > 0) {
        AppleEventMessage event = MakeEvent(kCoreEventClass, kAEOpenDocuments);
        event.parameters.Put(keyDirectObject, std::move(files));
        events.push_back(std::move(event));
    }
    // Also reached when there were arguments but none of them yielded an address or a file, so the
    // list returned is never empty.
    if (events.empty()) events.push_back(MakeEvent(kCoreEventClass, kAEReopenApplication));
    return events;
}

bool SendAppleEvent(int fd, const AppleEventMessage& event, AEDesc& reply)
{
    const std::string frame = EncodeEventFrame(event);
    if (!transport::SendAllBytes(fd, frame.data(), frame.size())) return false;
    std::string bytes;
    // A reply may arrive in pieces: bytes keeps what has come so far, and the frame is tried again
    // after each read. The first try, on an empty buffer, comes before any read.
    for (;;) {
        std::string body;
        switch (TakeEventFrame(bytes, body)) {
        case EventFrameResult::Complete: return DecodeReplyBody(body, reply);
        case EventFrameResult::Invalid: return false;
        case EventFrameResult::NeedMore: break;
        }
        char buffer[4096];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        // Zero means the other end closed before a whole reply came.
        if (count <= 0) return false;
        bytes.append(buffer, size_t(count));
    }
}

// A failure to read the text is swallowed, so the error number still reaches the caller with an
// empty text.
int32_t ReplyError(const AEDesc& reply, std::string& text)
{
    text.clear();
    int32_t result = 0;
    if (const AEDesc* number = reply.Find(keyErrorNumber)) GetDescInteger(*number, result);
    if (result == 0) return 0;
    if (const AEDesc* words = reply.Find(keyErrorString)) {
        try {
            GetDescString(*words, text);
        } catch (...) {
            text.clear();
        }
    }
    return result;
}

bool IsUserCancel(int32_t result)
{
    return result == kUserCanceledResult;
}

int ForwardLaunchEvents(const std::vector<AppleEventMessage>& events, platform::FileDescriptor connection,
                        const fs::path& socketPath)
{
    int status = 0;
    for (const AppleEventMessage& event : events) {
        // Only the first event can use the connection passed in; it is reset after each reply, so
        // later events connect here.
        if (!connection) connection = ConnectEventSocket(socketPath);
        AEDesc reply;
        if (!connection || !SendAppleEvent(connection.get(), event, reply)) {
            std::fputs("Ludra is running but did not answer.\n", stderr);
            // Events after this one are not sent.
            return 1;
        }
        connection.reset();
        std::string text;
        const int32_t result = ReplyError(reply, text);
        if (result == 0) continue;
        status = 1;  // what was asked was not done
        if (IsUserCancel(result)) {
            std::fputs("Cancelled.\n", stderr);
            continue;
        }
        std::fprintf(stderr, "%s (error %d)\n", text.empty() ? "Ludra could not do this." : text.c_str(),
                     int(result));
    }
    return status;
}
