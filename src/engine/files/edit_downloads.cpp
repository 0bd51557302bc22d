// The end of an edit download: the copy opens in its editor and is
// remembered for uploading back; a file the server does not have opens as
// an empty new file when the command asked for that.
#include "engine/files/file_transfer_steps.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/files/edit_records.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/services/file_type_services.h"
#include "engine/services/quick_look_services.h"
#include "engine/window/idle.h"
#include "engine/files/file_transfer_common.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "engine/files/window_transfer_data.h"
#include "prefs/preferences_table.h"
#include "system/application_ref.h"
#include "system/file_ref.h"
#include "system/transfer_names.h"
#include "system/transfer_temporary_folder.h"

#include <fstream>
#include <optional>

using namespace WindowState;

namespace {

constexpr int32_t kNoApplication = -10814;  // kLSApplicationNotFoundErr
// Files are compared in steps of this size: two files of 300000 bytes take reads of 131072, 131072
// and 37856 bytes, and the short last read ends the loop.
constexpr size_t kCompareBlock = 131072;

// The command's own application, else the editor of the name's type.
std::optional<std::filesystem::path> EditorFor(TransferWindow* tw, const std::string& name)
{
    // An application named by the command is final. If its file cannot be resolved, the result is
    // nullopt and not the editor of the type, so the command fails instead of opening another
    // program.
    if (tw->mAnnex && tw->mAnnex->application) {
        if (const auto file = Utilities::FileRef::TryMake(tw->mAnnex->application->GetFile()))
            return std::filesystem::path(file->GetPath());
        return std::nullopt;
    }
    std::optional<std::filesystem::path> editor = GetFileTypeServices().EditorFor(name);
    // A registered editor that is gone from disk counts as no editor; callers turn nullopt into
    // kNoApplication.
    if (editor && !std::filesystem::exists(*editor)) return std::nullopt;
    return editor;
}

// The folder the file came from, as an address.
std::string CurrentLocation(TransferWindow* tw)
{
    // This string is part of the key of an edit record and is compared exactly, so saving and
    // finding a record must both take it from here.
    std::string address = GetTransferWindowGlue().CurrentLocationURL(tw);
    if (address.empty()) address = window_item_address(tw, "");
    return address;
}

// True only when both files open, read to their end and hold the same bytes. Two empty files are
// equal: both first reads reach the end with 0 bytes.
bool SameContents(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    // Both calls share one error. If one file is missing, its size comes back as the largest value
    // and does not match the other; if both are missing, the sizes match but the error is set.
    if (std::filesystem::file_size(a, error) != std::filesystem::file_size(b, error) || error) return false;
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(kCompareBlock), y(kCompareBlock);
    while (first && second) {
        first.read(x.data(), std::streamsize(x.size()));
        second.read(y.data(), std::streamsize(y.size()));
        if (first.gcount() != second.gcount()) return false;
        if (!std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) return false;
    }
    // The loop also stops on a read error or a file that did not open. Neither sets eof, so the
    // files then count as different.
    return first.eof() && second.eof();
}

// Watches the copy unless its editor reports its saves itself; a new
// record that cannot be watched is taken back.
DomainError WatchCopy(const std::filesystem::path& file, bool protocol, bool newRecord)
{
    if (protocol) return kDomainErrorNone;
    // This also reports success when the file has no record, so save_edit_info must have run
    // first.
    const DomainError error = watch_edited_copy(file);
    if (error.GetCode() != 0) {
        tprintf("watching the edited copy fails: %d,%d\n", int(error.GetDomain()), int(error.GetCode()));
        // Removing the record deletes the copy on disk too. A record that existed before is left
        // alone, since its copy may be open in an editor.
        if (newRecord) remove_edit_record(file);
    }
    return error;
}

// Why the editor did not start, naming it, and what to do instead.
std::string EditorFailureText(FileTypeServices& types)
{
    const std::string reason = types.OpenFailureText();
    if (reason.empty()) return {};
    return reason + LocalizedString(". To edit the file with another application, choose Edit With\u2026",
                                    "Edit failure explanation after the editor and the reason it did not start");
}

// why: the words of a failure that has more to say than its code.
DomainError OpenCopy(TransferWindow* tw, std::filesystem::path file, std::string& why)
{
    const std::optional<std::filesystem::path> editor = EditorFor(tw, file.filename().string());
    if (!editor) return DomainError::FromOSStatus(kNoApplication);
    FileTypeServices& types = GetFileTypeServices();
    const bool protocol = UseExternalEditorProtocol.Get() && types.IsListedEditor(*editor);
    const std::string address = CurrentLocation(tw);
    bool known = false;
    // Address, item name and editor must all match; the same remote file opened with a second
    // editor gets a copy and a record of its own.
    if (const EditRecord* record = find_edit_record(address, tw->cur_name.name, *editor)) {
        const std::filesystem::path open = edit_record_copy(*record);
        // A download identical to the copy on record is dropped and the recorded copy is opened
        // again. If they differ, both stay, and the new record goes to the front of the list,
        // where the next lookup meets it first.
        if (SameContents(file, open)) {
            delete_edit_copy(file);
            file = open;
            known = true;
        }
    }
    if (!known) {
        // The record has to exist before WatchCopy, which finds the file to watch through it.
        if (const int16_t error = save_edit_info(tw->cur_name, address, file, tw->cmd_flags, *editor); error != 0) {
            tprintf("save_edit_info returns %d,%d\n", kErrorDomainMacOS, int(error));
            return DomainError::FromOSStatus(error);
        }
    }
    // No editor opens a copy whose saves would never go back up.
    if (const DomainError unwatched = WatchCopy(file, protocol, !known); unwatched.GetCode() != 0) return unwatched;
    const int32_t opened = types.OpenWithEditor(file, *editor, protocol, window_item_address(tw, tw->cur_name.name));
    if (opened != 0) {
        tprintf("openFileWithApp returns %d,%d\n", kErrorDomainMacOS, int(opened));
        // Only a failed launch fills this; the earlier failures leave it empty and are reported by
        // their code alone.
        why = EditorFailureText(types);
        return DomainError::FromOSStatus(opened);
    }
    return kDomainErrorNone;
}

// A previewed copy is remembered as an edit without an editor, which is
// never uploaded, whatever happens to the copy.
int16_t RecordPreview(TransferWindow* tw, const std::filesystem::path& file)
{
    const int16_t error = save_edit_info(tw->cur_name, CurrentLocation(tw), file, tw->cmd_flags, {});
    if (error != 0) tprintf("save_edit_info returns %d,%d\n", kErrorDomainMacOS, int(error));
    return error;
}

// The next name is previewed, or the panel opens on all of them.
void NextPreview(TransferWindow* tw)
{
    // With three names found in the cache, the first two passes return to EDIT_START and the third
    // opens the panel on all three paths.
    if (take_next_name(tw)) {
        set_state(tw, EDIT_START);
        return;
    }
    if (tw->mAnnex) GetQuickLookServices().OpenQuickLook(tw->mAnnex->downloaded_files);
    end_command_successfully(tw);
}

// The cache key: AddItem and FindItem must get the same string, or a stored preview is never found
// again.
std::string PreviewAddress(TransferWindow* tw)
{
    return window_item_address(tw, tw->cur_name.name);
}

}  // namespace

bool view_is_preview(const TransferWindow* tw)
{
    return tw->last_cmd == uint32_t(cmd_View) &&
           (tw->cmd_flags & (cmd_flag::view_quick_look | cmd_flag::view_quick_look_media)) != 0;
}

// True means the name was served and the window has already moved on, to the next name or the end
// of the command, so the caller must not start a transfer for it. False leaves the window as it
// was.
bool preview_from_cache(TransferWindow* tw)
{
    if (!view_is_preview(tw) || !tw->mAnnex) return false;
    // Date and size are passed with the address: an item listed at 620 bytes is looked up as such,
    // not as the 500 bytes it had when it was stored.
    const std::optional<std::filesystem::path> cached =
        GetQuickLookServices().FindItem(PreviewAddress(tw), tw->cur_name.ldate, tw->cur_name.size);
    if (!cached) return false;
    tw->mAnnex->downloaded_files.push_back(*cached);
    // The result is dropped on purpose of the flow here: a preview that could not be recorded is
    // logged and still shown, whereas after a download the same error ends the command.
    RecordPreview(tw, *cached);
    NextPreview(tw);
    return true;
}

void open_downloaded_copy(TransferWindow* tw)
{
    std::filesystem::path file;
    const bool have = window_download_file(tw, file);
    remove_window_resume_record(tw);
    finish_window_download(tw, false, true);
    // The last path in the annex list, when there is one, takes precedence over the path from
    // window_download_file.
    if (tw->mAnnex && !tw->mAnnex->downloaded_files.empty()) file = tw->mAnnex->downloaded_files.back();
    const bool preview = view_is_preview(tw);
    if (preview && (have || !file.empty())) {
        GetQuickLookServices().AddItem(PreviewAddress(tw), tw->cur_name.ldate, tw->cur_name.size, file);
    }
    std::string why;
    // Three cases: no path from either source gives -43, a preview is only recorded, and anything
    // else is opened in its editor. OpenCopy alone can fill why.
    const DomainError failure = !have && file.empty() ? DomainError::FromOSStatus(-43)
                                : preview                ? DomainError::FromOSStatus(RecordPreview(tw, file))
                                                         : OpenCopy(tw, file, why);
    if (failure.GetCode() != 0) {
        // An empty why becomes a null pointer. The failure ends the whole command: names still
        // waiting are not taken.
        command_done(tw, failure, why.empty() ? nullptr : why.c_str(), false, false);
        tprintf("opening downloaded file to edit: %d,%d (state == %s)\n", failure.GetDomain(), failure.GetCode(),
                state_name(tw->ludra_state));
        go_idle(tw, false);
        return;
    }
    if (preview) {
        NextPreview(tw);
        return;
    }
    continue_edit_command(tw);
}

void continue_edit_command(TransferWindow* tw)
{
    if (take_next_name(tw)) {
        set_state(tw, EDIT_START);
        return;
    }
    end_command_successfully(tw);
}

// Makes an empty local file for each item, records it and opens it. The first failure returns at
// once, leaving later items untouched and earlier ones open.
int16_t open_downloaded_file(TransferWindow* tw, const CodedFFnameList& items, uint64_t flags)
{
    try {
        // The list counts from 1, so the last index is Count() itself.
        for (int index = 1; index <= items.Count(); ++index) {
            CodedFFname item;
            items.Get(index, item);
            char local[kCodedNameSize];
            std::memcpy(local, item.name, sizeof local);
            // Only the local copy of the name is adapted; item.name stays as it is, because the
            // upload uses it as the remote name.
            makeLocalNameInPlace(local, sizeof local, tw->protocol ? GetServerType(tw) : 0);
            std::optional<Utilities::FileRef> folder;
            if (const OSErr error = createTemporaryFolder(folder); error != 0 || !folder) return error ? error : -43;
            const std::filesystem::path file = std::filesystem::path(folder->GetPath()) / local;
            {
                // A new, empty file in a folder of its own: nothing is replaced.
                std::ofstream created(file, std::ios::binary | std::ios::trunc);
                if (!created) return -36;
            }
            // These settings come from the window and are stored with the item in its record.
            item.authentication = uint8_t(tw->connection_type);
            item.encrypt = tw->encrypt_traffic ? 1 : 0;
            const std::optional<std::filesystem::path> editor = EditorFor(tw, local);
            // -10814 fits in 16 bits, so the cast keeps its value.
            if (!editor) return int16_t(kNoApplication);
            const bool protocol = UseExternalEditorProtocol.Get() && GetFileTypeServices().IsListedEditor(*editor);
            const std::string address = CurrentLocation(tw);
            if (const int16_t error = save_edit_info(item, address, file, flags, *editor); error != 0) return error;
            // The record was made just above, hence true. The return value has no room for a
            // domain, so a code from a domain other than macOS becomes -36.
            if (const DomainError unwatched = WatchCopy(file, protocol, true); unwatched.GetCode() != 0)
                return int16_t(unwatched.GetDomain() == kErrorDomainMacOS ? unwatched.GetCode() : -36);
            const int32_t opened =
                GetFileTypeServices().OpenWithEditor(file, *editor, protocol, window_item_address(tw, item.name));
            if (opened != 0) {
                tprintf("openFileWithApp returns %d\n", int(opened));
                return int16_t(opened);
            }
        }
        return 0;
    } catch (...) {
        LogCurrentException();
        return int16_t(OSStatusFromCurrentException());
    }
}
