/*
 * Carries out drops of remote items in three ways. MoveInsideWindow and MoveFromOtherWindow each
 * build a list of name pairs, old name then new name, and send it as a single move command.
 * QueueDroppedMoves instead pairs two windows, one that receives and one that sends. VMS servers
 * need full paths and a different spelling for folders, which accounts for most of the branches.
 * Bad records are refused by throwing while the lists are built, before any command goes out.
 */
#include "ui/transfer/dropped_moves.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "engine/browse/name_commands.h"
#include "ui/transfer/action_engine.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/services/window_glue.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "model/coded_url.h"
#include "model/transfer_window_access.h"
#include "model/transfer_window_services.h"
#include "prefs/preferences_table.h"
#include "ui/transfer/transfer_window_controller.h"

namespace {

constexpr int kVMSServerType = 2;
constexpr int32_t kParamErr = -50;
// The move command's one option bit.
constexpr uint64_t kMoveFlags = uint64_t(1) << 33;

bool IsVMS(TransferWindow* tw) { return GetServerType(static_cast<const TransferWindow*>(tw)) == kVMSServerType; }

// Marked noreturn so that code after a call may rely on the value just tested.
[[noreturn]] void Refuse(int32_t status) { ThrowWithBacktrace(OSError(status)); }

std::string Absolute(TransferWindow* tw, const std::string& path)
{
    std::string result;
    ExpandPathForServer(tw, path, true, result);
    return result;
}

RemoteItemSpecPtr Child(const RemoteItemSpecConstPtr& folder, const std::string& name)
{
    // The child is made from the folder's spec and a name, leaving the folder itself unchanged.
    return boost::make_shared<RemoteItemSpec>(folder, name);
}

RemoteItemSpecPtr ParsedAddress(const char* text)
{
    auto spec = boost::make_shared<RemoteItemSpec>();
    spec->FromURLOrThrow(text, Utilities::TextEncodingList(Utilities::encodingUTF8), {}, {});
    return spec;
}

// A name that does not fit a record is refused: a cut name names another item.
void AppendNamed(CodedFFnameList& list, CodedFFname entry, const std::string& name)
{
    // The entry is passed by value, so one record can serve for both names of a pair, sharing its
    // kind and security bytes.
    if (!entry.SetName(name.c_str())) Refuse(kParamErr);
    list.Append(entry);
}

void IssueMove(TransferWindow* tw, const CodedFFnameList& moves)
{
    NameCommand command;
    command.command = cmd_Move;
    command.window = tw;
    // The list must hold an even number of names: each old name is followed directly by its new
    // one, and an odd count would shift every later pair.
    command.names = &moves;
    command.flags = kMoveFlags;
    if (const int32_t status = ActionEngine().RunNameCommand(command); status != 0) Refuse(status);
}

void BringToFront(TransferWindow* tw)
{
    if (TransferWindowController* window = ControllerOf(tw)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

// The new name inside one window for the item N of folder P.
std::string NewNameInsideWindow(TransferWindow* tw, const std::string& target, const std::string& name,
                                bool folder, const RemoteItemSpecPtr& item)
{
    // Elsewhere than on VMS the new name is relative: "docs" and "a.txt" give "docs/a.txt", and
    // ".." gives "../a.txt".
    if (!IsVMS(tw)) return target + "/" + name;
    const RemoteItemSpecPtr parent = item->GetParent();
    if (!parent) Refuse(kParamErr);
    if (target == "..") {
        const RemoteItemSpecPtr grandparent = parent->GetParent();
        if (!grandparent) Refuse(kParamErr);
        // A folder's name is joined to the expanded path as text because the form with the suffix
        // names the folder's file, while a plain file goes through a child spec.
        if (folder) return Absolute(tw, grandparent->GetPath()) + VMSFolderFileName(name);
        return Absolute(tw, Child(grandparent, name)->GetPath());
    }
    // The target is a subfolder of the item's own folder, so the path is built from the parent.
    if (folder) return Absolute(tw, Child(parent, target)->GetPath()) + VMSFolderFileName(name);
    return Absolute(tw, Child(Child(parent, target), name)->GetPath());
}

}  // namespace

std::string VMSFolderFileName(const std::string& name)
{
    // "[.SRC]" loses its brackets and dot and becomes "SRC.DIR", or "SRC.dir" when the preference
    // asks for lower case. Names of another shape, or too short to hold anything between the
    // brackets, come back unchanged.
    if (name.size() < 4 || name.compare(0, 2, "[.") != 0 || name.back() != ']') return name;
    return name.substr(2, name.size() - 3) + (LowerCaseVMSNames.Get() ? ".dir" : ".DIR");
}

bool MoveInsideWindow(TransferWindow* tw, const std::vector<LudraShortcutPasteboardReading>& records,
                      const std::string& target)
{
    // Items dropped on the folder they are already in have nowhere to go, so the window is only
    // brought forward.
    if (target.empty()) {
        BringToFront(tw);
        return false;
    }
    CodedFFnameList moves;
    for (const LudraShortcutPasteboardReading& reading : records) {
        const RemoteItemSpecPtr item = reading.remoteItem();
        // One unreadable record refuses the whole drop, and nothing has been moved yet.
        if (!item) Refuse(kParamErr);
        const CodedURL record = CodedURLFromRemoteItemSpec(item, true);
        CodedFFname entry;
        entry.code = record.code;
        entry.authentication = record.authentication;
        entry.encrypt = record.encrypt;
        const std::string name = CodedURLName(record);
        if (name == target) continue;  // a folder does not go into itself
        const bool folder = entry.code == FOLDER_FF_CODE;
        // The old name can be plain because the items are in the window's current folder; only the
        // new name needs a path.
        AppendNamed(moves, entry, IsVMS(tw) && folder ? VMSFolderFileName(name) : name);
        AppendNamed(moves, entry, NewNameInsideWindow(tw, target, name, folder, item));
    }
    // Dropping just the target folder onto itself leaves the list empty. Nothing is sent then, yet
    // the result is still true.
    if (moves.Count() >= 2) IssueMove(tw, moves);
    return true;
}

bool MoveFromOtherWindow(TransferWindow* tw, TransferWindow* source, CodedFFnameList records,
                         const std::string& target)
{
    const bool vms = IsVMS(tw);
    // The connected location is used only for VMS paths, so it is not asked for on other servers.
    const ItemAccessSpecPtr location = vms ? Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(tw, true)
                                           : ItemAccessSpecPtr();
    CodedFFnameList moves;
    CodedFFname record;
    // Entries are numbered from 1, and Get returning false ends the loop.
    for (int index = 1; records.Get(index, record); ++index) {
        const RemoteItemSpecPtr item = ParsedAddress(record.name);
        std::string name = item->GetName();
        // The items come from another window's folder, so their old names are expanded to absolute
        // paths.
        std::string oldName = Absolute(tw, item->GetPath());
        const RemoteItemSpecPtr parent = item->GetParent();
        if (vms && record.code == FOLDER_FF_CODE && parent) {
            // The changed name is used for the new name as well, so both halves of the pair agree
            // on the folder's spelling.
            name = VMSFolderFileName(name);
            oldName = Absolute(tw, parent->GetPath()) + name;
        }
        std::string newName;
        if (target == "..") {
            const RemoteItemSpecPtr grandparent = parent ? parent->GetParent() : RemoteItemSpecPtr();
            // Here ".." means the folder above the item's own parent on VMS; otherwise the
            // relative "../" leaves it to the server.
            newName = vms && grandparent ? Absolute(tw, Child(grandparent, name)->GetPath()) : "../" + name;
        } else if (target.empty()) {
            newName = vms && location ? Absolute(tw, Child(location->GetRemoteItemSpec(), name)->GetPath()) : name;
        } else if (vms && location) {
            newName = Absolute(tw, Child(Child(location->GetRemoteItemSpec(), target), name)->GetPath());
        } else {
            // Without a location, a VMS target such as "[.SUB]" is put directly before the name,
            // giving "[.SUB]A.TXT" with no slash.
            newName = vms ? target + name : target + "/" + name;
        }
        AppendNamed(moves, record, oldName);
        AppendNamed(moves, record, newName);
    }
    // Set before the command is issued, and cleared when the source has no controller, so no
    // pointer from an earlier drag remains.
    tw->drag_source = source != nullptr && ControllerOf(source) != nullptr ? source : nullptr;
    IssueMove(tw, moves);
    return true;
}

bool QueueDroppedMoves(TransferWindow* tw, CodedFFnameList records, const std::string& target)
{
    // Left empty for a drop on the current folder; the receiving command then gets a null address.
    std::string destination;
    if (target == "..") {
        const ItemAccessSpecPtr location = Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_Yes, true);
        const RemoteItemSpecPtr parent = location->GetRemoteItemSpec()->GetParent();
        if (!parent) return false;
        destination = parent->GetURLString(Utilities::encodingUTF8, true, false);
    } else if (!target.empty()) {
        destination = Deprecated::ItemAccessSpecForTransferWindowItem(tw, target.c_str(), true, true)
                          ->GetRemoteItemSpec()
                          ->GetURLString(Utilities::encodingUTF8, true, false);
    }
    // Every record is read before anything is issued: a record that cannot
    // be sent must not leave this window waiting for a partner. The sending
    // window works in the first item's folder, so the items go by their
    // plain names and all must lie in that folder.
    CodedFFname record;
    // An empty list is refused here, and the first record fixes the folder for the rest.
    if (!records.Get(1, record)) Refuse(kParamErr);
    const RemoteItemSpecPtr first = ParsedAddress(record.name);
    const RemoteItemSpecPtr folder = first->GetParent() ? first->GetParent() : first;
    CodedFFnameList names;
    for (int index = 1; records.Get(index, record); ++index) {
        const RemoteItemSpecPtr item = ParsedAddress(record.name);
        const RemoteItemSpecPtr parent = item->GetParent() ? item->GetParent() : item;
        // /pub/a and /pub/b may go together; /pub/a with /tmp/b is refused, since a plain "b"
        // would be looked for in /pub.
        if (!(*parent == *folder)) Refuse(kParamErr);
        AppendNamed(names, record, item->GetName());
    }
    const std::string source = folder->GetURLString(Utilities::encodingUTF8, true, false);

    TransferWindow* receiver = nullptr;
    const CodedFFnameList none;
    NameCommand receive;
    receive.command = cmd_TransferPut;
    receive.window = tw;
    receive.address = destination.empty() ? nullptr : destination.c_str();
    receive.names = &none;
    // The engine reports here which window took the command, and that may differ from the one
    // dropped on. The steps below therefore use receiver, not tw.
    receive.chosen_window = &receiver;
    // The receiving side goes first. If it is refused, no sender has been started and there is
    // nothing to undo.
    if (const int32_t status = ActionEngine().RunNameCommand(receive); status != 0) Refuse(status);

    TransferWindow* sender = nullptr;
    NameCommand send;
    send.command = cmd_TransferGet;
    // No window is given for sending; the address of the common folder says where the items are.
    send.address = source.c_str();
    send.names = &names;
    send.flags = encode_download_args(false, false, false, false, false) | cmd_flag::leave_window;
    send.chosen_window = &sender;
    const int32_t status = ActionEngine().RunNameCommand(send);
    // A missing window counts as failure even with status 0, and is then reported as kParamErr.
    // The receiver is cancelled because it would otherwise wait for a sender that never comes.
    if (status != 0 || sender == nullptr || receiver == nullptr) {
        if (receiver != nullptr) cancel_command(receiver);
        const int32_t refusal = status != 0 ? status : kParamErr;
        // The error is shown here and then thrown as well, so that HandleFileListDrop returns
        // false.
        ReportCommandError(receiver != nullptr ? receiver : tw, refusal, std::string());
        Refuse(refusal);
    }
    BringToFront(receiver);
    // The windows are linked both ways, and only once both commands are under way, so neither
    // points to a partner that failed to start.
    receiver->partner = sender;
    sender->partner = receiver;
    return true;
}
