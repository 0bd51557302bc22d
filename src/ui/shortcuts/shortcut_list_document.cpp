/*
 * Ties a shortcut list model to its file and its window, and decides when the list is written and
 * when the window may close. Changes reported by the window raise a count and, for a file that can
 * be saved in place, start the autosave timer; saving of any kind ends in saveToURL, which clears
 * the count on success. Closing is decided in the event filter, which lets the close through,
 * saves first or asks. Since the sheets answer later, mCloseAfterSaving, mCloseAnswered and
 * mCloseOutcome carry a pending close from one callback to the next.
 */
#include "ui/shortcuts/shortcut_list_document.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/user_action.h"
#include "platform/system_log.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "ui/alert_box.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/panel_runners.h"
#include "ui/shortcuts/shortcut_list_document_menu.h"
#include "ui/shortcuts/shortcut_list_documents.h"
#include "ui/shortcuts/shortcut_list_menu_bar.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

namespace fs = std::filesystem;

namespace {

constexpr const char* kListExtension = ".ludraShortcuts";

// Replaces the first %1% alone; a text without the mark comes back unchanged.
std::string Filled(std::string text, const std::string& value)
{
    if (const size_t at = text.find("%1%"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// Only inside a catch block: the failure as an error sheet on the window.
void ShowCurrentFailure(QWidget* window)
{
    LogCurrentException();
    const ErrorDescription description = DescribeCurrentException();
    LudraController::ErrorAlertSheet(window, description.message, description.explanation, description.help,
                                     nullptr);
}

// False also when there is no saved data. A list read from another format thus counts as foreign,
// and saveToURL sets the mark once it has been written.
bool IsOwnForm(const ShortcutCollectionSavedDataPtr& savedData)
{
    return savedData && savedData->GetFormat() == ShortcutCollectionSavedData::format_LudraShortcutListXMLFile;
}

}  // namespace

ShortcutListDocument::ShortcutListDocument() : mModel(std::make_shared<ShortcutListModel>())
{
    // Single shot: it fires once after the last start, and the next change has to start it again.
    mAutosaveTimer = new QTimer(this);
    mAutosaveTimer->setSingleShot(true);
    mAutosaveTimer->setInterval(kAutosaveDelayMilliseconds);
    GuardedConnect(mAutosaveTimer, &QTimer::timeout, this, [this] { autosave(); });
    AddOpenShortcutListDocument(this);
}

ShortcutListDocument::~ShortcutListDocument()
{
    // Leaves the list of open documents before anything is torn down. The filter comes off before
    // the window is deleted, so that the window's last events do not reach a document that is half
    // destroyed.
    RemoveOpenShortcutListDocument(this);
    if (mWindow) {
        mWindow->removeEventFilter(this);
        delete mWindow.data();
    }
}

void ShortcutListDocument::readFromURL(const fs::path& file)
{
    // The file and its form are recorded after the read returns, so an exception from it leaves
    // the former file in place. The form is taken from the data just read.
    mModel->readFrom(file.string());
    mFile = file;
    mOwnForm = IsOwnForm(mModel->savedData());
    mUntitledName.clear();
}

void ShortcutListDocument::makeWindowControllers()
{
    if (mWindow) return;
    auto* window = new ShortcutListWindowController;
    window->setObjectName("shortcutListDocumentWindow");
    window->setModel(mModel);
    // A new window shows its list by name, ascending.
    window->setSortOrder({ShortcutCollectionPreferences::sortKey_Name, false});
    // The window keeps this callback, so it holds a guarded pointer and does nothing once the
    // document is gone. It is installed after the model and the sort order, so that setting those
    // does not count as an edit.
    QPointer<ShortcutListDocument> self(this);
    window->setDocumentChanged([self] {
        if (self) self->updateChangeCount();
    });
    mWindow = window;
    AddShortcutListDocumentMenuItems(*this, *BuildShortcutListMenuBar(*window));
    window->installEventFilter(this);
    updateTitle();
}

void ShortcutListDocument::showWindows()
{
    if (!mWindow) return;
    mWindow->show();
    mWindow->raise();
    mWindow->activateWindow();
}

QString ShortcutListDocument::displayName() const
{
    if (mFile) return QString::fromStdString(mFile->filename().string());
    return mUntitledName;
}

void ShortcutListDocument::setUntitledName(const QString& name)
{
    mUntitledName = name;
    updateTitle();
}

void ShortcutListDocument::updateTitle()
{
    if (!mWindow) return;
    // Qt shows "[*]" as an asterisk while the window is marked as modified and as nothing
    // otherwise; the mark below needs the placeholder in the title.
    mWindow->setWindowTitle(displayName() + "[*]");
    mWindow->setAccessibleName(displayName());
    mWindow->setWindowModified(isDocumentEdited());
}

void ShortcutListDocument::updateChangeCount()
{
    // Asked before the count goes up, so that editedChanged is sent on the step from unedited to
    // edited and not again for the changes after it.
    const bool wasEdited = isDocumentEdited();
    ++mChangeCount;
    if (mWindow) mWindow->setWindowModified(true);
    // Starting a running timer begins its delay anew, so a burst of changes is written once, after
    // it has paused for the whole delay.
    if (savesInPlace()) mAutosaveTimer->start();
    if (!wasEdited) emit editedChanged();
}

void ShortcutListDocument::autosave()
{
    if (isDocumentEdited() && savesInPlace()) saveToURL(*mFile);
}

bool ShortcutListDocument::saveToURL(const fs::path& file)
{
    // This save covers what a pending autosave would have written. After a failure the timer stays
    // stopped until the next change starts it.
    mAutosaveTimer->stop();
    // Must stay in scope for the whole save: its text becomes the alert's message, such as: The
    // shortcut list "Work.ludraShortcuts" could not be saved.
    const ScopedUserAction action(Filled(LocalizedString("The shortcut list \"%1%\" could not be saved",
                                                         "Shortcut list document: failed save; %1% the file's name"),
                                         file.filename().string()));
    try {
        // Failures come in two ways, as a returned error code here and as an exception below. Both
        // return false before the file, the form or the change count is touched.
        if (const std::error_code error = mModel->saveTo(file.string())) {
            platform::SystemLog(platform::kLogSubsystem, "shortcuts", platform::LogLevel::Error,
                                "Saving the shortcut list " + file.string() + " failed: " + error.message());
            LudraController::ErrorAlertSheet(mWindow.data(), CurrentUserActionDescription() + ".", error.message(),
                                             std::nullopt, nullptr);
            return false;
        }
    } catch (...) {
        // The document stays edited: nothing the user did is lost.
        ShowCurrentFailure(mWindow.data());
        return false;
    }
    // From here on the document belongs to this file, so an imported list saved under a new name
    // is afterwards saved there and no longer asks.
    mFile = file;
    mOwnForm = true;
    mUntitledName.clear();
    mChangeCount = 0;
    updateTitle();
    emit editedChanged();
    return true;
}

void ShortcutListDocument::saveDocument()
{
    // Using mFile unchecked relies on savesInPlace being true only when there is a file.
    if (savesInPlace()) {
        saveToURL(*mFile);
        return;
    }
    saveDocumentAs();
}

QString ShortcutListDocument::proposedFileName() const
{
    if (mFile && mOwnForm) return QString::fromStdString(mFile->filename().string());
    if (mFile) {
        // A name beside the file it came from that no item has, so that
        // accepting the proposal never writes over that file.
        const std::string stem = mFile->stem().string();
        std::string name = stem + kListExtension;
        std::error_code error;
        // A list read from Work.xml is proposed as "Work.ludraShortcuts"; if that exists, "Work
        // 2.ludraShortcuts" is tried, then 3 and so on.
        for (int number = 2; fs::exists(mFile->parent_path() / name, error) || error; ++number)
            name = stem + " " + std::to_string(number) + kListExtension;
        return QString::fromStdString(name);
    }
    std::string name = mUntitledName.toStdString();
    // The engine's titles may hold a path.
    for (char& c : name)
        if (c == '/') c = '-';
    return QString::fromStdString(name + kListExtension);
}

void ShortcutListDocument::saveDocumentAs()
{
    QFileDialog* panel = SaveFileSheet(mWindow.data(), "saveShortcutListPanel", tr("Save the shortcut list"),
                                       {tr("Shortcut lists (*.ludraShortcuts)"), tr("All files (*)")},
                                       QString(kListExtension).mid(1));
    panel->setWindowTitle(tr("Save"));
    // The folder proposedFileName searched for taken names; in another folder its number would
    // mean nothing.
    if (mFile) panel->setDirectory(QString::fromStdString(mFile->parent_path().string()));
    panel->selectFile(proposedFileName());
    GuardedConnect(panel, &QDialog::finished, this, [this, panel](int result) {
        // Read while the panel still exists and passed on by value. Cancelling gives an empty
        // string, which counts as not saved.
        const QString chosen = result == QDialog::Accepted ? panel->selectedFiles().value(0) : QString();
        // After the panel has gone, so that an error sheet can take its place.
        QTimer::singleShot(0, this, Guarded([this, chosen] {
            // Taken and cleared in one step, whatever the outcome, so that a cancelled panel does
            // not make a later, ordinary Save As close the window.
            const bool closeAfterSaving = std::exchange(mCloseAfterSaving, false);
            const bool saved = !chosen.isEmpty() && saveToURL(chosen.toStdString());
            if (!closeAfterSaving) return;
            if (saved && mWindow) {
                // Makes the event filter let this close through without asking again; close() runs
                // the filter before it returns.
                mCloseAnswered = true;
                mWindow->close();
            } else {
                finishClose(false);
            }
        }));
    });
    panel->open();
}

void ShortcutListDocument::revertDocumentToSaved()
{
    if (!canRevert()) return;
    QPointer<ShortcutListDocument> self(this);
    LudraController::ConfirmAlertSheet(
        mWindow.data(),
        Filled(LocalizedString("Do you want to revert to the saved version of the document \"%1%\"?",
                               "Shortcut list document: revert question; %1% the document's name"),
               displayName().toStdString()),
        LocalizedString("Your current changes will be lost.", "Shortcut list document: revert explanation"),
        LocalizedString("Revert", "Shortcut list document: revert button"), std::nullopt, std::nullopt,
        [self] {
            // The answer comes later than the question, so the document, its window and its file
            // are checked again.
            if (!self || !self->mWindow || !self->mFile) return;
            const ScopedUserAction action(
                Filled(LocalizedString("The shortcut list \"%1%\" could not be read again",
                                       "Shortcut list document: failed revert; %1% the file's name"),
                       self->mFile->filename().string()));
            try {
                self->mWindow->populateFromURL(self->mFile->string());
            } catch (...) {
                ShowCurrentFailure(self->mWindow.data());
                return;
            }
            // Comes after the reading, so that changes reported while the list was being filled
            // are wiped too: their autosave is stopped here and their count reset below. A failed
            // read returns earlier and keeps the count as it stands.
            self->mAutosaveTimer->stop();
            self->mOwnForm = IsOwnForm(self->mModel->savedData());
            self->mChangeCount = 0;
            self->updateTitle();
            emit self->editedChanged();
        },
        nullptr);
}

bool ShortcutListDocument::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the window is being destroyed it is no longer a
    // controller, and its pointer must not be read as one.
    if (event->type() != QEvent::Close || watched != mWindow.data()) return QObject::eventFilter(watched, event);
    // Don't Save sets mCloseAnswered and so closes despite the edits; an unedited document needs
    // no answer.
    bool closes = mCloseAnswered || !isDocumentEdited();
    // Changes to a file of the program's own form are saved, not asked about.
    if (!closes && savesInPlace()) closes = saveToURL(*mFile);
    if (!closes) {
        // Ignoring the event makes close() report failure, and returning true keeps it from the
        // window's own handler, so the window stays open behind the question.
        event->ignore();
        askBeforeClosing();
        return true;
    }
    // The window closes; the document ends once the close is done.
    finishClose(true);
    // The window is still handling its close event and the document's destructor deletes it, so
    // the deletion waits for the event loop.
    QTimer::singleShot(0, this, [this] { deleteLater(); });
    return false;
}

void ShortcutListDocument::closeAsking(std::function<void(bool closed)> done)
{
    // Stored before close(), which runs the event filter at once and may already finish the close
    // there.
    mCloseOutcome = std::move(done);
    if (!mWindow) return finishClose(true);
    mWindow->close();
}

void ShortcutListDocument::finishClose(bool closed)
{
    // Emptied as it is taken, so a caller hears one outcome per request. A close by the user has
    // no callback and ends here.
    std::function<void(bool)> done = std::exchange(mCloseOutcome, {});
    if (!done) return;
    // Outside the close and the sheets: the caller may close the next window.
    QTimer::singleShot(0, QCoreApplication::instance(), Guarded([done, closed] { done(closed); }));
}

void ShortcutListDocument::askBeforeClosing()
{
    // A second close attempt while the question is up adds no other sheet. The search relies on
    // the object name given to the box below.
    if (!mWindow || mWindow->findChild<QMessageBox*>("saveChangesAlert") != nullptr) return;
    ui_alerts::AlertBox alert = ui_alerts::MakeAlertBox(
        QMessageBox::Warning,
        ui_alerts::Text(Filled(LocalizedString("Do you want to save the changes made to the document \"%1%\"?",
                                               "Shortcut list document: closing with changes; %1% its name"),
                               displayName().toStdString())),
        ui_alerts::Text(LocalizedString("Your changes will be lost if you don't save them.",
                                        "Shortcut list document: closing with changes, explanation")),
        std::nullopt,
        ui_alerts::Text(savesInPlace() ? LocalizedString("Save", "Shortcut list document: save before closing")
                                       : LocalizedString("Save…", "Shortcut list document: save under a new name "
                                                                  "before closing")),
        ui_alerts::LocalizedButtonTitle("Cancel"), mWindow.data());
    ui_alerts::AddThirdButton(alert, ui_alerts::Text(LocalizedString("Don't Save",
                                                                     "Shortcut list document: close without saving")));
    alert.box->setObjectName("saveChangesAlert");
    QPointer<ShortcutListDocument> self(this);
    // Save in place closes again after a successful write; Save under a new name hands the close
    // on to the panel. Cancel and a failed save report false, so a caller closing several
    // documents learns that this one stays.
    ui_alerts::BeginSheet(alert, [self](int response) {
        if (!self || !self->mWindow) return;
        if (response == ui_alerts::kFirstButtonReturn) {
            if (self->savesInPlace()) {
                if (self->saveToURL(*self->mFile))
                    self->mWindow->close();
                else
                    self->finishClose(false);
                return;
            }
            // Set before the panel opens, as the panel's answer reads it to know that a close is
            // waiting.
            self->mCloseAfterSaving = true;
            self->saveDocumentAs();
        } else if (response == ui_alerts::kThirdButtonReturn) {
            self->mCloseAnswered = true;
            self->mWindow->close();
        } else {
            self->finishClose(false);
        }
    });
}
