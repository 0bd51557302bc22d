// The editor picker: a sheet on a window that offers the applications able
// to edit every file of a selection, any other application through the
// application panel, and a check box that makes the choice the type's
// editor; Edit hands the choice to the caller's handler, Cancel does
// nothing.
//
// Use: ShowEditorPickerSheet or ShowEditorPickerSheetForType; both return
// at once. The handler runs at most once, after the sheet has closed, and
// only with an application. The sheet deletes itself when it has ended.
#pragma once

#include "system/application_ref.h"
#include "types/abstract_type.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;

class EditorPickerWindowController : public QDialog {
    Q_OBJECT
public:
    using EditHandler = std::function<void(const Utilities::ApplicationRef&)>;

    explicit EditorPickerWindowController(QWidget* parent);

    void seedWithTypes(std::vector<AbstractType> types, bool singleType,
                       const std::optional<Utilities::ApplicationRef>& defaultEditor, EditHandler editHandler);

    // ---- Actions ----
    // The selected menu item's application.
    void chooseEditor(QAction* item);
    // The application panel on this sheet; cancelling it puts the
    // selection back on the application chosen before.
    void chooseOther();
    // The application at the file; one that is gone leaves the choice.
    void changeEditWithApplication(const Utilities::FileRef& file);
    void edit() { done(1); }
    void cancel() { done(0); }
    void help();

    // ---- What the sheet shows ----
    QPushButton* editButton() const { return mEditButton; }
    QPushButton* editorPopUpButton() const { return mEditorPopUpButton; }
    QCheckBox* rememberEditorCheckBox() const { return mRememberEditorCheckBox; }
    const std::optional<Utilities::ApplicationRef>& selectedEditor() const { return mSelectedEditor; }

private:
    void buildControls();
    void seedEditorMenu();
    void updateEditButton();
    void didChooseEditor();

    QPushButton* mEditButton = nullptr;
    QPushButton* mEditorPopUpButton = nullptr;
    QCheckBox* mRememberEditorCheckBox = nullptr;
    QMenu* mEditorMenu = nullptr;

    EditHandler mEditHandler;
    std::optional<Utilities::ApplicationRef> mSelectedEditor;
    std::vector<AbstractType> mTypes;
};

// Makes a picker for the types (one per file; they may repeat), seeds it
// and opens it as a sheet on the parent (free when null). The remember box
// is enabled only with singleType. Returns the sheet.
EditorPickerWindowController* ShowEditorPickerSheet(QWidget* parent, const std::vector<AbstractType>& types,
                                                    bool singleType,
                                                    const std::optional<Utilities::ApplicationRef>& defaultEditor,
                                                    EditorPickerWindowController::EditHandler handler);
// The picker for one type, with no default editor.
EditorPickerWindowController* ShowEditorPickerSheetForType(QWidget* parent, const AbstractType& type,
                                                           EditorPickerWindowController::EditHandler handler);
