// The Get Info window's life cycle and seeding: serial numbers, the open
// controllers, filling the sections from one item, the server's root or
// several items, the size text, and closing.
#include "ui/info/info_window_controller.h"

#include "core/localized_string.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "model/listing_entry_conversions.h"
#include "prefs/text_encoding_preferences.h"
#include "system/date_text.h"
#include "system/number_text.h"
#include "ui/collapsing_view.h"
#include "ui/icon.h"
#include "ui/info/info_window_preferences.h"
#include "ui/info/item_changes.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>


namespace {

// Tracks the open controllers and fills a window's fields from the specs it is handed.
// seedWithHome stores its arguments in the members, then seeds for one item or for several. Where
// permissions are shown, the seeded pair is also kept in mPermissions, the baseline that later
// edits are compared with. Sections come and go through observable flags, so the Apply button and
// the layouts are updated after the seeding. Closing cancels a command only if the transfer window
// is still working on it.
uint32_t gNextSerialNumber = 0;

std::string Formatted(const std::string& format, const std::string& argument)
{
    // Only the format string is parsed for directives, so a percent sign in an item's name is
    // inserted as it stands.
    return (LenientFormat(format) % argument).str();
}

void SetText(QLineEdit* field, const std::string& text)
{
    field->setText(QString::fromStdString(text));
    // setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
    // shows its beginning.
    field->setCursorPosition(0);
}

const QIcon& MultipleItemsIcon()
{
    // Loaded on the first call and then kept, so no icon is made during static initialization,
    // before the application object exists.
    static const QIcon icon = QIconFromIcon(Utilities::LoadBundleIcon(
        Utilities::MakeFourCharCode("LdRa"), Utilities::MakeFourCharCode("MLTS"), "multiselection"));
    return icon;
}

}  // namespace

InfoWindowController::InfoWindowController(QWidget* parent) : QWidget(parent)
{
    // The first window gets 0, so 0 is a real serial number and cannot stand for "no window".
    mSerialNumber = gNextSerialNumber++;
    generalSectionVisible.setValue(InfoWindowPreferences::GeneralPaneOpen().Get());
    nameSectionVisible.setValue(InfoWindowPreferences::NamePaneOpen().Get());
    ownershipSectionVisible.setValue(InfoWindowPreferences::OwnershipPaneOpen().Get());
    transferOptionsSectionVisible.setValue(InfoWindowPreferences::TransferPaneOpen().Get());
    mPermissionsStyle = InfoWindowPreferences::UnixPermissionsStyle().Get();
    buildWindow();
    wireControls();
}

InfoWindowController::~InfoWindowController()
{
    // Covers a window destroyed without being closed, for example by its parent. After a normal
    // close the entry is already gone and erase does nothing.
    controllers().erase(this);
}

std::set<InfoWindowController*>& InfoWindowController::controllers()
{
    // The set does not own its controllers; entries are removed on closing and on destruction.
    static std::set<InfoWindowController*> open;
    return open;
}

void InfoWindowController::showEvent(QShowEvent* event)
{
    // A window can be shown more than once, for example when restored after being minimized; the
    // set still holds it once.
    controllers().insert(this);
    QWidget::showEvent(event);
}

void InfoWindowController::closeEvent(QCloseEvent* event)
{
    // Only this window's own command is stopped, and only once the engine
    // has started it: the transfer window may be running something else.
    // The engine keeps a started command in last_cmd while the window works.
    if (mBusyTransferWindowSerial && mCommandStarted && *mCommandStarted) {
        // The id may belong to a transfer window that has gone since the command started, hence
        // the null test below.
        TransferWindow* tw = TransferWindowFromID(*mBusyTransferWindowSerial);
        const bool working = tw != nullptr && tw->ludra_state != WindowState::IDLE &&
                             tw->ludra_state != WindowState::IDLE_DISC;
        // If the transfer window has moved on from this rename to another kind of command,
        // last_cmd differs and that command runs on.
        if (working && int(tw->last_cmd) == mCurCommand) cancel_command(tw);
    }
    controllers().erase(this);
    QWidget::closeEvent(event);
}

void InfoWindowController::seedWithHome(ItemAccessSpecConstPtr home, ItemAccessSpecConstPtr parent,
                                        ItemAccessSpecConstPtr parentRelative,
                                        const std::vector<ItemAccessSpecPtr>& items,
                                        const std::vector<ItemAccessSpecPtr>& itemsRelative,
                                        const InfoItemCount& selectionCount, std::optional<uint64_t> totalSize,
                                        const InfoItemCount& totalCount, const std::vector<uint16_t>& special)
{
    // The address as people read it: the password is never shown, so no
    // colon stands for it either.
    const RemoteItemSpec& where = *parentRelative->GetRemoteItemSpec();
    // Must come before the moves below, which leave parentRelative null.
    SetText(locationTextField,
            RemoteItemSpec::MakeURLString(Utilities::TextEncoding(PreferredEncoding.Get()), *where.GetProtocol(),
                                          where.GetHost(), where.GetPort(), where.GetUser(), std::string(),
                                          where.GetPath(), where.GetSecurityOptions(), false, false, false));
    mHome = std::move(home);
    mParent = std::move(parent);
    mParentRelative = std::move(parentRelative);
    mItems = items;
    mItemsRelative = itemsRelative;
    mSpecialBits = special;
    // Gives every item an entry, since later code indexes this vector by item. An empty argument
    // with three items becomes {0, 0, 0}.
    mSpecialBits.resize(mItems.size(), 0);
    // Drops ordinary permission bits a caller may have passed along: 01777 becomes 01000.
    for (uint16_t& bits : mSpecialBits) bits &= kSpecialPermissionBits;
    mTotalSize = totalSize;
    mTotalCount = totalCount;
    mSelectionCount = selectionCount;
    // An empty selection also takes the second branch; seedOneItem relies on front().
    if (mItems.size() == 1) {
        seedOneItem();
    } else {
        seedSeveralItems();
    }
    updateApplyButton();
    updateLayouts();
}

void InfoWindowController::seedWithSelf()
{
    // The members are passed to a method that assigns them. Those taken by reference are merely
    // assigned to themselves, and the moves there empty by-value copies, not the members.
    seedWithHome(mHome, mParent, mParentRelative, mItems, mItemsRelative, mSelectionCount, mTotalSize, mTotalCount,
                 mSpecialBits);
}

void InfoWindowController::seedOneItem()
{
    mItem = mItems.front()->GetRemoteItemSpec();
    // An item without a parent is the server's root, which is shown under its host name and cannot
    // be renamed here.
    const bool root = !mItem->GetParent();
    const std::string name = root ? mItem->GetHost() : mItem->GetName();
    // Qt replaces "[*]" with a modified mark, or with nothing while the window is unmodified.
    setWindowTitle(QString::fromStdString(
        Formatted(LocalizedString("%1% Info", "Info Window: window title for single-item info"), name)) + "[*]");
    SetText(nameStaticTextField, name);
    const RemoteItemInfo& info = *mItem->GetInfo();

    if (root && info.IsFolder() == true) {
        SetText(kindTextField, LocalizedString("Server", "Info window: General/Kind"));
    } else {
        SetText(kindTextField, RemoteItemInfoKindText(info));
    }
    const QIcon icon = root ? QIconFromIcon(mItem->GetProtocol()->Icon()) : QIconFromIcon(RemoteItemInfoIcon(info));
    iconImageView->setPixmap(icon.pixmap(32, 32));
    setDocumentIcon(icon);

    // A total from the caller wins over the listing's size. If both are missing, mTotalSize stays
    // empty and the Calculate part appears.
    if (!mTotalSize) mTotalSize = info.GetSize();
    seedSelectionCount(mSelectionCount, mTotalSize, mTotalCount);

    if (const std::optional<uint64_t> modified = info.GetModificationTime()) {
        // The constant shifts the count between the 1904 and 1970 epochs; the signed cast keeps a
        // sum below zero from wrapping round.
        SetText(modifiedTextField, formatDateForDisplayString(int64_t(*modified) + kSecondsFrom1904To1970, true));
        dateModifiedSubsectionVisible.setValue(true);
    } else {
        dateModifiedSubsectionVisible.setValue(false);
    }

    // Stays empty for the root and for an item of unknown permissions, so applyNameComplete has no
    // baseline and sends no permission change.
    mPermissions.reset();
    if (!root) {
        nameSectionPresent.setValue(true);
        nameTextField->setText(QString::fromStdString(mItem->GetName()));
        if (const std::optional<uint16_t> bits = info.GetPermissions()) {
            // Joins the listing's bits with the separately kept special ones and marks every bit
            // as known: 0644 with 04000 is shown as 04644.
            const PermissionsPair shown{uint16_t((*bits & kAllPermissionBits) | mSpecialBits.front()),
                                        kEveryPermissionBit};
            seedPermissions(shown);
            mPermissions = shown;
            ownershipSectionPresent.setValue(true);
        } else {
            ownershipSectionPresent.setValue(false);
        }
    } else {
        nameSectionPresent.setValue(false);
        ownershipSectionPresent.setValue(false);
    }
    // Filled even when the section is absent, so no owner from an earlier seeding remains.
    SetText(ownerTextField, info.GetOwner().value_or(
                                LocalizedString("unknown", "Info window: unknown owner string")));
    SetText(groupTextField, info.GetGroup().value_or(
                                LocalizedString("unknown", "Info window: unknown group string")));

    if (info.IsFile() == true) {
        seedTransferOptions();
    } else {
        transferOptionsSectionPresent.setValue(false);
    }
}

void InfoWindowController::seedSeveralItems()
{
    // There is no single item to describe, so one left from an earlier seeding must not linger.
    mItem.reset();
    const std::string name = LocalizedCountFormat(
        UnlocalizedString("%1% items", "Info window: General/Name, number of items; %1% = item count"), mItems.size());
    setWindowTitle(QString::fromStdString(name) + "[*]");
    SetText(nameStaticTextField, name);
    SetText(kindTextField, mSelectionCount.total == 0
                               ? std::string()
                               : FilesFoldersEtc(mSelectionCount.files, mSelectionCount.folders,
                                                 mSelectionCount.aliases, mSelectionCount.total));
    iconImageView->setPixmap(MultipleItemsIcon().pixmap(32, 32));
    setDocumentIcon(MultipleItemsIcon());
    seedSelectionCount(mSelectionCount, mTotalSize, mTotalCount);
    dateModifiedSubsectionVisible.setValue(false);
    nameSectionPresent.setValue(false);
    transferOptionsSectionPresent.setValue(false);

    // seedWithHome has made both vectors equally long, so entry i of each belongs to the same
    // item.
    const CombinedOwnership combined = CombineOwnership(mItems, mSpecialBits);
    seedPermissions(combined.permissions);
    mPermissions = combined.permissions;
    SetText(ownerTextField, OwnerText(combined.owner, combined.sameOwner, false));
    SetText(groupTextField, OwnerText(combined.group, combined.sameGroup, true));
    // Shown even if some permissions are unknown, unlike for a single item; applyPermissions
    // leaves out the items it cannot work out.
    ownershipSectionPresent.setValue(true);
}

void InfoWindowController::showSizeText(const InfoItemCount& selection, uint64_t size, const InfoItemCount& total)
{
    // The longer text appears only when the count went beyond the selection. One selected folder
    // against totals of 5 files and 2 folders reads "… across …"; one folder against a total of
    // that one folder shows just the size.
    if (total.folders > 0 && (selection.files != total.files || selection.folders != total.folders)) {
        boost::format text =
            LenientFormat(LocalizedString("%1% across %2%", "Info Window: size field for x bytes across y folders"));
        SetText(sizeTextField,
                (text % friendlyByteCount(size) % FilesFoldersEtc(total.files, total.folders, total.aliases,
                                                                   total.total))
                    .str());
    } else {
        SetText(sizeTextField, friendlyByteCount(size));
    }
}

void InfoWindowController::seedSelectionCount(const InfoItemCount& selection, std::optional<uint64_t> size,
                                              const InfoItemCount& total)
{
    // The size field keeps its old text here, and the Calculate part is shown instead.
    if (!size) {
        calculateSizeSubsectionVisible.setValue(true);
        return;
    }
    showSizeText(selection, *size, total);
    calculateSizeSubsectionVisible.setValue(false);
}

void InfoWindowController::seedNoCalculateSelectionCount(const InfoItemCount& selection, std::optional<uint64_t> size,
                                                         const InfoItemCount& total)
{
    if (size) {
        showSizeText(selection, *size, total);
    } else {
        SetText(sizeTextField, LocalizedString("Unknown", "Info window: unknown size text"));
    }
    calculateSizeSubsectionVisible.setValue(false);
    // This path does not pass through seedWithHome, so the section's height must be updated here.
    mGeneral.view->updateConstraint();
}

void InfoWindowController::setDocumentIcon(const QIcon& icon)
{
    mHeaderIcon->setPixmap(icon.pixmap(16, 16));
}

void InfoWindowController::updateLayouts()
{
    // The views are created while the window is built, so this must not run before buildWindow.
    for (CollapsingView* view : {mGeneral.view, mName.view, mOwnership.view, mTransfer.view, editWithSubsectionView})
        view->updateConstraint();
}
