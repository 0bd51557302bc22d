// The Ownership section's permissions: nine check boxes that can show a
// mixed state, the text that follows them in one of three styles (with the
// set-id and sticky bits, which have no boxes) and takes typed permissions
// back, and the rules that enable the Apply button.
#include "ui/info/info_window_controller.h"

#include "ui/info/info_window_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>

namespace {

// The bit of each check box, in the order the boxes are kept.
constexpr uint16_t kBits[9] = {0400, 0200, 0100, 040, 020, 010, 04, 02, 01};

void SetAnimating(QProgressBar* indicator, bool running)
{
    indicator->setRange(0, running ? 0 : 1);
    indicator->setVisible(running);
}

}  // namespace

void InfoWindowController::seedPermissions(PermissionsPair permissions)
{
    mSeedingPermissions = true;
    for (int i = 0; i < 9; ++i) {
        QCheckBox* box = mCheckboxes[i];
        if (permissions.mask & kBits[i]) {
            box->setTristate(false);
            box->setCheckState((permissions.bits & kBits[i]) ? Qt::Checked : Qt::Unchecked);
        } else {
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        }
    }
    mSeedingPermissions = false;
    // The set-id and sticky bits have no boxes: the text alone shows them.
    mSpecialPermissions = {uint16_t(permissions.bits & permissions.mask & kSpecialPermissionBits),
                           uint16_t(permissions.mask & kSpecialPermissionBits)};
    unixEquivalentTextField->setText(QString::fromStdString(PermissionsText(permissions, mPermissionsStyle)));
}

PermissionsPair InfoWindowController::currentPermissions() const
{
    PermissionsPair pair = mSpecialPermissions;
    for (int i = 0; i < 9; ++i) {
        const Qt::CheckState state = mCheckboxes[i]->checkState();
        if (state == Qt::Checked) pair.bits |= kBits[i];
        if (state != Qt::PartiallyChecked) pair.mask |= kBits[i];
    }
    return pair;
}

void InfoWindowController::updatePermissionsString()
{
    unixEquivalentTextField->setText(QString::fromStdString(PermissionsText(currentPermissions(), mPermissionsStyle)));
}

void InfoWindowController::updateForUnixPermissionsChange()
{
    const std::optional<TypedPermissions> typed = ParsePermissionsText(unixEquivalentTextField->text().toStdString());
    if (!typed) return;  // the boxes keep their states while the text is typed on
    mPermissionsStyle = typed->style;
    seedPermissions({typed->bits, kEveryPermissionBit});
    updateApplyButton();
}

bool InfoWindowController::unixPermissionsAreValid() const
{
    return ParsePermissionsText(unixEquivalentTextField->text().toStdString()).has_value();
}

void InfoWindowController::changeUnixPermissionStyle(bool backwards)
{
    if (!unixEquivalentTextField->text().isEmpty() && !unixPermissionsAreValid()) {
        QApplication::beep();
        unixEquivalentTextField->selectAll();
        unixEquivalentTextField->setFocus();
        return;
    }
    mPermissionsStyle = NextPermissionsStyle(mPermissionsStyle, backwards);
    updatePermissionsString();
    InfoWindowPreferences::UnixPermissionsStyle().Set(mPermissionsStyle);
}

bool InfoWindowController::canApplyName() const
{
    return mItems.size() == 1;
}

bool InfoWindowController::shouldApplyName() const
{
    const std::string typed = nameTextField->text().toStdString();
    return !typed.empty() && !mItems.empty() && typed != mItems.front()->GetRemoteItemSpec()->GetName();
}

bool InfoWindowController::canApplyPermissions() const
{
    return mPermissions.has_value();
}

bool InfoWindowController::shouldApplyPermissions() const
{
    return mPermissions && currentPermissions() != *mPermissions;
}

void InfoWindowController::updateApplyButton()
{
    const bool pending = (canApplyName() && shouldApplyName()) || (canApplyPermissions() && shouldApplyPermissions());
    applyButtonEnabled.setValue(pending && !mBusyTransferWindowSerial);
    setWindowModified(pending);
    applyButtonVisible.setValue(!mItems.empty() && mItems.front()->GetRemoteItemSpec()->GetParent() &&
                                (nameSectionVisible.value() || ownershipSectionVisible.value()));
    SetAnimating(applyProgressIndicator, mCurCommand == 9 || mCurCommand == 20);
}
