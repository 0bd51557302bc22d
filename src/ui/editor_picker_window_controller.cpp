/*
 * Builds a dialog that asks which application should edit some files and passes the answer to a
 * handler. Seeding stores the types, the preselected editor and the handler; from then on the
 * selected editor is the central state. A pick from the menu or from the file panel replaces it
 * and rebuilds the menu, which also refreshes the Edit button. Nothing is saved or handed on until
 * the dialog finishes with the accepting code.
 */
#include "ui/editor_picker_window_controller.h"

#include "core/assertion.h"
#include "core/localized_string.h"
#include "ui/alert_box.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/menu_helpers.h"
#include "ui/panel_runners.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Text(const char* key, const char* comment)
{
    return QString::fromStdString(LocalizedString(key, comment));
}

// Drops the labels and keeps the applications in list order; an empty list gives an empty vector.
std::vector<Utilities::ApplicationRef> ApplicationsOf(const ApplicationList& list)
{
    std::vector<Utilities::ApplicationRef> applications;
    for (const auto& [label, application] : list) applications.push_back(application);
    return applications;
}

}  // namespace

EditorPickerWindowController::EditorPickerWindowController(QWidget* parent) : QDialog(parent)
{
    setObjectName("editorPicker");
    // The dialog deletes itself once it closes, so a pointer to it must not be used after that
    // without a guard such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    buildControls();
}

void EditorPickerWindowController::buildControls()
{
    const QString title = Text("Edit With", "Editor picker title");
    setWindowTitle(title);
    setAccessibleName(title);

    auto* prompt = new QLabel(Text("Edit the selected files with:", "Editor picker prompt"), this);
    prompt->setObjectName("editorPrompt");

    mEditorMenu = new QMenu(this);
    mEditorMenu->setObjectName("editorMenu");
    mEditorPopUpButton = new QPushButton(this);
    mEditorPopUpButton->setObjectName("editorPopUpButton");
    mEditorPopUpButton->setAccessibleName(Text("Editor", "Editor picker pop-up menu accessible name"));
    mEditorPopUpButton->setMenu(mEditorMenu);
    prompt->setBuddy(mEditorPopUpButton);

    mRememberEditorCheckBox =
        new QCheckBox(Text("Always edit files of this type with this application", "Editor picker check box"), this);
    mRememberEditorCheckBox->setObjectName("rememberEditorCheckBox");
    mRememberEditorCheckBox->setAccessibleName(mRememberEditorCheckBox->text());

    auto* helpButton = new QPushButton(QStringLiteral("?"), this);
    helpButton->setObjectName("helpButton");
    helpButton->setAccessibleName(Text("Help", "Help button accessible name"));
    // Push buttons in a dialog are auto-default, so without this Return would open the help while
    // this button has the focus.
    helpButton->setAutoDefault(false);
    // The width follows the height to keep the one-character button compact: a height of 24 gives
    // a width of 32.
    helpButton->setFixedWidth(helpButton->sizeHint().height() + 8);

    auto* buttons = new QDialogButtonBox(this);
    mEditButton = buttons->addButton(Text("Edit", "Editor picker Edit button"), QDialogButtonBox::AcceptRole);
    mEditButton->setObjectName("editButton");
    mEditButton->setAccessibleName(mEditButton->text());
    mEditButton->setDefault(true);
    QPushButton* cancelButton = buttons->addButton(Text("Cancel", "Cancel button"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setAccessibleName(cancelButton->text());

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(helpButton);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(mEditorPopUpButton);
    layout->addWidget(mRememberEditorCheckBox);
    layout->addLayout(bottom);

    GuardedConnect(mEditButton, &QPushButton::clicked, this, [this] { edit(); });
    GuardedConnect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    GuardedConnect(helpButton, &QPushButton::clicked, this, [this] { help(); });
    // 1 is QDialog::Accepted. With any other code the dialog ends without saving a setting or
    // calling the handler.
    GuardedConnect(this, &QDialog::finished, this, [this](int code) {
        if (code == 1) ui_alerts::RunLogged([this] { didChooseEditor(); });
    });
}

void EditorPickerWindowController::seedWithTypes(std::vector<AbstractType> types, bool singleType,
                                                 const std::optional<Utilities::ApplicationRef>& defaultEditor,
                                                 EditHandler editHandler)
{
    // The types and the selection must be in place before seedEditorMenu, which reads both to fill
    // the menu and set the Edit button.
    mTypes = std::move(types);
    mSelectedEditor = defaultEditor;
    seedEditorMenu();
    // The choice can be remembered only for a single type, because didChooseEditor saves it on the
    // first type alone.
    mRememberEditorCheckBox->setEnabled(singleType);
    mEditHandler = std::move(editHandler);
}

void EditorPickerWindowController::seedEditorMenu()
{
    // Called again after each change of selection, so the menu is always rebuilt from the stored
    // types and the current editor rather than patched. The two callbacks lead back into this
    // class, for a listed application and for one picked from the file panel.
    Utilities::populateEditorMenu(
        *mEditorMenu, mEditorPopUpButton, ApplicationsOf(AbstractType::GetCommonEditors(mTypes)),
        AbstractType::GetCommonEditor(mTypes), mSelectedEditor, this, [this](QAction* item) { chooseEditor(item); },
        [this](QAction*) { chooseOther(); }, false, true);
    updateEditButton();
}

void EditorPickerWindowController::updateEditButton()
{
    mEditButton->setEnabled(mSelectedEditor.has_value());
}

void EditorPickerWindowController::chooseEditor(QAction* item)
{
    // The pop-up's own selected item takes precedence; the triggered item is only the fallback
    // when the pop-up reports none.
    const QAction* selected = Utilities::selectedPopUpItem(*mEditorPopUpButton);
    if (selected == nullptr) selected = item;
    if (selected == nullptr) return;
    const QUrl url = selected->data().toUrl();
    // Menu items carry their application as a URL. An item without data yields an empty URL, which
    // is not a local file, so the previous selection stays.
    if (!url.isLocalFile()) return;
    changeEditWithApplication(Utilities::FileRef(url.toLocalFile().toStdString(), false));
}

void EditorPickerWindowController::chooseOther()
{
    // The panel's callback may run after the picker has closed and deleted itself; the guarded
    // pointer is then null and the choice is dropped.
    QPointer<EditorPickerWindowController> picker = this;
    QFileDialog* panel = ChooseApplicationPanel(
        this, LocalizedString("Choose the application to edit with:", "Choose editor panel message"),
        [picker](Utilities::FileRef chosen) {
            if (picker) picker->changeEditWithApplication(chosen);
        });
    panel->setObjectName("chooseEditorPanel");
    // Cancelling the panel leaves the selected editor as it was, so rebuilding the menu makes it
    // show that editor again.
    GuardedConnect(panel, &QDialog::rejected, this, [this] { seedEditorMenu(); });
}

void EditorPickerWindowController::changeEditWithApplication(const Utilities::FileRef& file)
{
    mSelectedEditor = Utilities::ApplicationRef(file);
    seedEditorMenu();
}

void EditorPickerWindowController::help()
{
    LudraController::sharedController().displayHelpAnchor(QStringLiteral("Commands:EditWith"));
}

void EditorPickerWindowController::didChooseEditor()
{
    // The Edit button is disabled while no editor is selected, so acceptance is expected to arrive
    // here with one.
    if (!mSelectedEditor) AssertionFailed("_selectedEditor", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    // A failure to save the setting keeps the handler from running.
    if (mRememberEditorCheckBox->isChecked() && !mTypes.empty()) mTypes.front().SetEditor(*mSelectedEditor);
    // The handler and the application are copied to locals, so the call doesn't depend on the
    // members if the handler reseeds the picker or brings about its deletion. An empty handler is
    // allowed and skipped.
    const EditHandler handler = mEditHandler;
    const Utilities::ApplicationRef chosen = *mSelectedEditor;
    if (handler) handler(chosen);
}

EditorPickerWindowController* ShowEditorPickerSheet(QWidget* parent, const std::vector<AbstractType>& types,
                                                    bool singleType,
                                                    const std::optional<Utilities::ApplicationRef>& defaultEditor,
                                                    EditorPickerWindowController::EditHandler handler)
{
    auto* picker = new EditorPickerWindowController(parent);
    picker->seedWithTypes(types, singleType, defaultEditor, std::move(handler));
    // open() returns at once, so the answer arrives later through the handler, and seeding has to
    // come first for the dialog to appear filled in.
    picker->open();
    return picker;
}

EditorPickerWindowController* ShowEditorPickerSheetForType(QWidget* parent, const AbstractType& type,
                                                           EditorPickerWindowController::EditHandler handler)
{
    // With one type the check box is enabled, and with no default editor passed in, the picker
    // starts without a preselected application.
    return ShowEditorPickerSheet(parent, {type}, true, std::nullopt, std::move(handler));
}
