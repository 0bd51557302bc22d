#include "app/apple_event_handlers.h"

#include "app/address_arguments.h"
#include "app/droplet_destination.h"
#include "core/exception_logging.h"
#include "core/transcript.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/files/edit_records.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "system/apple_event_descriptor.h"
#include "system/apple_event_descriptor_coercion.h"
#include "system/text_utilities.h"
#include "ui/prefs/preferences_window_controller.h"
#include "ui/shell/app_delegate.h"
#include "ui/shell/launch_state.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

constexpr OSErr kParamErr = -50;
constexpr OSErr kFileNotFoundErr = -43;
constexpr OSErr kNoSuchObjectErr = -1728;

NameCommandRunner& Runner()
{
    static NameCommandRunner runner = do_name_command;
    return runner;
}

// The paths of every file reference in the descriptor (one, or a list).
OSErr PathsOf(const AEDesc& desc, std::vector<std::filesystem::path>& paths)
{
    std::vector<Utilities::FileRef> files;
    if (const OSErr error = GetDescFSRefList(desc, files); error != 0) return error;
    for (const Utilities::FileRef& file : files) paths.emplace_back(file.GetPath());
    return 0;
}

// The key under which the editor's file is being edited: the sender's
// token when it gives one (the path it was opened with), else the path.
OSErr EditedFileKey(const AppleEventMessage& event, std::string& key)
{
    const AEDesc* direct = event.parameters.Find(keyDirectObject);
    if (direct == nullptr) return errAEDescNotFound;
    std::optional<Utilities::FileRef> file;
    if (const OSErr error = GetDescFSRef(*direct, file); error != 0) return error;
    if (!file) return errAEDescNotFound;
    key = file->GetPath();
    const AEDesc* token = event.parameters.Find(keySenderToken);
    if (token == nullptr) return 0;
    if (token->IsList()) {
        if (token->Count() == 0) return 0;
        token = token->Item(1);
        if (token == nullptr) return 0;
    }
    // A token that is no text matches no edited file.
    try {
        if (GetDescString(*token, key) != 0) key.clear();
    } catch (...) {
        key.clear();
    }
    return 0;
}

// Answers the suspended event with the result and, when given, the text
// that says why; once (a later answer sends nothing).
void AnswerSuspended(AppleEventSuspensionID suspension, int32_t result, const std::string& text)
{
    AppleEventManager& manager = AppleEventManager::Shared();
    if (AEDesc* reply = manager.SuspendedReply(suspension); reply != nullptr && result != 0 && !text.empty() &&
                                                           reply->IsRecord())
        reply->Put(keyErrorString, AEDesc(typeUTF8Text, text));
    manager.ResumeSuspendedAppleEvent(suspension, result);
}

// The event waits, with its sender, for the end of the launch; then the
// work's result answers it, unless the work answered it earlier through
// the function it is given.
using EarlyAnswer = std::function<void(int32_t result, const std::string& text)>;
OSErr AfterLaunch(std::function<int32_t(const EarlyAnswer& answer)> work)
{
    AppleEventManager& manager = AppleEventManager::Shared();
    const AppleEventSuspensionID suspension = manager.SuspendCurrentAppleEvent();
    LudraAppDelegate::Shared().WhenLaunchFinished([suspension, work = std::move(work)] {
        const EarlyAnswer answer = [suspension](int32_t result, const std::string& text) {
            AnswerSuspended(suspension, result, text);
        };
        int32_t result = 0;
        try {
            result = work(answer);
        } catch (...) {
            result = OSStatusFromCurrentException();
        }
        AnswerSuspended(suspension, result, {});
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

OSErr HandleGetURLEvent(const AppleEventMessage& event, AEDesc& reply)
{
    if (event.eventID != kAEGetURL) return errAEEventNotHandled;
    const AEDesc* direct = event.parameters.Find(keyDirectObject);
    if (direct == nullptr) return errAEDescNotFound;
    try {
        // The address is read whole: a cut one could name another file.
        std::string address;
        if (const OSErr error = GetDescString(*direct, address); error != 0) return error;
        AddressCommand parts;
        std::string problem;
        if (const int32_t status = MakeAddressCommand(address, parts, &problem); status != 0) {
            // The sender learns which part of the address is wrong.
            if (!problem.empty() && reply.IsRecord()) reply.Put(keyErrorString, AEDesc(typeUTF8Text, problem));
            return OSErr(status);
        }
        std::vector<std::filesystem::path> destination;
        const AEDesc* folders = event.parameters.Find(keyDestination);
        if (folders != nullptr) {
            if (const OSErr error = PathsOf(*folders, destination); error != 0) return error;
        }
        NameCommand command;
        command.command = parts.command;
        command.address = parts.location.c_str();
        command.names = &parts.names;
        command.files = folders != nullptr ? &destination : nullptr;
        command.flags = parts.flags;
        // The engine suspends the event when it starts the command, and
        // answers it with the command's end.
        command.from_event = true;
        return OSErr(Runner()(command));
    } catch (...) {
        LogCurrentException();
        return OSErr(OSStatusFromCurrentException());
    }
}

OSErr HandleExternalEditorEvent(const AppleEventMessage& event, AEDesc&)
{
    if (IsApplicationLaunching()) return AppleEventManager::Shared().PostponeAppleEvent(event);
    if (event.eventID != kAEModifiedFile && event.eventID != kAEClosedFile) return errAEEventNotHandled;
    std::string key;
    try {
        if (const OSErr error = EditedFileKey(event, key); error != 0) return error;
    } catch (...) {
        LogCurrentException();
        if (const int32_t status = OSStatusFromCurrentException(); status != 0) return OSErr(status);
    }
    const bool moved = event.parameters.Find(keyNewLocation) != nullptr;
    if (event.eventID == kAEModifiedFile && !moved) {
        const int32_t result = UploadFileBeingEdited(key, true);
        if (result == kNoSuchObjectErr) tprintf("An editor saved %s, which is not being edited\n", key.c_str());
        return OSErr(result);
    }
    // Closed, or saved elsewhere: forgotten once its last save is uploaded.
    close_edit_record(key);
    return 0;
}

OSErr HandleDropletEvent(const AppleEventMessage& event, AEDesc&)
{
    try {
        const AEDesc* direct = event.parameters.Find(keyDirectObject);
        if (direct == nullptr) return errAEDescNotFound;
        std::optional<Utilities::FileRef> droplet;
        if (const OSErr error = GetDescFSRef(*direct, droplet); error != 0) return error;
        if (!droplet) return errAEDescNotFound;
        std::vector<Utilities::FileRef> dropped;
        if (const AEDesc* items = event.parameters.Find(keyDroppedItems)) {
            if (const OSErr error = GetDescFSRefList(*items, dropped); error != 0) return error;
            std::stable_sort(dropped.begin(), dropped.end(), [](const Utilities::FileRef& a, const Utilities::FileRef& b) {
                return compareItemNamesBlock(a, b) < 0;
            });
        }
        const std::string dropletPath = droplet->GetPath();
        const std::optional<std::string> text = ReadDropletDestinationText(dropletPath);
        if (!text) return kFileNotFoundErr;
        DropletDestination settings = ParseDropletDestination(*text);
        const RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(
            settings.destination, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
        if (!spec) return kParamErr;
        // Another number would upload binary files as text, or worse.
        if (!IsUploadFormat(settings.format)) {
            tprintf("Droplet upload format %u is not one of 1 to 14: uploading with format %u (automatic)\n",
                    unsigned(settings.format), unsigned(kAutomaticUploadFormat));
            settings.format = kAutomaticUploadFormat;
        }
        CodedFFname entry;
        entry.code = FOLDER_FF_CODE;
        LegacyConnectionType authentication = LegacyConnectionType::plain;
        SecurityOptionsToLegacy(spec->GetSecurityOptions(), authentication, entry.encrypt);
        entry.authentication = uint8_t(authentication);
        CodedFFnameList names;
        names.Append(entry);

        NameCommand command;
        command.address = settings.destination.c_str();
        command.names = &names;
        std::vector<std::filesystem::path> items;
        if (!dropped.empty()) {
            tprintf("Upload from droplet %s\n", dropletPath.c_str());
            // The uploader takes its items from the end of the list: handed
            // over last to first, they reach the server in name order.
            for (auto item = dropped.rbegin(); item != dropped.rend(); ++item) items.emplace_back(item->GetPath());
            const int format = int(settings.format);
            command.command = cmd_Put;
            command.files = &items;
            command.flags = encode_upload_args(format, format, false, false, false, false, false, false, settings.quit);
            command.queue = true;
        } else {
            tprintf("Opening droplet %s\n", dropletPath.c_str());
            command.command = cmd_ChangeFolder;
        }
        return OSErr(Runner()(command));
    } catch (...) {
        LogCurrentException();
        return OSErr(OSStatusFromCurrentException());
    }
}

OSErr HandleOpenDocumentsEvent(const AppleEventMessage& event, AEDesc&)
{
    const AEDesc* direct = event.parameters.Find(keyDirectObject);
    if (direct == nullptr) return errAEDescNotFound;
    std::vector<std::filesystem::path> files;
    if (const OSErr error = FilesOf(*direct, files); error != 0) return error;
    // A document that fails answers the sender with its failure before the
    // alert that shows it waits for the user.
    return AfterLaunch([files](const EarlyAnswer& answer) {
        return LudraAppDelegate::Shared().OpenFiles(files, answer) ? 0 : errAEEventFailed;
    });
}

OSErr HandleReopenApplicationEvent(const AppleEventMessage&, AEDesc&)
{
    return AfterLaunch([](const EarlyAnswer&) {
        LudraAppDelegate::Shared().ApplicationShouldHandleReopen();
        return 0;
    });
}

void InstallAppleEventHandlers(NameCommandRunner runner)
{
    Runner() = std::move(runner);
    AppleEventManager& manager = AppleEventManager::Shared();
    manager.InstallHandler(kCoreEventClass, kAEStartRecording, HandleStartRecordingEvent);
    manager.InstallHandler(kCoreEventClass, kAEStopRecording, HandleStopRecordingEvent);
    manager.InstallHandler(kCoreEventClass, kAEShowPreferences, HandlePreferencesEvent);
    manager.InstallHandler(kInternetEventClass, typeWildCard, HandleGetURLEvent);
    manager.InstallHandler(kExternalEditorEventClass, typeWildCard, HandleExternalEditorEvent);
    manager.InstallHandler(kDropletEventClass, kAEDroplet, HandleDropletEvent);
    manager.InstallHandler(kCoreEventClass, kAEOpenDocuments, HandleOpenDocumentsEvent);
    manager.InstallHandler(kCoreEventClass, kAEReopenApplication, HandleReopenApplicationEvent);
}
