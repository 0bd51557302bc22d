// What the Get Info window sends to the server: a rename of its one item,
// a change of its items' permissions, and the calculation of the selected
// folders' contents. Each is one engine command; its completion carries the
// window's serial number, never the window, and does nothing once the
// window has closed.
#include "ui/info/info_window_controller.h"

#include "core/error.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/transfer_window.h"
#include "system/text_utilities.h"
#include "ui/info/info_windows.h"
#include "ui/info/item_changes.h"
#include "ui/ludra_controller.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <boost/make_shared.hpp>

namespace {

// Builds engine requests for a rename, a permission change and a folder count from the specs the
// controller holds, and runs them through do_command. Each request's before_run raises a shared
// flag, and its success or failure lambda goes through a free function that looks the window up
// again and forwards to the matching member. setBusy and setIdle bracket a command, and a
// completion goes idle before it seeds the window anew. Rename and permissions are chained:
// applyChanges starts the rename alone, and applyNameComplete sends the permissions afterwards.
constexpr int kRename = cmd_Rename;
constexpr int kGetInfo = cmd_GetInfo;
constexpr int kSetPermissions = cmd_SetPermissions;

// The new parents and items arrive as arguments because the window does not store them until the
// server has accepted the name.
void ApplyNameCompleteCallback(uint32_t serial, ItemAccessSpecConstPtr parent, ItemAccessSpecConstPtr parentRelative,
                               std::vector<ItemAccessSpecPtr> items, std::vector<ItemAccessSpecPtr> itemsRelative)
{
    if (InfoWindowController* window = InfoWindowControllerWithSerialNumber(serial))
        window->applyNameComplete(parent, parentRelative, items, itemsRelative);
}

void ApplyNameErrorCallback(uint32_t serial)
{
    if (InfoWindowController* window = InfoWindowControllerWithSerialNumber(serial)) window->applyNameError();
}

void ApplyPermissionsCompleteCallback(uint32_t serial, std::vector<ItemAccessSpecPtr> items,
                                      std::vector<ItemAccessSpecPtr> itemsRelative, std::vector<uint16_t> special)
{
    if (InfoWindowController* window = InfoWindowControllerWithSerialNumber(serial))
        window->applyPermissionsComplete(items, itemsRelative, special);
}

void ApplyPermissionsErrorCallback(uint32_t serial)
{
    if (InfoWindowController* window = InfoWindowControllerWithSerialNumber(serial)) window->applyPermissionsError();
}

void GetFullInfoCompleteCallback(uint32_t serial, TransferWindow* tw)
{
    if (InfoWindowController* window = InfoWindowControllerWithSerialNumber(serial)) window->getFullInfoComplete(tw);
}

void GetFullInfoErrorCallback(uint32_t serial)
{
    if (InfoWindowController* window = InfoWindowControllerWithSerialNumber(serial)) window->getFullInfoError();
}

CodedFFname EntryOf(const ItemAccessSpecPtr& item)
{
    return CodedFFnameFromItemAccessSpec(item, false);
}

// The same item with other permission bits in a copy of its facts.
ItemAccessSpecPtr WithPermissions(const ItemAccessSpecPtr& item, uint16_t bits)
{
    // The spec and its info are each copied before the change, so the item the window still holds
    // keeps its old bits if the command fails. Both pointers are dereferenced unchecked: the item
    // must have a remote spec with an info.
    auto spec = boost::make_shared<RemoteItemSpec>(*item->GetRemoteItemSpec());
    auto info = boost::make_shared<RemoteItemInfo>(*spec->GetInfo());
    info->SetPermissions(bits);
    spec->SetInfo(info);
    return boost::make_shared<ItemAccessSpec>(spec, item->GetSessionOptions());
}

// The default branch also catches NameRefusal::none, so a caller must rule that value out first,
// as applyName does.
std::string NameRefusalText(NameRefusal refusal)
{
    switch (refusal) {
    case NameRefusal::tooLong:
        return LocalizedString("The name is too long: a name can hold at most 511 bytes.",
                               "Info window rename error: explanation for a long name");
    case NameRefusal::badCharacter:
        return LocalizedString("A name cannot contain \"/\", a line break or a null character.",
                               "Info window rename error: explanation for a name with a bad character");
    default:
        return LocalizedString("The name is empty.", "Info window rename error: explanation for an empty name");
    }
}

}  // namespace

// Keeps the transfer window's id, not its pointer, so that closeEvent can look it up again and
// notice when it is gone.
void InfoWindowController::setBusy(TransferWindow* tw, int command)
{
    mBusyTransferWindowSerial = tw->window_id;
    mCurCommand = command;
    updateApplyButton();
}

// Drops the id, the command and the started flag together, as closeEvent reads them as one state.
// A request still waiting holds its own reference to the flag, so resetting ours does not
// invalidate it.
void InfoWindowController::setIdle()
{
    mBusyTransferWindowSerial.reset();
    mCurCommand = 0;
    mCommandStarted.reset();
    updateApplyButton();
}

void InfoWindowController::applyChanges()
{
    // Invalid permission text stops the whole Apply, a pending rename included, so the two edits
    // are not half carried out. An empty text is let through here.
    if (canApplyPermissions() && !unixEquivalentTextField->text().isEmpty() && !unixPermissionsAreValid()) {
        LudraController::ErrorAlertSheet(
            this, LocalizedString("The UNIX permissions you entered are not valid.",
                                  "Info window entering permissions error sheet: alert text"),
            LocalizedString("Please see the Ludra help for more information if you are not sure whether to use this "
                            "option.",
                            "Info window entering permissions error sheet: explanation"),
            std::nullopt, [] {});
        return;
    }
    // At most one command starts per call. With both the name and a check box changed, only the
    // rename goes out now, because a permission request built here would still name the item by
    // its old name.
    if (canApplyName() && shouldApplyName()) {
        applyName();
    } else if (canApplyPermissions() && shouldApplyPermissions()) {
        applyPermissions(currentPermissions());
    }
}

void InfoWindowController::applyName()
{
    // A name that does not fit the listing entry whole, or that would name
    // another folder or end the command line early, is never sent: not cut
    // short, not turned into a move, not split into a second command.
    const std::string name = nameTextField->text().toStdString();
    // The check sees the UTF-8 bytes that toStdString yields, not characters: a composed é, for
    // example, is two bytes.
    if (const NameRefusal refusal = CheckNewName(name); refusal != NameRefusal::none) {
        LudraController::ErrorAlertSheet(
            this, LocalizedString("The item cannot be renamed to the name you entered.", "Info window rename error"),
            NameRefusalText(refusal), std::nullopt, [] {});
        return;
    }
    // The list holds the current entry first and the renamed one second. The second starts as a
    // copy of the first, so what else the entry carries goes along. mItems must not be empty here.
    const CodedFFname current = EntryOf(mItems.front());
    CodedFFname renamed = current;
    renamed.SetName(name.c_str());
    CodedFFnameList names;
    names.Append(current);
    names.Append(renamed);

    // The specs for the renamed item are built before sending, once under the full parent and once
    // under the relative one, so the completion has only to store them.
    std::vector<ItemAccessSpecPtr> newItems{ItemAccessSpecForCodedFFname(mParent, renamed)};
    std::vector<ItemAccessSpecPtr> newItemsRelative{ItemAccessSpecForCodedFFname(mParentRelative, renamed)};
    // A path relative to the home folder may name no parent (an item in
    // the home folder itself): the folder stays the one the window holds.
    const auto parentOf = [](const ItemAccessSpecPtr& item,
                             const ItemAccessSpecConstPtr& held) -> ItemAccessSpecConstPtr {
        const RemoteItemSpecPtr parent = item->GetRemoteItemSpec()->GetParent();
        if (!parent) return held;
        return boost::make_shared<ItemAccessSpec>(parent, item->GetSessionOptions());
    };
    const ItemAccessSpecConstPtr newParent = parentOf(mItems.front(), mParent);
    // front() on an empty vector would be undefined behaviour, so without relative items the held
    // folder is used directly.
    const ItemAccessSpecConstPtr newParentRelative =
        mItemsRelative.empty() ? mParentRelative : parentOf(mItemsRelative.front(), mParentRelative);

    const uint32_t serial = mSerialNumber;
    // Shared between the controller and before_run: the engine can still set it after the window
    // is destroyed.
    auto started = std::make_shared<bool>(false);
    TransferWindow* used = nullptr;
    CommandRequest request;
    request.command = kRename;
    request.item = mParentRelative;
    request.names = &names;
    request.flags = cmd_flag::leave_window;
    request.chosen_window = &used;
    request.before_run = [started](TransferWindow*) { *started = true; };
    // [=] copies just the locals named in the body. Naming a member here would capture this as
    // well, which may be gone when the server answers.
    request.success = [=](TransferWindow*) {
        ApplyNameCompleteCallback(serial, newParent, newParentRelative, newItems, newItemsRelative);
    };
    request.failure = [serial](TransferWindow*) { ApplyNameErrorCallback(serial); };
    // A non-zero status throws before the started flag and the busy state are stored, so a refused
    // command does not mark the window busy.
    if (const int32_t status = do_command(request); status != 0) ThrowWithBacktrace(OSError(status));
    mCommandStarted = started;
    if (used != nullptr) setBusy(used, kRename);
}

void InfoWindowController::applyNameComplete(ItemAccessSpecConstPtr parent, ItemAccessSpecConstPtr parentRelative,
                                             const std::vector<ItemAccessSpecPtr>& items,
                                             const std::vector<ItemAccessSpecPtr>& itemsRelative)
{
    setIdle();
    // Read before seedWithHome, which overwrites both the check boxes and mPermissions. Taken
    // afterwards, the user's edit would be lost and the comparison below would find no change.
    const PermissionsPair edited = currentPermissions();
    const std::optional<PermissionsPair> seeded = mPermissions;
    seedWithHome(mHome, parent, parentRelative, items, itemsRelative, mSelectionCount, mTotalSize, mTotalCount,
                 mSpecialBits);
    // A permission change pressed with the same Apply follows, on the item
    // under its new name.
    if (seeded && edited != *seeded) {
        // The reseed put the listing's permissions back in the boxes, so the saved edit is shown
        // again before it is sent.
        seedPermissions(edited);
        applyPermissions(edited);
    }
}

// Nothing is reseeded, so the typed name stays in the field for another try. A permission change
// waiting behind the rename is not sent.
void InfoWindowController::applyNameError()
{
    setIdle();
}

void InfoWindowController::applyPermissions(PermissionsPair permissions)
{
    // The loop works on copies. The members change only in applyPermissionsComplete, so a failed
    // command leaves the stored items matching the server's last known state.
    std::vector<ItemAccessSpecPtr> items = mItems;
    std::vector<ItemAccessSpecPtr> itemsRelative = mItemsRelative;
    std::vector<uint16_t> special = mSpecialBits;
    CodedFFnameList names;
    size_t leftOut = 0;
    for (size_t i = 0; i < mItems.size(); ++i) {
        const std::optional<uint16_t> current = mItems[i]->GetRemoteItemSpec()->GetInfo()->GetPermissions();
        // No result means the new mode cannot be worked out, as when the item's present bits are
        // unknown and a box is still mixed.
        const std::optional<uint16_t> bits = NewPermissionBits(current, mSpecialBits[i], permissions);
        if (!bits) {
            // The copies keep their old element at this index, so the vectors stay aligned while
            // names gets shorter. With three items and the second left out, names has two entries
            // and items still has three.
            ++leftOut;
            continue;
        }
        // Keeps the set-id and sticky part of the new mode for the next edit: 04755 gives 04000.
        special[i] = uint16_t(*bits & kSpecialPermissionBits);
        items[i] = WithPermissions(mItems[i], *bits);
        // There may be fewer relative items than items, so the index is checked before use.
        if (i < itemsRelative.size()) itemsRelative[i] = WithPermissions(mItemsRelative[i], *bits);
        CodedFFname entry = EntryOf(items[i]);
        // The mode goes out combined with the kCodedPermissionsValid flag, not bare.
        entry.permissions = kCodedPermissionsValid | *bits;
        names.Append(entry);
    }
    // The message does not end the call: the items that could be worked out are still sent below.
    if (leftOut > 0) {
        LudraController::ErrorAlertSheet(
            this,
            LocalizedString("Some items were left unchanged because their permissions are not known.",
                            "Info window permissions: items of unknown permissions left out"),
            LocalizedString("Set every permission (no check box mixed) to change those items too.",
                            "Info window permissions: how to change items of unknown permissions"),
            std::nullopt, [] {});
    }
    // With every item left out there is nothing to send. Returning before setIdle leaves the busy
    // state untouched.
    if (names.Count() == 0) return;

    // Clears what an earlier command left, so that if do_command throws or reports no window,
    // closeEvent has no old id to act on.
    setIdle();
    const uint32_t serial = mSerialNumber;
    auto started = std::make_shared<bool>(false);
    TransferWindow* used = nullptr;
    CommandRequest request;
    request.command = kSetPermissions;
    request.item = mParentRelative;
    request.names = &names;
    request.flags = cmd_flag::leave_window;
    request.chosen_window = &used;
    request.before_run = [started](TransferWindow*) { *started = true; };
    request.success = [=](TransferWindow*) { ApplyPermissionsCompleteCallback(serial, items, itemsRelative, special); };
    request.failure = [serial](TransferWindow*) { ApplyPermissionsErrorCallback(serial); };
    if (const int32_t status = do_command(request); status != 0) ThrowWithBacktrace(OSError(status));
    mCommandStarted = started;
    if (used != nullptr) setBusy(used, kSetPermissions);
}

void InfoWindowController::applyPermissionsComplete(const std::vector<ItemAccessSpecPtr>& items,
                                                    const std::vector<ItemAccessSpecPtr>& itemsRelative,
                                                    const std::vector<uint16_t>& special)
{
    // The new vectors must be stored before seedWithSelf, which fills the window from the members;
    // the other way round it would show the old bits.
    mItems = items;
    mItemsRelative = itemsRelative;
    mSpecialBits = special;
    setIdle();
    seedWithSelf();
}

// The stored items were not touched, and the edited boxes stay as the user set them.
void InfoWindowController::applyPermissionsError()
{
    setIdle();
}

void InfoWindowController::getFullInfo()
{
    CodedFFnameList names;
    // Every stored item is listed, files as well as folders.
    for (const ItemAccessSpecPtr& item : mItems) names.Append(EntryOf(item));
    const uint32_t serial = mSerialNumber;
    auto started = std::make_shared<bool>(false);
    TransferWindow* used = nullptr;
    CommandRequest request;
    request.command = kGetInfo;
    request.item = mParent;
    request.names = &names;
    request.flags = cmd_flag::leave_window;
    request.chosen_window = &used;
    request.before_run = [started](TransferWindow*) { *started = true; };
    request.success = [serial](TransferWindow* tw) { GetFullInfoCompleteCallback(serial, tw); };
    request.failure = [serial](TransferWindow*) { GetFullInfoErrorCallback(serial); };
    if (const int32_t status = do_command(request); status != 0) ThrowWithBacktrace(OSError(status));
    mCommandStarted = started;
    // The controls change only once do_command has accepted the request, so a throw leaves the
    // button usable. Both the completion and the error handler enable it again.
    calculateButton->setEnabled(false);
    calculateProgressIndicator->setVisible(true);
    // An equal minimum and maximum of zero makes QProgressBar show a busy animation instead of a
    // percentage.
    calculateProgressIndicator->setRange(0, 0);
    if (used != nullptr) setBusy(used, kGetInfo);
}

void InfoWindowController::getFullInfoComplete(TransferWindow* tw)
{
    calculateButton->setEnabled(true);
    calculateProgressIndicator->setRange(0, 1);
    calculateProgressIndicator->setVisible(false);
    setIdle();
    std::optional<uint64_t> ignored;
    // Counts the selected items afresh. The size argument is discarded because the total comes
    // from the transfer window.
    CountSelection(mItems, mSelectionCount, ignored);
    // Negative counts are raised to 0 before the unsigned cast; -1 would otherwise turn into
    // 18446744073709551615.
    const uint64_t files = uint64_t(std::max<int64_t>(tw->info_file_count, 0));
    const uint64_t folders = uint64_t(std::max<int64_t>(tw->info_folder_count, 0));
    const int64_t bytes = tw->info_total_size;
    // Five files and two folders give {5, 2, 0, 7}.
    mTotalCount = {files, folders, 0, files + folders};
    mTotalSize = uint64_t(std::max<int64_t>(bytes, 0));
    // A total of zero is kept when something was counted: one selected folder with no bytes in it
    // shows a zero size. Only when neither the selection nor the answer counts anything is the
    // size treated as unknown.
    if (mSelectionCount.files == 0 && mSelectionCount.folders == 0 && folders == 0 && bytes <= 0) mTotalSize.reset();
    // This variant writes "Unknown" for a missing size, where seedSelectionCount would offer
    // Calculate again.
    seedNoCalculateSelectionCount(mSelectionCount, mTotalSize, mTotalCount);
}

// The size and counts are left alone, so the Calculate button stays available for another try.
void InfoWindowController::getFullInfoError()
{
    calculateButton->setEnabled(true);
    calculateProgressIndicator->setRange(0, 1);
    calculateProgressIndicator->setVisible(false);
    setIdle();
}
