// Opening a file with a chosen application, and the event that tells an
// external editor where the file came from.
#include "system/applications_processes.h"

#include "core/service_slot.h"
#include "core/text_encoding_settings.h"
#include "core/transcript.h"
#include "platform/child_spawn.h"
#include "platform/desktop_apps.h"
#include "platform/system_log.h"
#include "system/address_without_password.h"
#include "system/apple_event_descriptor.h"
#include "system/application_lookup.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace Utilities {

namespace {

constexpr int32_t kNoSuchFile = -43;

// No transport: the event is logged, not sent.
class QuietAppleEventTransport final : public AppleEventTransport {
public:
    void Send(const ApplicationRef& application, const AppleEvent&) override
    {
        platform::SystemLog(platform::kLogSubsystem, "applications", platform::LogLevel::Info,
                            "no Apple-event transport: the open-documents event for " + application.GetName() +
                                " is not sent");
    }
};

ServiceSlot<AppleEventTransport>& TransportSlot()
{
    return StaticServiceSlot<AppleEventTransport, QuietAppleEventTransport>();
}

AEDesc ListOf(AEDesc item)
{
    AEDesc list = AEDesc::MakeList();
    list.Append(std::move(item));
    return list;
}

struct LaunchFailure {
    int32_t status = 0;
    std::string description;
};

// A program without a desktop entry is started directly with the file's
// path as its one argument; its end is awaited on a thread of its own, so
// that only this child is ever reaped.
std::optional<LaunchFailure> SpawnProgram(const std::string& program, const std::string& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int error = platform::SpawnChild(pid, program.c_str(), &actions, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return LaunchFailure{error == ENOENT ? kNoSuchFile : kLSUnknownErr, std::strerror(error)};
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return std::nullopt;
}

std::optional<LaunchFailure> Launch(const ApplicationRef& application, const FileRef& file)
{
    const ApplicationBundle entry = application.GetBundle();
    if (!entry) return SpawnProgram(application.GetFile().GetPath(), file.GetPath());
    const platform::DesktopResult result = platform::LaunchDesktopApp(*entry, {file.GetURLString()});
    switch (result.status) {
    case platform::DesktopStatus::Ok:
        return std::nullopt;
    case platform::DesktopStatus::NotFound:
        return LaunchFailure{kLSApplicationNotFoundErr, result.message};
    case platform::DesktopStatus::NoSuchFile:
        return LaunchFailure{kNoSuchFile, result.message};
    case platform::DesktopStatus::Failed:
        break;
    }
    return LaunchFailure{kLSUnknownErr, result.message};
}

void SendEvent(const ApplicationRef& application, const AppleEvent& event)
{
    TransportSlot().Get()->Send(application, event);
}

}  // namespace

LaunchConfiguration makeOpenDocumentsEvent(const char* remoteAddress, const FileRef& file)
{
    AppleEvent event;
    event.eventClass = kAEEventClassCore;
    event.eventID = kAEOpenDocuments;
    event.returnID = -1;
    event.transactionID = 0;

    event.parameters.Put(keyDirectObject, ListOf(AEDesc(typeFileURL, file.GetURLString())));
    AEDesc encoding;
    CreateLongDesc(CurrentPreferredEncoding().value(), typeUInt32, encoding);
    event.parameters.Put(keyEditorTextEncoding, std::move(encoding));
    AEDesc sender;
    CreateLongDesc(kLudraSignature, typeType, sender);
    event.parameters.Put(keyEditorSender, std::move(sender));
    // Another application never learns the password of the address.
    const std::string address = AddressWithoutPassword(remoteAddress ? remoteAddress : "");
    event.parameters.Put(keyEditorRemoteAddress, ListOf(AEDesc(typeChar, address)));
    event.parameters.Put(keyEditorFileToken, ListOf(AEDesc(typeChar, file.GetPath())));

    LaunchConfiguration configuration;
    configuration.appleEvent = std::move(event);
    return configuration;
}

void InstallAppleEventTransport(std::shared_ptr<AppleEventTransport> transport)
{
    TransportSlot().Install(std::move(transport));
}

int32_t openFileWithApp64(const ApplicationRef& application, bool sendEditorEvent, const char* remoteAddress,
                          const FileRef& file, std::string* reason)
{
    if (!FileRef::TryMake(application.GetFile())) return kLSApplicationNotFoundErr;
    const LaunchConfiguration configuration =
        sendEditorEvent ? makeOpenDocumentsEvent(remoteAddress, file) : LaunchConfiguration{};

    if (const auto failure = Launch(application, file)) {
        tprintf("openFileWithApp64(%s, %s, %d) returns error %s\n", file.GetPath().c_str(),
                application.GetFile().GetPath().c_str(), sendEditorEvent ? 1 : 0, failure->description.c_str());
        if (reason != nullptr) *reason = failure->description;
        return failure->status;
    }
    if (configuration.appleEvent) SendEvent(application, *configuration.appleEvent);
    return 0;
}

}  // namespace Utilities
