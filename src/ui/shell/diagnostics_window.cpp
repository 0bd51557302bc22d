/*
 * Shows one collection of diagnostics from start to end and lets the user stop it, find its
 * archive or save a copy. The constructor builds the controls, registers an observer and starts
 * the collection; from then on each change calls Update(), which sets the controls from the
 * collection's state. A pointer to the current window lets a second request bring it forward
 * instead of starting another collection. Closing the window detaches it but does not stop the
 * collection, whose thread holds a reference of its own.
 */
#include "ui/shell/diagnostics_window.h"

#include "core/exception_logging.h"
#include "platform/bundle.h"
#include "system/application_lookup.h"
#include "ui/guarded_connect.h"
#include "ui/named_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>

namespace {

// Set by the constructor and cleared on close or destruction, whichever comes first. It does not
// own the window.
DiagnosticsWindowController* gCurrent = nullptr;

}  // namespace

DiagnosticsWindowController* DiagnosticsWindowController::Current() { return gCurrent; }

DiagnosticsWindowController::DiagnosticsWindowController(std::shared_ptr<Diagnostics> diagnostics)
    : QWidget(nullptr, Qt::Window), mDiagnostics(std::move(diagnostics))
{
    setObjectName("diagnosticsWindow");
    setAccessibleName(tr("Ludra Diagnostics"));
    setWindowTitle(tr("Ludra Diagnostics"));
    // The window deletes itself on close, so callers create it with new and keep no owning
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* explanation = Named(new QLabel(tr("Ludra collects its trace reports, its log files and its recent log "
                                            "entries into one archive that you can send to support.")),
                              "explanationTextField", tr("What is collected"));
    explanation->setWordWrap(true);
    mStatus = Named(new QLabel, "statusTextField", tr("Status"));
    mStatus->setWordWrap(true);
    mProgress = Named(new QProgressBar, "progressIndicator", tr("Progress"));
    // An empty range makes Qt show a busy indicator, as the collection reports no measure of its
    // progress.
    mProgress->setRange(0, 0);
    mProgress->setTextVisible(false);
    mStop = Named(new QPushButton(tr("Stop")), "stopButton", tr("Stop"));
    mShare = Named(new QPushButton(tr("Show in Folder")), "shareButton", tr("Show in Folder"));
    mSave = Named(new QPushButton(tr("Save…")), "saveButton", tr("Save…"));
    GuardedConnect(mStop, &QPushButton::clicked, this, [this] { stopCollectingDiagnostics(); });
    GuardedConnect(mShare, &QPushButton::clicked, this, [this] { shareDiagnostics(); });
    GuardedConnect(mSave, &QPushButton::clicked, this, [this] { saveDiagnostics(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mStop);
    buttons->addStretch();
    buttons->addWidget(mShare);
    buttons->addWidget(mSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(mStatus);
    layout->addWidget(mProgress);
    layout->addLayout(buttons);
    resize(480, sizeHint().height());

    // The observer holds no reference to the window beyond its life.
    QPointer<DiagnosticsWindowController> window(this);
    // Set before collect(), which calls the observer at once, and after the controls are made,
    // since Update() uses them.
    mDiagnostics->setObserver([window] {
        if (window) window->Update();
    });
    gCurrent = this;
    mDiagnostics->collect();
    // Needed when the collection passed in has already run or been stopped: collect() then returns
    // without calling the observer.
    Update();
}

DiagnosticsWindowController::~DiagnosticsWindowController()
{
    // Compared first because deletion may come after the close, when a newer window can already be
    // the current one.
    if (gCurrent == this) gCurrent = nullptr;
    mDiagnostics->setObserver({});
}

void DiagnosticsWindowController::showEvent(QShowEvent* event)
{
    // A build under another identifier keeps its window until the
    // collection is dealt with.
    if (platform::Bundle::Main().infoString("CFBundleIdentifier").value_or("") != "com.ludralabs.Ludra")
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    QWidget::showEvent(event);
}

void DiagnosticsWindowController::closeEvent(QCloseEvent* event)
{
    // Cleared here and not just in the destructor: with delete-on-close the object lives on for a
    // while, and ShowDiagnosticsWindow() must not bring a closed window back.
    if (gCurrent == this) gCurrent = nullptr;
    mDiagnostics->setObserver({});
    QWidget::closeEvent(event);
}

void DiagnosticsWindowController::Update()
{
    // The English status text serves as the translation key, so a changed status constant needs
    // its translations changed too.
    mStatus->setText(tr(mDiagnostics->status().c_str()));
    const bool collecting = mDiagnostics->collecting();
    const bool hasArchive = mDiagnostics->archive().has_value();
    mProgress->setVisible(collecting);
    // Goes grey as soon as a stop is asked for, although collecting stays true until the worker
    // has wound down.
    mStop->setEnabled(collecting && !mDiagnostics->shouldStop());
    mShare->setEnabled(hasArchive);
    mSave->setEnabled(hasArchive);
    // A duration of 0 keeps the alert up until the window is activated; Qt shows none for a window
    // that is already active. The visibility test skips the constructor's call.
    if (!collecting && isVisible()) QApplication::alert(this, 0);
}

void DiagnosticsWindowController::stopCollectingDiagnostics()
{
    mDiagnostics->stopCollecting();
    // The stop request itself does not call the observer, so the button is refreshed by hand.
    Update();
}

void DiagnosticsWindowController::shareDiagnostics()
{
    const std::optional<std::filesystem::path> archive = mDiagnostics->archive();
    // The button is disabled without an archive, but the method is public and can be called
    // directly.
    if (!archive) return;
    // The desktop has no sharing picker: the file manager shows the folder
    // that holds the archive, started through the desktop's own opener,
    // free of the signal mask this program runs with.
    try {
        // Full encoding matters because the dated folder's name has spaces: "Ludra Diagnostics"
        // becomes "Ludra%20Diagnostics" in the URL.
        Utilities::OpenURL(QUrl::fromLocalFile(QString::fromStdString(archive->parent_path().string()))
                               .toString(QUrl::FullyEncoded)
                               .toStdString());
    } catch (...) {
        LogCurrentException();
    }
}

void DiagnosticsWindowController::saveDiagnostics()
{
    const std::optional<std::filesystem::path> archive = mDiagnostics->archive();
    if (!archive) return;
    auto* panel = new QFileDialog(this, tr("Save Diagnostics"));
    panel->setObjectName("saveDiagnosticsPanel");
    panel->setAccessibleName(tr("Save Diagnostics"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->selectFile(QString::fromStdString(archive->filename().string()));
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The panel opens without blocking, so the handler runs after this method has returned and
    // needs its own copy of the path.
    const std::filesystem::path source = *archive;
    GuardedConnect(panel, &QFileDialog::fileSelected, this, [source](const QString& chosen) {
        // A failed copy is not reported: the archive stays where it is.
        std::error_code ignored;
        // The dialog asks before an existing file is chosen, so overwriting here follows the
        // user's answer. Cancelling emits no fileSelected, and nothing is copied.
        std::filesystem::copy_file(source, chosen.toStdString(), std::filesystem::copy_options::overwrite_existing,
                                   ignored);
    });
    panel->open();
}

void ShowDiagnosticsWindow()
{
    // After a close the pointer is null, so the next request makes a new window with a new
    // collection.
    if (DiagnosticsWindowController* open = DiagnosticsWindowController::Current()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new DiagnosticsWindowController;
    window->show();
}
