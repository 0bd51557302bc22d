/*
 * Keeps a list in memory of the local copies being edited or previewed, and uploads an edited copy
 * when its size or date changes. A watch on the copy calls edited_file_changed, which starts a
 * timer; UploadFileBeingEdited then compares the file with its record, takes a snapshot and starts
 * a put command. The command's callbacks reach UploadEnded, which sends a save made meanwhile or
 * finishes a closed record. Records are looked up again by path after calls that may have erased
 * them. At the end of the session, end_edit_sessions empties the list and reports the copies it
 * kept.
 */
#include "engine/files/edit_records.h"
#include "engine/files/name_file_types.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_alerts.h"
#include "core/transcript.h"
#include "core/text_encoding.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/engine_clock.h"
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "prefs/preferences_table.h"
#include "system/file_ref.h"
#include "system/transfer_temporary_folder.h"
#include "types/kqueue_controller.h"

#include <boost/make_shared.hpp>

#include <list>
#include <system_error>

// The copy at path is owned by the record while it is edited: remove_edit_record deletes both
// together.
struct EditRecord {
    std::string address;  // the remote folder the file came from
    std::filesystem::path path;
    CodedFFname item;
    std::filesystem::path editor;  // empty for a preview
    uint64_t flags = 0;
    // Size and date of the save last taken up for upload, at first those of the download. A file
    // that differs from them has a newer save.
    uint64_t size = 0;
    std::filesystem::file_time_type date;
    std::string watched;  // the path the watch was started with; empty when none runs
    bool uploading = false;
    bool save_pending = false;  // saved again while its upload ran
    bool closing = false;       // the editor is done: forget it after its last upload
    bool save_unsent = false;   // the last save noticed has not reached the server
};

namespace {

constexpr uint64_t kBinaryUploadFlags = 0x21010800;
constexpr uint64_t kTextUploadFlags = 0x8410800;
constexpr uint32_t kUploadDelayTicks = 60;

// New records go in at the front, so searches meet the newest first. A list keeps pointers to a
// record valid while others are added or erased; only erasing that record ends them.
std::list<EditRecord>& Records()
{
    static auto* records = new std::list<EditRecord>;  // lives until exit
    return *records;
}

EditRecord* FindByPath(const std::filesystem::path& path)
{
    for (EditRecord& record : Records()) {
        if (record.path == path) return &record;
    }
    return nullptr;
}

// The values may be used only when this returns true; a failure can leave size already
// overwritten.
bool ReadSizeAndDate(const std::filesystem::path& path, uint64_t& size, std::filesystem::file_time_type& date)
{
    std::error_code error;
    size = std::filesystem::file_size(path, error);
    if (error) return false;
    date = std::filesystem::last_write_time(path, error);
    return !error;
}

// Does nothing when no watch runs, so it may be called repeatedly. It stops by the stored path,
// which is the one the watch was started with and may be spelled differently from record.path.
void StopWatches(EditRecord& record)
{
    if (record.watched.empty()) return;
    const std::string path = std::move(record.watched);
    record.watched.clear();
    GetKQueueController()->StopMonitoring(path);
}

// Throws when the copy cannot be watched; the record is then unwatched.
void StartWatches(EditRecord& record)
{
    // The callback holds its own copy of the path, not a reference to the record, which may be
    // erased while the watch still has events to deliver.
    const std::filesystem::path copy = record.path;
    const Utilities::FileRef file(copy.string(), false);
    const std::string path = file.GetPath();
    // The callback only schedules the check: it never touches the watch.
    GetKQueueController()->StartMonitoring(file, [copy] { edited_file_changed(copy); });
    // Set only after the start succeeded: if StartMonitoring throws, watched stays empty and
    // StopWatches has nothing to stop.
    record.watched = path;
}

// The first matching rule wins. With flag 0x20 set, a text name does not settle it: the preference
// and then the address still decide.
bool UploadsInBinary(const EditRecord& record)
{
    if ((record.flags & 0x2) != 0) return true;
    if ((record.flags & 0x20) != 0 && !IsTextName(record.item.name)) return true;
    if (!TextModeEditTransfers.Get()) return true;
    // A test for the prefix: rfind from position 0 can match only at the start of the address.
    return record.address.rfind("sftp:", 0) == 0;
}

void DeleteSnapshot(const std::filesystem::path& snapshot)
{
    delete_edit_copy(snapshot);
}

// A closed copy whose save did not reach the server: the record goes, the
// copy stays, and the transcript says where it is.
void KeepUnsentCopy(const std::filesystem::path& path)
{
    auto& records = Records();
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->path != path) continue;
        StopWatches(*it);
        // Logged before the erase, because the name is read from the record.
        tprintf("The last save of %s was not uploaded; the edited copy stays at %s\n", it->item.name,
                path.c_str());
        records.erase(it);
        return;
    }
}

// The upload of this copy ended: a save made meanwhile is uploaded now; a
// closed copy is forgotten once its last save has reached the server.
void UploadEnded(const std::filesystem::path& path, const std::filesystem::path& snapshot, bool succeeded)
{
    DeleteSnapshot(snapshot);
    EditRecord* record = FindByPath(path);
    if (record == nullptr) return;
    // Must be cleared before the new upload is tried; otherwise UploadFileBeingEdited would only
    // set save_pending again and return 0 without sending anything.
    record->uploading = false;
    record->save_unsent = !succeeded;
    if (record->save_pending) {
        record->save_pending = false;
        // Passing closing as from_event keeps a closed record from being watched again, while an
        // open one gets a fresh watch.
        const int32_t result = UploadFileBeingEdited(path, record->closing);
        // The call has taken over the save, and an upload it started ends in its own UploadEnded,
        // which then handles closing.
        if (result == 0) return;
        tprintf("UploadFileBeingEdited(%s) returns %d\n", path.c_str(), int(result));
        // The failed start may have ended what it started, record and all.
        record = FindByPath(path);
        if (record == nullptr) return;
        record->save_unsent = true;
        // The earlier upload may have succeeded, but the newer save did not go up, so a closed
        // copy must be kept and not removed.
        succeeded = false;
    }
    if (!record->closing) return;
    if (succeeded) {
        remove_edit_record(path);
    } else {
        KeepUnsentCopy(path);
    }
}

// A copy of the copy, so that the editor may save again while it uploads.
int32_t MakeSnapshot(const EditRecord& record, std::filesystem::path& snapshot)
{
    std::optional<Utilities::FileRef> folder;
    if (const OSErr error = createTemporaryFolder(folder); error != 0 || !folder) return error != 0 ? error : -43;
    // The snapshot gets a temporary folder of its own, because delete_edit_copy removes the folder
    // along with the file.
    snapshot = std::filesystem::path(folder->GetPath()) / record.path.filename();
    std::error_code error;
    std::filesystem::copy_file(record.path, snapshot, error);
    if (error) {
        DeleteSnapshot(snapshot);
        return -36;  // ioErr
    }
    return 0;
}

}  // namespace

// The file must be the only content of a temporary folder, since its parent folder is deleted too.
// A file already gone is ignored, and a failure on the folder is only logged.
void delete_edit_copy(const std::filesystem::path& file)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    try {
        deleteTemporaryFolder(Utilities::FileRef(file.parent_path().string(), false));
    } catch (...) {
        LogCurrentException();
    }
}

int16_t save_edit_info(const CodedFFname& item, const std::string& address, const std::filesystem::path& file,
                       uint64_t flags, const std::filesystem::path& editor)
{
    try {
        EditRecord record;
        record.address = address;
        record.path = file;
        record.item = item;
        record.editor = editor;
        record.flags = flags;
        // Checked before the list changes: a file that cannot be read returns -43 and leaves no
        // record behind.
        if (!ReadSizeAndDate(file, record.size, record.date)) return -43;
        Records().push_front(std::move(record));
        return 0;
    } catch (...) {
        LogCurrentException();
        return int16_t(OSStatusFromCurrentException());
    }
}

// The pointer is valid until that record is removed. When several records match, the newest is
// returned.
const EditRecord* find_edit_record(const std::string& address, const std::string& name,
                                   const std::filesystem::path& editor)
{
    for (const EditRecord& record : Records()) {
        if (record.address == address && name == record.item.name && record.editor == editor) return &record;
    }
    return nullptr;
}

bool has_edit_record(const std::filesystem::path& path)
{
    return FindByPath(path) != nullptr;
}

std::filesystem::path edit_record_copy(const EditRecord& record)
{
    return record.path;
}

void remove_edit_record(const std::filesystem::path& path)
{
    auto& records = Records();
    // The watch stops before the copy is deleted, so the deletion is not taken for a change. An
    // unknown path does nothing.
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->path != path) continue;
        StopWatches(*it);
        try {
            DeleteSnapshot(it->path);
        } catch (...) {
            LogCurrentException();
        }
        records.erase(it);
        return;
    }
}

void close_edit_record(const std::filesystem::path& path)
{
    EditRecord* record = FindByPath(path);
    if (record == nullptr) return;
    // Set before anything else, because UploadEnded reads it to decide whether the record is
    // finished.
    record->closing = true;
    StopWatches(*record);
    // The upload under way, or a save queued behind it, decides.
    if (record->uploading) return;
    uint64_t size = 0;
    std::filesystem::file_time_type date;
    const bool unsent = !record->editor.empty() && ReadSizeAndDate(path, size, date) &&
                        (size != record->size || date != record->date);
    if (!unsent) {
        remove_edit_record(path);
        return;
    }
    // from_event is true so that the watch stopped above is not started again.
    if (const int32_t result = UploadFileBeingEdited(path, true); result != 0) {
        tprintf("UploadFileBeingEdited(%s) returns %d\n", path.c_str(), int(result));
        // Does nothing if a failure callback has already dropped the record during the call.
        KeepUnsentCopy(path);
    }
}

// A running watch is stopped first, so a record has one watch at most. A path without a record is
// not an error.
DomainError watch_edited_copy(const std::filesystem::path& path)
{
    try {
        if (EditRecord* record = FindByPath(path)) {
            StopWatches(*record);
            StartWatches(*record);
        }
        return kDomainErrorNone;
    } catch (...) {
        return DomainErrorFromCurrentException();
    }
}

// Zero means that nothing is wrong, not that an upload began: previews, unchanged files and saves
// queued behind a running upload also return 0. from_event true leaves the watch as it is.
int32_t UploadFileBeingEdited(const std::filesystem::path& path, bool from_event)
{
    try {
        EditRecord* record = FindByPath(path);
        if (record == nullptr) return -1728;  // errAENoSuchObject
        if (record->editor.empty()) {
            tprintf("UploadFileBeingEdited() -- a preview copy, never uploaded\n");
            return 0;
        }
        // An editor that saves by replacing the file leaves the old watch
        // on a file that is gone.
        if (!from_event) {
            StopWatches(*record);
            StartWatches(*record);
        }
        uint64_t size = 0;
        std::filesystem::file_time_type date;
        if (!ReadSizeAndDate(path, size, date)) return -43;
        // One save may cause several events. The first to find a size of 150 against a recorded
        // 120 stores 150 with the new date, and the next finds both equal and stops here.
        if (size == record->size && date == record->date) {
            tprintf("UploadFileBeingEdited() -- temp file size and mod date unchanged, will not upload\n");
            return 0;
        }
        if (record->uploading) {
            // One upload of a copy at a time: this save goes up after it.
            record->save_pending = true;
            return 0;
        }
        record->size = size;
        record->date = date;
        // Until an upload of this save has succeeded, it counts as not sent.
        record->save_unsent = true;
        std::filesystem::path snapshot;
        if (const int32_t error = MakeSnapshot(*record, snapshot); error != 0) return error;

        const RemoteItemSpecPtr folder = RemoteItemSpec::FromURL(
            record->address, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
        if (!folder) {
            DeleteSnapshot(snapshot);
            return -50;
        }
        CodedFFnameList names;
        names.Append(record->item);
        const std::vector<std::filesystem::path> files{snapshot};
        CommandRequest request;
        // The copy goes up under the item's own name.
        request.command = cmd_PutAs;
        request.item = boost::make_shared<ItemAccessSpec>(folder, SessionOptions());
        request.names = &names;
        request.files = &files;
        request.flags = UploadsInBinary(*record) ? kBinaryUploadFlags : kTextUploadFlags;
        // Both paths are captured by value, since the callbacks may run after this function has
        // returned.
        request.success = [path, snapshot](TransferWindow*) { UploadEnded(path, snapshot, true); };
        request.failure = [path, snapshot](TransferWindow*) { UploadEnded(path, snapshot, false); };
        // Set before do_command, which may run a callback before it returns; set afterwards, it
        // would mark a finished upload as still running.
        record->uploading = true;
        const int32_t status = do_command(request);
        if (status != 0) {
            // The record may have been erased during do_command, so the old pointer is not used
            // again.
            if (EditRecord* again = FindByPath(path)) again->uploading = false;
            DeleteSnapshot(snapshot);
        }
        return status;
    } catch (...) {
        LogCurrentException();
        return OSStatusFromCurrentException();
    }
}

void UploadFileBeingEditedIgnoreErrors(const std::filesystem::path& path)
{
    const int32_t result = UploadFileBeingEdited(path, false);
    if (result != 0)
        tprintf("UploadFileBeingEditedIgnoreErrors(%s) UploadFileBeingEdited returns %d\n", path.c_str(), int(result));
}

void edited_file_changed(const std::filesystem::path& path)
{
    // A late event for a copy no longer on record starts no timer. If the record goes while the
    // timer runs, the upload returns -1728, which is only logged.
    if (FindByPath(path) == nullptr) return;
    GetEngineClock().StartTimer(kUploadDelayTicks, [path] {
        try {
            UploadFileBeingEditedIgnoreErrors(path);
        } catch (...) {
            LogCurrentException();
        }
    });
}

// Empties the list and returns the copies left on disk; with tell, an alert lists them too. Edited
// copies without an unsent save are deleted.
std::vector<KeptEditCopy> end_edit_sessions(bool tell)
{
    std::vector<KeptEditCopy> kept;
    auto& records = Records();
    while (!records.empty()) {
        EditRecord& record = records.front();
        StopWatches(record);
        // Copied, because the record it comes from is destroyed by pop_front.
        const std::filesystem::path path = record.path;
        // A preview's copy belongs to the preview cache, which clears itself.
        if (!record.editor.empty()) {
            uint64_t size = 0;
            std::filesystem::file_time_type date;
            const bool present = ReadSizeAndDate(path, size, date);
            // An upload still running counts as unsent, as its result is not known yet. A missing
            // file with none of the flags set has nothing to keep and goes to the delete branch.
            const bool unsent = record.uploading || record.save_pending || record.save_unsent ||
                                (present && (size != record.size || date != record.date));
            if (unsent) {
                tprintf("The last save of %s was not uploaded; the edited copy stays at %s\n", record.item.name,
                        path.c_str());
                kept.push_back({record.item.name, path});
            } else {
                delete_edit_copy(path);
            }
        }
        records.pop_front();
    }
    if (tell && !kept.empty()) {
        std::string places = LocalizedString("These copies keep the changes, where you can open them:",
                                             "Quit: edited copies kept, before the list of their places");
        for (const KeptEditCopy& copy : kept) places += "\n" + copy.name + ": " + copy.copy.string();
        RunAlert(LocalizedString("Changes to edited files were not uploaded",
                                 "Quit: the last saves of files edited in place did not reach the server"),
                 places);
    }
    return kept;
}

// Stops the watches and forgets the records but leaves the copies on disk.
void clear_edit_records_for_testing()
{
    for (EditRecord& record : Records()) StopWatches(record);
    Records().clear();
}
