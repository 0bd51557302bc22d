// The Transfer options section: the settings of the one file's type (the
// type of its name within public.data, looked up again for every read and
// change). A change goes straight into the type and is saved at once; the
// save seeds every open Info window again.
#include "ui/info/info_window_controller.h"

#include "core/localized_string.h"
#include "system/file_ref.h"
#include "system/name_extensions.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"
#include "ui/panel_runners.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>


namespace {

// Goes by the item's name alone and does not read the file. The item must not be null.
AbstractType TypeOf(const RemoteItemSpecConstPtr& item)
{
    return AbstractType::TypeForFileName(item->GetName(), StandardTypes::Data());
}

// The application whose file the item's data names; none when it is gone.
std::optional<Utilities::ApplicationRef> ApplicationOfItem(const QAction* item)
{
    // Null, an item without a file address and an application that cannot be opened all give an
    // empty result, on which the menu handlers change nothing.
    if (item == nullptr) return std::nullopt;
    const QUrl url = item->data().toUrl();
    if (!url.isLocalFile()) return std::nullopt;
    try {
        return Utilities::ApplicationRef(Utilities::FileRef(url.toLocalFile().toStdString(), false));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool FileStillExists(const Utilities::ApplicationRef& application)
{
    return Utilities::FileRef::TryMake(application.GetFile()).has_value();
}

}  // namespace

// Fills the whole section from the file's type and then makes it visible. mItem must be set, as
// its name is read without a check; the two menu functions and the change handlers test it
// themselves.
void InfoWindowController::seedTransferOptions()
{
    const AbstractType type = TypeOf(mItem);
    mSelectedEditor = type.GetEditor();
    // Any mode other than text selects the item with the data 2, the same rule that
    // transferModeChosen() applies in the other direction.
    getFilesAsPopUpButton->setCurrentIndex(getFilesAsPopUpButton->findData(
        type.GetTransferMode() == TransferModeText ? 1 : 2));
    seedOpenWithMenu();
    seedEditWithMenu();
    const int action = int(type.GetTransferAction());
    for (QRadioButton* button : {saveFileRadioButton, saveAndOpenFileRadioButton, editFileRadioButton})
        button->setAutoExclusive(false);
    saveFileRadioButton->setChecked(action == AbstractType::transferAction_Save);
    saveAndOpenFileRadioButton->setChecked(action == AbstractType::transferAction_SaveAndOpen);
    editFileRadioButton->setChecked(action == AbstractType::transferAction_Edit);
    for (QRadioButton* button : {saveFileRadioButton, saveAndOpenFileRadioButton, editFileRadioButton})
        button->setAutoExclusive(true);
    editWithSubsectionVisible.setValue(!type.GetEditors().empty());
    transferOptionsSectionPresent.setValue(true);
}

// Rebuilds the menu from the start: the type's applications, the chosen one on top if it is not
// among them, then "Other…". It can be called at any time and returns at once without an item.
void InfoWindowController::seedOpenWithMenu()
{
    if (!mItem) return;
    const AbstractType type = TypeOf(mItem);
    const std::optional<Utilities::ApplicationRef> chosenApplication = type.GetApplication();
    QMenu& menu = *openFilesWithPopUpMenu->menu();
    menu.clear();
    const auto chosen = [this](QAction* item) {
        Utilities::selectPopUpItem(*openFilesWithPopUpMenu, item);
        if (const auto application = ApplicationOfItem(item)) changeOpenWithApplication(*application);
    };
    QAction* selected = nullptr;
    // Counts only the applications that are inserted. If the second of three is gone, the others
    // get 0 and 1 with no gap.
    int index = 0;
    for (const auto& [label, application] : type.GetApplications()) {
        if (!FileStillExists(application)) continue;
        QAction* item = Utilities::insertItemForApplication(menu, application, this, chosen, index++);
        // Compared by file, not by label, so the chosen application is recognised whatever name
        // the list gives it.
        if (chosenApplication && chosenApplication->GetFile() == application.GetFile()) selected = item;
    }
    if (selected == nullptr) {
        // value(0) gives null for an empty menu, and Qt then appends instead of inserting. With A
        // and B listed, the menu becomes separator, A, B, and the next step puts the chosen
        // application or "None Selected" above the separator.
        menu.insertSeparator(menu.actions().value(0));
        if (chosenApplication && FileStillExists(*chosenApplication)) {
            selected = Utilities::insertItemForApplication(menu, *chosenApplication, this, chosen, 0);
        } else {
            selected = new QAction(QString::fromStdString(LocalizedString("None Selected", "Editor menu item")), &menu);
            // Disabled because it only reports that nothing is set and cannot be chosen.
            selected->setEnabled(false);
            menu.insertAction(menu.actions().value(0), selected);
        }
    }
    // The two fixed items at the end.
    menu.addSeparator();
    Utilities::appendItemWithTitle(menu, LocalizedString("Other\u2026", "Editor menu item"), this,
                                   [this](QAction*) { openWithOtherChosen(); });
    // Comes after the last item is in place: with no listed application, the separator at the top
    // and the one before "Other…" stand next to each other.
    Utilities::condenseSeparators(menu);
    Utilities::selectPopUpItem(*openFilesWithPopUpMenu, selected);
}

void InfoWindowController::seedEditWithMenu()
{
    if (!mItem) return;
    // The helper functions take a list of types, so the single file's type is passed as a list of
    // one.
    const std::vector<AbstractType> types{TypeOf(mItem)};
    std::vector<Utilities::ApplicationRef> editors;
    for (const auto& [label, application] : AbstractType::GetCommonEditors(types)) editors.push_back(application);
    Utilities::populateEditorMenu(
        *editFilesWithPopUpMenu->menu(), editFilesWithPopUpMenu, editors, AbstractType::GetCommonEditor(types),
        mSelectedEditor, this,
        [this](QAction* item) {
            if (const auto application = ApplicationOfItem(item)) changeEditWithApplication(*application);
        },
        [this](QAction*) { editWithOtherChosen(); }, false, false);
}

// Runs only for a choice by the user, as it is connected to "activated"; setting the index while
// seeding does not write the type again.
void InfoWindowController::transferModeChosen()
{
    if (!mItem) return;
    const int tag = getFilesAsPopUpButton->currentData().toInt();
    TypeOf(mItem).SetTransferMode(tag == 1 ? TransferModeText : TransferModeBinary);
}

// Reads the buttons instead of being told which one was clicked; by the time "clicked" is sent,
// the new button is already checked.
void InfoWindowController::afterTransferActionChosen()
{
    if (!mItem) return;
    AbstractType::ETransferAction action;
    if (saveFileRadioButton->isChecked()) {
        action = AbstractType::transferAction_Save;
    } else if (saveAndOpenFileRadioButton->isChecked()) {
        action = AbstractType::transferAction_SaveAndOpen;
    } else if (editFileRadioButton->isChecked()) {
        action = AbstractType::transferAction_Edit;
    } else {
        // With no button checked there is no action to store, and "action" would be used without a
        // value.
        return;
    }
    TypeOf(mItem).SetTransferAction(action);
}

void InfoWindowController::changeOpenWithApplication(const Utilities::ApplicationRef& application)
{
    if (!mItem) return;
    TypeOf(mItem).SetApplication(application);
    // Builds the menu again from the stored type, so that an application picked through "Other…"
    // appears as the selected item.
    seedOpenWithMenu();
}

void InfoWindowController::changeEditWithApplication(const Utilities::ApplicationRef& application)
{
    if (!mItem) return;
    TypeOf(mItem).SetEditor(application);
    // Set before the menu is rebuilt, because seedEditWithMenu() passes mSelectedEditor on to the
    // menu helper.
    mSelectedEditor = application;
    seedEditWithMenu();
}

// Both choosers share this text. It uses the first item's name only, and a name without an
// extension gets its own sentence so that no empty quotes appear.
std::string InfoWindowController::chooseApplicationPrompt() const
{
    const std::string name = mItems.empty() ? std::string() : mItems.front()->GetRemoteItemSpec()->GetName();
    const std::string extension = Utilities::GetNameExtension(name);
    if (extension.empty())
        return LocalizedString("Choose an application to edit files without an extension:",
                               "Navigation services dialog to pick editing application for files without "
                               "extensions: prompt text");
    return (LenientFormat(LocalizedString("Choose an application to edit files with extension \"%1%\":",
                                          "Navigation services dialog to pick editing application: prompt; %1% = "
                                          "file type extension")) %
            extension)
        .str();
}

void InfoWindowController::openWithOtherChosen()
{
    // The choice arrives later, when the window may already be closed and deleted. The QPointer is
    // then null and the choice is dropped.
    QPointer<InfoWindowController> self = this;
    QFileDialog* panel = ChooseApplicationPanel(this, chooseApplicationPrompt(), [self](Utilities::FileRef chosen) {
        if (self) self->changeOpenWithApplication(Utilities::ApplicationRef(chosen));
    });
    // A cancelled choice shows the current setting again.
    GuardedConnect(panel, &QDialog::rejected, this, [this] { seedOpenWithMenu(); });
}

void InfoWindowController::editWithOtherChosen()
{
    QPointer<InfoWindowController> self = this;
    QFileDialog* panel = ChooseApplicationPanel(this, chooseApplicationPrompt(), [self](Utilities::FileRef chosen) {
        if (self) self->changeEditWithApplication(Utilities::ApplicationRef(chosen));
    });
    // The menu is seeded again after a cancel, so it goes back from "Other…" to the editor in use.
    GuardedConnect(panel, &QDialog::rejected, this, [this] { seedEditWithMenu(); });
}
