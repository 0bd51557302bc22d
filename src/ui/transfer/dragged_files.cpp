/*
 * Starts one download that brings all dragged items into the temporary-items folder. The items
 * become a list of names, and without a window the address of a folder is worked out from the
 * first item, then everything goes to the engine as one command request. Callbacks report the
 * window, the end and a failure. Errors on the way are thrown and turned into the returned status
 * at the bottom.
 */
#include "ui/transfer/dragged_files.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/transfer_window.h"
#include "shortcuts/shortcut_conversions.h"
#include "system/file_ref.h"
#include "system/temporary_items.h"

#include <boost/make_shared.hpp>

TopLevelDownloads& TopLevelDownloads::Shared()
{
    // The object is created on the first call and never deleted, so no destructor runs for it
    // while the program shuts down.
    static TopLevelDownloads* const shared = new TopLevelDownloads;  // lives for the whole run
    return *shared;
}

int16_t get_dragged_files(TransferWindow* window, const std::vector<ShortcutPtr>& items,
                          const std::filesystem::path& destination,
                          std::function<void(TransferWindow*)> onWindow, std::function<void()> onFinished,
                          std::function<void(int32_t)> onFailed)
{
    try {
        // The destination must exist; Linux has one temporary-items folder
        // for every file system.
        const Utilities::FileRef target(destination.string(), true);
        (void)target;
        // This check must come before items.front() is used below.
        if (items.empty()) ThrowWithBacktrace(OSError(-50));
        const Utilities::FileRef folder =
            Utilities::FindTemporaryItemsFolder(Utilities::kChewableItemsFolderType, true);
        const std::vector<std::filesystem::path> files{folder.GetPath()};
        CodedFFnameList names;
        for (const ShortcutPtr& item : items) names.Append(CodedFFnameForShortcut(item, false));
        ItemAccessSpecConstOptionalPtr spec;
        if (window == nullptr) {
            ItemAccessSpecConstPtr first = items.front()->GetConstItemAccessSpec().get_shared();
            // The download needs the folder that holds the first item; an item with no parent is
            // used as it stands.
            if (const RemoteItemSpecPtr parent = first->GetRemoteItemSpec()->GetParent())
                first = boost::make_shared<ItemAccessSpec>(parent, first->GetSessionOptions());
            spec = first;
        }
        CommandRequest request;
        request.command = cmd_Get;
        request.window = window;
        request.item = spec;
        request.names = &names;
        request.files = &files;
        request.flags = encode_download_args(false, false, false, false, false);
        // A busy window takes the download once it is idle.
        request.queue = window != nullptr;
        // The wrappers let a caller pass empty functions, since calling an empty std::function
        // throws.
        request.before_run = [onWindow = std::move(onWindow)](TransferWindow* tw) {
            if (onWindow) onWindow(tw);
        };
        request.success = [onFinished = std::move(onFinished)](TransferWindow*) {
            if (onFinished) onFinished();
        };
        request.failure = [onFailed = std::move(onFailed)](TransferWindow* tw) {
            // With no window to ask, the failure is reported as error 0.
            if (onFailed) onFailed(tw != nullptr ? tw->last_download_error : 0);
        };
        if (const int32_t status = do_command(request); status != 0) ThrowWithBacktrace(OSError(status));
        return 0;
    } catch (...) {
        // No exception leaves this function; the status is narrowed to 16 bits for the return
        // type.
        return int16_t(OSStatusFromCurrentException());
    }
}
