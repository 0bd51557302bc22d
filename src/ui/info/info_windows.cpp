/*
 * Turns the selected rows of a transfer window into item specs, then either reuses the Info window
 * that already shows those items or makes a new one. Reuse, lookup by serial number and refresh
 * share one walk over Qt's top-level widgets, so no list of windows is kept here.
 * InstallInfoWindows connects this code to its two callers: the opener that transfer windows use,
 * and the file-type settings, which recompute kinds and seed the open Info windows again.
 */
#include "ui/info/info_windows.h"

#include "engine/window/transfer_window.h"
#include "model/listing_entry_conversions.h"
#include "model/transfer_window_access.h"
#include "types/type_windows.h"
#include "ui/info/info_window_controller.h"
#include "ui/transfer/info_window_opener.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"

#include <QApplication>

#include <boost/make_shared.hpp>

namespace {

// The windows of the application in their order, Info windows only.
std::vector<InfoWindowController*> InfoWindowsInOrder()
{
    std::vector<InfoWindowController*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* controller = qobject_cast<InfoWindowController*>(widget);
        // A widget has to pass both tests: the cast picks the class, and the registry leaves out a
        // controller that is not registered at the moment.
        if (controller != nullptr && InfoWindowController::controllers().count(controller) != 0)
            windows.push_back(controller);
    }
    return windows;
}

// The item of the entry with the facts of its listing.
ItemAccessSpecPtr ItemWithFacts(TransferWindow* tw, const CodedFFname& entry, bool absolute)
{
    const ItemAccessSpecPtr plain =
        Deprecated::ItemAccessSpecForTransferWindowItem(tw, entry.name, entry.code == FOLDER_FF_CODE, absolute);
    // The remote spec is copied first, so that applying the listing's facts changes this copy and
    // not the object that plain holds.
    auto spec = boost::make_shared<RemoteItemSpec>(*plain->GetRemoteItemSpec());
    ApplyCodedFFnameToSpec(*spec, entry);
    return boost::make_shared<ItemAccessSpec>(spec, plain->GetSessionOptions());
}

bool SameItems(const std::vector<ItemAccessSpecPtr>& a, const std::vector<ItemAccessSpecPtr>& b)
{
    // Compares values, not pointers, because ItemWithFacts makes new objects on each call. Order
    // counts: the items a, b do not match b, a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(*a[i] == *b[i])) return false;
    return true;
}

class InfoTypeSettingsWindows final : public TypeSettingsWindows {
public:
    void RecomputeKindsInAllWindows() override
    {
        for (TransferWindowController* window : TransferWindowsInOrder()) window->RecomputeKinds();
    }
    void RefreshInfoWindows() override { RefreshInfoWindowControllers(); }
};

}  // namespace

void ShowInfoWindow(TransferWindow* tw, const std::set<int>& rows)
{
    if (tw == nullptr || !tw->file_list) return;
    std::vector<ItemAccessSpecPtr> items;
    std::vector<ItemAccessSpecPtr> itemsRelative;
    std::vector<uint16_t> special;
    CodedFFname entry;
    // The set gives the rows in ascending order without duplicates. The three vectors grow
    // together, so one index means the same item in each of them.
    for (const int row : rows) {
        if (!tw->file_list->Get(row, entry)) continue;
        items.push_back(ItemWithFacts(tw, entry, true));
        itemsRelative.push_back(ItemWithFacts(tw, entry, false));
        // Keeps only the set-id and sticky bits: 04755 gives 04000. An entry without valid
        // permissions adds 0 rather than nothing, which keeps the indexes aligned.
        special.push_back(entry.HasValidPermissions() ? uint16_t(entry.permissions & 07000) : 0);
    }
    // Reached with no items when the selection is empty or every row was passed over; no window
    // opens then.
    if (items.empty()) return;
    InfoItemCount count;
    std::optional<uint64_t> size;
    CountSelection(items, count, size);
    const ItemAccessSpecConstPtr home =
        Deprecated::ItemAccessSpecForTransferWindowPath(tw, tw->home_dir, includePassword_Yes, true, true);
    const ItemAccessSpecConstPtr parent =
        Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_Yes, true);
    const ItemAccessSpecConstPtr parentRelative =
        Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_Yes, false);

    for (InfoWindowController* window : InfoWindowsInOrder()) {
        // Both sides use the absolute forms. The parent is compared as well as the items, so a
        // window seeded from another location is not reused.
        if (*window->parentSpec() == *parent && SameItems(window->items(), items)) {
            // An equal window is still seeded again, so that it gets the count, size and special
            // bits just worked out.
            window->seedWithHome(home, parent, parentRelative, items, itemsRelative, count, size, count, special);
            // Clears only the minimized flag; a maximized window stays maximized when it comes
            // back.
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->activateWindow();
            return;
        }
    }
    // The pointer is not stored here; later calls find the window again through
    // InfoWindowsInOrder.
    auto* window = new InfoWindowController;
    window->seedWithHome(home, parent, parentRelative, items, itemsRelative, count, size, count, special);
    window->show();
    window->raise();
    window->activateWindow();
}

InfoWindowController* InfoWindowControllerWithSerialNumber(uint32_t serialNumber)
{
    for (InfoWindowController* window : InfoWindowsInOrder())
        if (window->serialNumber() == serialNumber) return window;
    return nullptr;
}

void RefreshInfoWindowControllers()
{
    // The loop runs over a vector made beforehand, so a change in Qt's widget list while a window
    // seeds itself does not disturb the iteration.
    for (InfoWindowController* window : InfoWindowsInOrder()) window->seedWithSelf();
}

void InstallInfoWindows()
{
    InstallTypeSettingsWindows(std::make_shared<InfoTypeSettingsWindows>());
    InstallInfoWindowOpener(ShowInfoWindow);
}
