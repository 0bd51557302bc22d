/*
 * Answers questions about the selected rows, copies their names into lists, and starts a window's
 * upload. Questions about the current selection use a summary stored in the window; questions
 * about given rows are worked out from those rows. Names come from the window glue, and an upload
 * gathers its arguments from the window's fields.
 */
#include "engine/browse/selection.h"

#include "engine/services/transfer_data_services.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "prefs/preferences_table.h"

namespace {

// The summary is brought up to date before it is read. The result refers to the window's own
// field, so it must not outlive the window.
const SelectionSummary& Summary(TransferWindow* tw)
{
    EnsureSelectionSummary(tw);
    return tw->selection_summary;
}

void CopyEntries(const std::vector<CodedFFname>& entries, CodedFFnameList& names)
{
    // The list is emptied first, so the result replaces what the caller had in it.
    names.RemoveAll();
    for (const CodedFFname& entry : entries) names.Append(entry);
}

// Sets polling for the length of a scope and then restores the earlier value, not false, so nested
// uses work. The destructor also runs when an exception leaves the scope. Copying is disabled, as
// a copy would restore the flag a second time.
class ScopedPollingFlag {
public:
    explicit ScopedPollingFlag(TransferWindow* tw) : mWindow(tw), mSaved(tw->polling) { tw->polling = true; }
    ~ScopedPollingFlag() { mWindow->polling = mSaved; }
    ScopedPollingFlag(const ScopedPollingFlag&) = delete;
    ScopedPollingFlag& operator=(const ScopedPollingFlag&) = delete;

private:
    TransferWindow* mWindow;
    bool mSaved;
};

}  // namespace

bool selection_is_multiple(TransferWindow* tw)
{
    return Summary(tw).multiple;
}

bool selection_has_folder(TransferWindow* tw)
{
    return Summary(tw).folder;
}

bool selection_has_items(TransferWindow* tw)
{
    return Summary(tw).items;
}

bool indexes_are_multiple(TransferWindow* /*tw*/, const std::set<int>& rows)
{
    return rows.size() >= 2;
}

bool indexes_have_folder(TransferWindow* tw, const std::set<int>& rows)
{
    return SummarizeSelection(tw, rows).folder;
}

void get_selected_names(TransferWindow* tw, CodedFFnameList& names)
{
    CopyEntries(GetTransferWindowGlue().SelectedItemsList(tw), names);
}

void get_names_at_indexes(TransferWindow* tw, const std::set<int>& rows, CodedFFnameList& names)
{
    CopyEntries(GetTransferWindowGlue().ItemsListForIndexes(tw, rows), names);
}

int16_t upload_eol_style(const TransferWindow* tw)
{
    if (tw->connection_type != 3) return 3;
    const short style = SFTPUploadTextEOLStyle.Get();
    // A stored value of 2 is used as it is, while 4 or more, such as 7, falls back to 0.
    return style < 4 ? style : 0;
}

int16_t begin_window_upload(TransferWindow* tw, int16_t format_code, const std::filesystem::path& file)
{
    // Keeps polling set until begin_upload has returned or thrown.
    ScopedPollingFlag noStep(tw);
    BeginUploadArgs args;
    args.uploader = tw->uploader;
    args.local_file = file;
    // Entry, binary and macbinary point into the window, so the service works on its fields
    // directly and the window must outlast the call.
    args.entry = &tw->cur_name;
    args.binary = &tw->binary_xfer;
    args.macbinary = &tw->macbin_xfer;
    args.format_code = format_code;
    args.server_supports_macbinary = ServerSupportsMacBinary(tw);
    args.server_type = GetServerType(tw);
    // Reads the field set just above, so the two assignments must stay in this order.
    args.server_type_is_9 = args.server_type == 9;
    args.store_unique = tw->store_unique;
    args.eol_style = upload_eol_style(tw);
    return GetTransferDataServices().begin_upload(args);
}
