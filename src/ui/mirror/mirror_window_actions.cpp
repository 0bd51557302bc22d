// The mirror window's actions: the folder panel, the connect sheet, the
// pop-up menus of transfer windows, the direction, the warning of the
// delete-strays check box, help, and the answers to its drop views.
#include "ui/mirror/mirror_window_controller.h"

#include "core/localized_string.h"
#include "core/text_encoding_settings.h"
#include "model/remote_item_spec.h"
#include "ui/connect/connect_window_controller.h"
#include "ui/ludra_controller.h"
#include "ui/panel_runners.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/window_lifecycle.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <boost/make_shared.hpp>

// The window may be closed while the panel is open, so the callback holds a guarded pointer.
// Cancelling changes nothing; a chosen folder also brings the Local tab to the front, through
// setupLocalTab.
void MirrorWindowController::leftChooseLocalFolder()
{
    QPointer<MirrorWindowController> self(this);
    ChooseFolderPanel(
        this, LocalizedString("Choose a folder for mirroring:", "Mirror window choose folder prompt"), std::nullopt,
        [self](Utilities::FileRef chosen) {
            if (self) self->setupLocalTab(chosen);
        },
        [] {});
}

namespace {

// Runs the connect sheet for one side; a location the user accepts goes to
// the side without its password (the keychain keeps passwords).
void ChooseRemoteLocation(MirrorWindowController* window, bool left)
{
    ConnectWindowController* sheet = ConnectWindowController::mirrorSheet(window);
    QPointer<MirrorWindowController> self(window);
    OpenSheet(window, sheet, [self, sheet, left](int result) {
        // Any result but 1 leaves the side as it was, and so does a sheet that yields no location.
        // The window is checked too, as it may be gone by the time the sheet ends.
        if (result != 1 || !self) return;
        const ItemAccessSpecConstPtr spec = sheet->itemSpecIncludingPassword(false);
        if (!spec) return;
        if (left) self->setupLeftRemoteTab(spec);
        else self->setupRightRemoteTab(spec);
    });
}

}  // namespace

void MirrorWindowController::leftChooseRemoteLocation() { ChooseRemoteLocation(this, true); }
void MirrorWindowController::rightChooseRemoteLocation() { ChooseRemoteLocation(this, false); }

void MirrorWindowController::remotePopUpChosen(QAction* item, bool left)
{
    // Only items that hold their URL as a string name a location; an item without such data, like
    // the disabled one for an empty menu, is ignored.
    if (item == nullptr || item->data().typeId() != QMetaType::QString) return;
    const RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(
        item->data().toString().toStdString(),
        Utilities::TextEncodingList(Utilities::encodingUTF8, Utilities::CurrentPreferredEncoding()), nullptr, {});
    if (!spec) return;  // text that does not parse changes nothing
    // The URL gives only the remote item, so the location starts with default session options.
    const ItemAccessSpecConstPtr location = boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
    if (left) setupLeftRemoteTab(location);
    else setupRightRemoteTab(location);
}

void MirrorWindowController::leftRemotePopUpChosen(QAction* item) { remotePopUpChosen(item, true); }
void MirrorWindowController::rightRemotePopUpChosen(QAction* item) { remotePopUpChosen(item, false); }

void MirrorWindowController::populateRemotePopUpButton(QPushButton* button, bool left)
{
    QMenu& menu = *button->menu();
    PopulateWindowListMenu(menu, 0, this, [this, left](QAction* item) { remotePopUpChosen(item, left); });
    // An empty pop-up would give no hint why nothing appears, so a disabled line stands in for the
    // list.
    if (!menu.actions().isEmpty()) return;
    auto* none = new QAction(QString::fromStdString(LocalizedString(
                                 "No open transfer windows",
                                 "Mirror remote location pop-up menu; disabled item to indicate an empty menu")),
                             &menu);
    none->setEnabled(false);
    menu.addAction(none);
}

void MirrorWindowController::leftToRight() { setMirrorLeftToRight(true); }
void MirrorWindowController::rightToLeft() { setMirrorLeftToRight(false); }

void MirrorWindowController::deleteStrayItems()
{
    // The click has already changed the box, so this asks for its new state: only switching the
    // option on brings up the warning.
    if (!mDeleteStrayItemsCheckbox->isChecked()) return;
    QPointer<QCheckBox> checkbox(mDeleteStrayItemsCheckbox);
    LudraController::ConfirmAlertSheet(
        this,
        LocalizedString("Deleting stray items at destination permanently deletes files and folders.",
                        "Mirror window: destructive mirror warning sheet"),
        LocalizedString("Please see the Ludra help for more information if you are not sure whether to use this "
                        "option.",
                        "Mirror window: destructive mirror warning sheet explanation"),
        LocalizedString("Delete", "Mirror window: destructive mirror warning sheet Delete button"),
        LocalizedString("Cancel", ""),
        LocalizedString("Messages:DeleteStrayItems", "Destructive mirror warning sheet: help book anchor"), [] {},
        [checkbox] {
            // Cancel takes the click back. setChecked does not emit clicked, so this does not lead
            // into deleteStrayItems again.
            if (checkbox) checkbox->setChecked(false);
        });
}

void MirrorWindowController::help()
{
    LudraController::sharedController().displayHelpAnchor(QStringLiteral("Windows:MirrorWindowIntro"));
}

// ---- Drop views ----

void MirrorWindowController::localItemDragDidEnterMirrorSetupView(MirrorSetupView* view)
{
    // Only the first entry of a drag records the tab. Say Remote is in front and a folder comes
    // in: false is recorded and Local is shown. The Local view now under the pointer reports an
    // entry of its own, but mInDrag is already set, so the record stays false and leaving brings
    // Remote back.
    if (!mInDrag && isLeftView(view)) {
        mLeftWasLocalBeforeDrag = leftIsLocal();
        setLeftIsLocal(true);
    }
    mInDrag = true;
}

void MirrorWindowController::remoteItemDragDidEnterMirrorSetupView(MirrorSetupView* view)
{
    // The mirror image of the local case: a remote item over the left side brings the Remote tab
    // forward, and the tab to return to is recorded once per drag. Over the right side only the
    // flag is set.
    if (!mInDrag && isLeftView(view)) {
        mLeftWasLocalBeforeDrag = leftIsLocal();
        setLeftIsLocal(false);
    }
    mInDrag = true;
}

void MirrorWindowController::dragDidExitMirrorSetupView(MirrorSetupView* view)
{
    // The flag is cleared first so that the next entry records the tab afresh. The right side has
    // no tabs, so there is nothing to restore for it.
    mInDrag = false;
    if (isLeftView(view)) setLeftIsLocal(mLeftWasLocalBeforeDrag);
}

void MirrorWindowController::mirrorSetupViewDidReceiveLocalItemDrag(MirrorSetupView*, const QUrl& url)
{
    // A drop ends the drag without a return to the earlier tab, since the side that took the
    // folder should stay in view. The view is not needed: only the left side can hold a local
    // folder.
    mInDrag = false;
    setupLocalTab(Utilities::FileRef(url.toLocalFile().toStdString(), true));
}

void MirrorWindowController::mirrorSetupViewDidReceiveRemoteItemDrag(MirrorSetupView* view,
                                                                     const Utilities::required_ptr<Shortcut>& shortcut)
{
    // As with a local drop, the recorded tab is not restored; the next drag must find the flag
    // cleared to make its own record.
    mInDrag = false;
    const ItemAccessSpecConstPtr location = shortcut->GetItemAccessSpec().get_shared();
    // A drop that Qt still delivers to the left tab's hidden view (released
    // before the drag moved on after the switch) belongs to the left side too.
    if (isLeftView(view)) setupLeftRemoteTab(location);
    else setupRightRemoteTab(location);
}
