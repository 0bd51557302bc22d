/*
 * Carries out a drop once it has been accepted. HandleFileListDrop first turns the target into an
 * address, then either uploads local files through PasteItems or hands remote records to one of
 * the three routes in dropped_moves. Files are resolved, thinned out and sorted before the engine
 * sees them. Inner steps signal failure by throwing, and HandleFileListDrop turns that into false
 * for its caller.
 */
#include "ui/transfer/dropped_items.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "engine/browse/name_commands.h"
#include "ui/transfer/action_engine.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/window/transfer_window.h"
#include "model/name_collation.h"
#include "model/transfer_window_access.h"
#include "system/file_ref.h"
#include "ui/transfer/dragged_items.h"
#include "ui/transfer/dropped_moves.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/window_ref.h"

#include <algorithm>

namespace {

// Thrown when a file drop has no path that leads to an existing item.
constexpr int32_t kDragNotAcceptedErr = -1857;

std::string AddressText(const ItemAccessSpecPtr& spec)
{
    return spec->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, false, false);
}

// The item a path names, a link followed to what it points to; none when
// nothing is there.
std::optional<Utilities::FileRef> ResolvedItem(const std::filesystem::path& file)
{
    try {
        return Utilities::FileRef(file.string(), true);
    } catch (...) {
        LogCurrentException();
        return std::nullopt;
    }
}

bool IsInsideAny(const Utilities::FileRef& item, const std::vector<Utilities::FileRef>& items)
{
    // Comparing the item's parent, not the item, keeps a folder from counting as inside itself.
    // The added slashes make whole names match: "/a/bc/" does not begin with "/a/b/", but
    // "/a/b/c/" does.
    const std::string parent = item.GetParent().GetPath() + "/";
    return std::any_of(items.begin(), items.end(), [&](const Utilities::FileRef& other) {
        const std::string folder = other.GetPath() + "/";
        return parent.compare(0, folder.size(), folder) == 0;
    });
}

}  // namespace

std::vector<std::filesystem::path> FilesToUpload(const std::vector<std::filesystem::path>& files)
{
    // Links are followed before anything is compared, so being inside a folder is judged by where
    // the items really lie. Paths that lead nowhere drop out here.
    std::vector<Utilities::FileRef> items;
    for (const std::filesystem::path& file : files)
        if (std::optional<Utilities::FileRef> item = ResolvedItem(file)) items.push_back(*item);
    std::vector<std::pair<std::string, std::filesystem::path>> kept;
    // Given /a, /a/x and /b, the item /a/x is dropped because uploading /a brings it along. The
    // two left come out as /b, /a.
    for (const Utilities::FileRef& item : items)
        if (!IsInsideAny(item, items)) kept.emplace_back(NameCollationKey(item.GetName(), ENameCollation::standard),
                                                         item.GetPath());
    // Descending name order: the engine takes the last one first.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::filesystem::path> ordered;
    for (auto& [key, path] : kept) ordered.push_back(std::move(path));
    return ordered;
}

void PasteItems(TransferWindow* tw, const std::string& address, bool subfolder,
                const std::vector<std::filesystem::path>& files, bool temporaryItems)
{
    const std::vector<std::filesystem::path> ordered = FilesToUpload(files);
    uint64_t flags = encode_upload_args(0, 0, false, false, false, false, false, false, false);
    if (temporaryItems) flags |= cmd_flag::remove_temp_folder;
    if (subfolder) flags |= cmd_flag::parent_after_put;
    NameCommand command;
    command.command = cmd_Put;
    command.window = tw;
    // The command borrows the address and the file list by pointer, so both must stay alive until
    // RunNameCommand returns.
    command.address = address.c_str();
    command.files = &ordered;
    command.flags = flags;
    if (const int32_t status = ActionEngine().RunNameCommand(command); status != 0) ThrowWithBacktrace(OSError(status));
}

bool HandleFileListDrop(TransferWindow* tw, const FileListDrag& drag, Qt::DropAction operation, bool fileURL,
                        bool promisesOnly, const std::string& target)
{
    if (tw == nullptr || drag.data == nullptr) return false;
    try {
        std::string address;
        bool subfolder = false;
        // This location is the base for the current folder and for the one above; a named
        // subfolder gets its own spec.
        const ItemAccessSpecPtr location = Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_No, true);
        if (target.empty()) {
            address = AddressText(location);
        } else if (target == "..") {
            const RemoteItemSpecPtr parent = location->GetRemoteItemSpec()->GetParent();
            // At the top there is no folder above, so the drop is declined before anything starts.
            if (!parent) return false;
            address = parent->GetURLString(Utilities::encodingUTF8, false, false);
        } else {
            address = AddressText(Deprecated::ItemAccessSpecForTransferWindowItem(tw, target.c_str(), true, true));
            // Uploading into a subfolder takes the window there, and this makes PasteItems ask for
            // the way back.
            subfolder = true;
        }
        if (fileURL) {
            std::vector<std::filesystem::path> files;
            // Missing files are left out here so that a drop with none left can be refused;
            // otherwise the engine would be given an empty list.
            for (const std::filesystem::path& file : LocalFilesOf(*drag.data))
                if (ResolvedItem(file)) files.push_back(file);
            if (files.empty()) ThrowWithBacktrace(OSError(kDragNotAcceptedErr));
            PasteItems(tw, address, subfolder, files, false);
            return true;
        }
        // Programs here offer files by path; no drag promises files to come.
        if (promisesOnly) return false;
        const std::vector<LudraShortcutPasteboardReading> records = ShortcutRecordsOf(*drag.data);
        // The order of these tests matters. A move within one window is done in place, a copy is
        // queued between two windows even when it began in this one, and the remaining cases are
        // treated as a move from another window.
        if (drag.sourceWindow == tw && operation == Qt::MoveAction) return MoveInsideWindow(tw, records, target);
        CodedFFnameList list;
        for (const LudraShortcutPasteboardReading& record : records) list.Append(record.codedFFname());
        if (operation == Qt::CopyAction) return QueueDroppedMoves(tw, list, target);
        return MoveFromOtherWindow(tw, drag.sourceWindow, list, target);
    } catch (...) {
        // The status itself is not used, because the caller learns only true or false.
        OSStatusFromCurrentException();
        return false;
    }
}

void ReportDropError(TransferWindow* tw)
{
    // A window record may have no controller; the error is then reported with a null window.
    TransferWindowController* window = ControllerOf(tw);
    ReportCurrentExceptionInWindow(window != nullptr ? ToWindowRef(window) : nullptr);
}
