// The mirror window's two ends: Mirror hands the mirror to the engine, Save
// writes the settings as a mirror document.
#include "ui/mirror/mirror_window_controller.h"

#include "core/error.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "engine/documents/mirror_document.h"
#include "engine/documents/mirror_start.h"
#include "ui/guarded_connect.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QPointer>

// Both ends first call takeTypedPaths, then work from the sides, the direction and the stray
// setting the window holds. An incomplete setup makes either return without a word. mirror() picks
// the engine call by the kind of left side, and turns a non-zero status into an OSError for its
// caller. saveAs() copies the settings, opens a sheet and returns; the document is written later,
// once a file is chosen.
void MirrorWindowController::mirror()
{
    takeTypedPaths();
    int32_t status = 0;
    if (leftIsLocal()) {
        if (!mLeftFolder || !mRightAccessSpec) return;  // the button is disabled then
        // The folder stays the first argument in both directions; the flag alone tells the engine
        // which way to copy.
        status = StartLocalMirror(mLeftFolder->GetPath(), mRightAccessSpec, mirrorLeftToRight(), deleteStrays());
    } else {
        if (!mLeftAccessSpec || !mRightAccessSpec) return;
        // This call has no direction flag: the source goes first, the destination second. With
        // right to left chosen, the right location is therefore passed first.
        status = mirrorLeftToRight() ? StartServerToServerMirror(mLeftAccessSpec, mRightAccessSpec, deleteStrays())
                                     : StartServerToServerMirror(mRightAccessSpec, mLeftAccessSpec, deleteStrays());
    }
    if (status != 0) ThrowWithBacktrace(OSError(status));
}

void MirrorWindowController::saveAs()
{
    takeTypedPaths();
    MirrorDocumentSettings settings;
    if (leftIsLocal()) {
        if (!mLeftFolder) return;
        settings.leftFolder = std::filesystem::path(mLeftFolder->GetPath());
    } else {
        settings.left = mLeftAccessSpec;
    }
    settings.right = mRightAccessSpec;
    // Only one of leftFolder and left can be set here, so a missing left side means both are
    // empty. No panel has been made yet, so returning leaves nothing to release.
    if (!settings.right || (!settings.leftFolder && !settings.left)) return;
    settings.leftToRight = mirrorLeftToRight();
    settings.deleteStrays = deleteStrays();

    auto* panel = new QFileDialog(
        this, QString::fromStdString(LocalizedString("Save mirror settings as:", "Mirror window: save sheet caption")));
    panel->setObjectName(QStringLiteral("saveMirrorPanel"));
    panel->setAccessibleName(panel->windowTitle());
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setAttribute(Qt::WA_DeleteOnClose, true);
    panel->setWindowModality(Qt::WindowModal);
    panel->setNameFilter(QStringLiteral("Mirror documents (*.%1)").arg(QString::fromUtf8(kMirrorDocumentExtension)));
    panel->setDefaultSuffix(QString::fromUtf8(kMirrorDocumentExtension));
    panel->selectFile(QString::fromStdString(
        LocalizedString("Mirror document.ludraMirror", "Mirror window: default mirror document name")));
    // The accessory: whether the saved document starts its mirror when opened.
    auto* automatically = new QCheckBox(
        QString::fromStdString(LocalizedString("Start the mirror when opened", "Mirror window: save panel check box")),
        panel);
    automatically->setObjectName(QStringLiteral("mirrorAutomaticallyWhenOpened"));
    automatically->setAccessibleName(automatically->text());
    automatically->setChecked(false);
    // Only Qt's own dialog has this grid, hence DontUseNativeDialog above. Rows count from 0, so
    // rowCount() is the first free row, and the box spans the full width below the others.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(automatically, grid->rowCount(), 0, 1, grid->columnCount());
    QPointer<QCheckBox> box(automatically);
    // Cancelling never emits fileSelected, so nothing is written then. The lambda holds its own
    // copy of the settings, and is mutable because it sets startAtOnce in it.
    GuardedConnect(panel, &QFileDialog::fileSelected, this, [settings, box](const QString& path) mutable {
        settings.startAtOnce = box && box->isChecked();
        WriteMirrorDocument(std::filesystem::path(path.toStdString()), settings);
    });
    panel->open();
}
