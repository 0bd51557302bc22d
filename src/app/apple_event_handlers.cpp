#include "app/apple_event_handlers.h"

#include "app/address_arguments.h"
#include "core/exception_logging.h"
#include "core/transcript.h"
#include "system/apple_event_descriptor.h"
#include "system/apple_event_descriptor_coercion.h"
#include "ui/prefs/preferences_window_controller.h"
#include "ui/shell/app_delegate.h"

#include <filesystem>
#include <vector>

namespace {

// The event waits, with its sender, for the end of the launch; then the
// work's result answers it.
OSErr AfterLaunch(std::function<int32_t()> work)
{
    AppleEventManager& manager = AppleEventManager::Shared();
    const AppleEventSuspensionID suspension = manager.SuspendCurrentAppleEvent();
    LudraAppDelegate::Shared().WhenLaunchFinished([suspension, work = std::move(work)] {
        int32_t result = 0;
        try {
            result = work();
        } catch (...) {
            result = OSStatusFromCurrentException();
        }
        AppleEventManager::Shared().ResumeSuspendedAppleEvent(suspension, result);
    });
    return 0;
}

// The paths of a file descriptor or of a list of them.
OSErr FilesOf(const AEDesc& desc, std::vector<std::filesystem::path>& files)
{
    if (desc.IsList()) {
        for (size_t index = 1; index <= desc.Count(); ++index) {
            if (const OSErr error = FilesOf(*desc.Item(index), files); error != 0) return error;
        }
        return 0;
    }
    AEDesc path;
    if (const OSErr error = CoerceDescriptor(desc, typeFSRef, path); error != 0) return error;
    files.emplace_back(path.Data());
    return 0;
}

}  // namespace

OSErr HandleStartRecordingEvent(const AppleEventMessage&, AEDesc&)
{
    tprintf("AppleScript recording started\n");
    return 0;
}

OSErr HandleStopRecordingEvent(const AppleEventMessage&, AEDesc&)
{
    tprintf("AppleScript recording stopped\n");
    return 0;
}

OSErr HandlePreferencesEvent(const AppleEventMessage&, AEDesc&)
{
    try {
        ShowPreferencesWindow();
    } catch (...) {
        // The trace report is the only trace; the sender still gets noErr.
        (void)OSStatusFromCurrentException();
    }
    return 0;
}

OSErr HandleGetURLEvent(const AppleEventMessage& event, AEDesc&)
{
    if (event.eventID != kAEGetURL) return errAEEventNotHandled;
    const AEDesc* direct = event.parameters.Find(keyDirectObject);
    if (direct == nullptr) return errAEDescNotFound;
    // The address is read whole: a cut one could name another file.
    std::string address;
    if (const OSErr error = GetDescString(*direct, address); error != 0) return error;
    return OSErr(OpenTransferAddress(address));
}

OSErr HandleOpenDocumentsEvent(const AppleEventMessage& event, AEDesc&)
{
    const AEDesc* direct = event.parameters.Find(keyDirectObject);
    if (direct == nullptr) return errAEDescNotFound;
    std::vector<std::filesystem::path> files;
    if (const OSErr error = FilesOf(*direct, files); error != 0) return error;
    return AfterLaunch([files] { return LudraAppDelegate::Shared().OpenFiles(files) ? 0 : errAEEventFailed; });
}

OSErr HandleReopenApplicationEvent(const AppleEventMessage&, AEDesc&)
{
    return AfterLaunch([] {
        LudraAppDelegate::Shared().ApplicationShouldHandleReopen();
        return 0;
    });
}

void InstallAppleEventHandlers()
{
    AppleEventManager& manager = AppleEventManager::Shared();
    manager.InstallHandler(kCoreEventClass, kAEStartRecording, HandleStartRecordingEvent);
    manager.InstallHandler(kCoreEventClass, kAEStopRecording, HandleStopRecordingEvent);
    manager.InstallHandler(kCoreEventClass, kAEShowPreferences, HandlePreferencesEvent);
    manager.InstallHandler(kInternetEventClass, typeWildCard, HandleGetURLEvent);
    manager.InstallHandler(kCoreEventClass, kAEOpenDocuments, HandleOpenDocumentsEvent);
    manager.InstallHandler(kCoreEventClass, kAEReopenApplication, HandleReopenApplicationEvent);
}
