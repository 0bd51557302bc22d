// The Get Info window's widgets: a header with the draggable document
// icon, the four sections each under its disclosure button, and the Apply
// row; wired in one place.
#include "ui/default_button.h"
#include "ui/info/info_window_controller.h"

#include "core/localized_string.h"
#include "ui/collapsing_view.h"
#include "ui/guarded_connect.h"
#include "ui/info/info_window_preferences.h"
#include "ui/named_widget.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// The localised string comes back as a std::string and fromStdString reads it as UTF-8, so
// translations have to be stored in that encoding. The second argument tells where in the window
// the text appears.
QString Text(const char* key, const char* comment)
{
    return QString::fromStdString(LocalizedString(key, comment));
}

// A line edit set to read-only, not a label: the user can still select and copy a long path or
// name, while the missing frame makes it look like plain text. It has no parent until a layout
// takes it.
QLineEdit* ReadOnlyField(const char* name, const QString& accessible)
{
    auto* field = Named(new QLineEdit, name, accessible);
    field->setReadOnly(true);
    field->setFrame(false);
    return field;
}

// A spinning indicator: a progress bar without a range while it runs.
QProgressBar* ProgressIndicator(const char* name, const QString& accessible)
{
    auto* indicator = Named(new QProgressBar, name, accessible);
    // Qt draws a bar with the range 0 to 0 as busy, so the range 0 to 1 with value 0 is the
    // resting state. SetAnimating() in the permissions code switches between the two.
    indicator->setRange(0, 1);
    indicator->setValue(0);
    indicator->setTextVisible(false);
    indicator->setMaximumWidth(80);
    // Hidden explicitly, because a child that was never hidden would appear together with its
    // parent when the window is shown.
    indicator->setVisible(false);
    return indicator;
}

// The icon in the window's header, which stands in for the title bar's
// document icon: dragging it drags the inspected items.
class DocumentIconLabel : public QLabel {
public:
    // The callback is kept for the label's whole life. The one passed by buildHeader() captures
    // the window, which is also the label's parent and so outlives it.
    explicit DocumentIconLabel(std::function<void()> drag) : mDrag(std::move(drag)) {}

protected:
    // Remembers where the left button went down, in the label's own coordinates. Nothing is
    // dragged yet, so a plain click stays a click.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) mPressedAt = event->position().toPoint();
        QLabel::mousePressEvent(event);
    }
    // Starts the drag once the pointer has moved far enough with the left button held. Qt keeps
    // sending moves to the pressed widget even outside it, which matters because the icon is only
    // 16 pixels wide.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !mPressedAt) return;
        // The distance is the sum of the horizontal and vertical movement. With a start distance
        // of 10, a press at (5, 5) moved to (9, 10) gives 4 + 5 = 9 and waits; at (10, 10) it
        // gives 10 and the drag begins.
        if ((event->position().toPoint() - *mPressedAt).manhattanLength() < QApplication::startDragDistance()) return;
        // Cleared before the callback, since a drag runs its own event loop inside the call. With
        // no press position left, further moves return early, so one press starts at most one
        // drag.
        mPressedAt.reset();
        Guarded(mDrag)();
    }

private:
    std::function<void()> mDrag;
    // Empty when no press is waiting to become a drag.
    std::optional<QPoint> mPressedAt;
};

}  // namespace

// Creates the widgets from top to bottom and binds their visibility to the controller's flags. It
// has to run before wireControls(), which connects the widget pointers that are set here.
void InfoWindowController::buildWindow()
{
    setWindowFlag(Qt::Window);
    // Read out by its title ("notes.txt Info"), which names its items.
    setObjectName("infoWindow");
    // The window deletes itself when it is closed, so it must be allocated with new, and a
    // callback that may come later has to check that the window still exists, as the application
    // choosers do with a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Ctrl+W and Escape close the window, as they close any panel.
    auto* closeAction = new QAction(Text("Close", "Info window: close command"), this);
    closeAction->setObjectName("closeAction");
    closeAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    // A shortcut works only for an action that has been added to a widget; making the window its
    // parent is not enough.
    addAction(closeAction);
    GuardedConnect(closeAction, &QAction::triggered, this, [this] { close(); });
    auto* layout = new QVBoxLayout(this);
    // Ties the window's minimum and maximum size to those of the layout, so the window's limits
    // move as sections fold and unfold.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    buildHeader(layout);
    // General passes no presence flag, so its frame stays shown and only its content folds. The
    // other three sections pass one and vanish with their title when the flag is false.
    mGeneral = buildSection(layout, "general", Text("General:", "Info window: section title"), buildGeneralSection(),
                            generalSectionVisible, nullptr);
    mName = buildSection(layout, "name", Text("Name:", "Info window: section title"), buildNameSection(),
                         nameSectionVisible, &nameSectionPresent);
    mOwnership = buildSection(layout, "ownership", Text("Ownership & Permissions:", "Info window: section title"),
                              buildOwnershipSection(), ownershipSectionVisible, &ownershipSectionPresent);
    mTransfer = buildSection(layout, "transferOptions", Text("Transfer Options:", "Info window: section title"),
                             buildTransferSection(), transferOptionsSectionVisible, &transferOptionsSectionPresent);
    applySectionView = Named(new CollapsingView, "applySectionView", Text("Apply", "Info window: Apply row"));
    applySectionView->setContentView(buildApplySection());
    layout->addWidget(applySectionView);
    // Takes up spare height at the bottom, so that the sections stay together at the top.
    layout->addStretch(1);
    // updateApplyButton() sets this flag: the row shows while the first item has a parent and the
    // Name or the Ownership section is open.
    applySectionView->bindTo(&applyButtonVisible, "value", false);
}

void InfoWindowController::buildHeader(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    // The window is captured by pointer, which holds because the label becomes its child through
    // the layout. The pixmap set on this label is also the picture that startDocumentDrag() uses
    // for the drag.
    mHeaderIcon = Named(new DocumentIconLabel([this] { startDocumentDrag(); }), "documentIcon",
                        Text("Document icon", "Info window: the draggable icon of the items"));
    mHeaderIcon->setFixedSize(16, 16);
    mHeaderIcon->setToolTip(Text("Drag to copy the items", "Info window: document icon tool tip"));
    row->addWidget(mHeaderIcon);
    row->addStretch(1);
    layout->addLayout(row);
}

// Puts a title button above a folding view and ties both to one flag. The flag, not the button,
// holds the open state: a click writes the flag, and the flag's change updates the button. Both
// flags are captured by reference or address, so they must live as long as the window. A null
// "present" means the section is not hidden as a whole.
InfoWindowController::Section InfoWindowController::buildSection(QVBoxLayout* layout, const char* name,
                                                                 const QString& title, QWidget* content,
                                                                 ObservableFlag& visible, ObservableFlag* present)
{
    Section section;
    section.frame = new QWidget;
    // The window's width: its height follows the open sections.
    section.frame->setMinimumWidth(380);
    // The object names derive from the short name: "general" gives "generalSection",
    // "generalDisclosureButton" and "generalSectionContentView". They stay the same in every
    // language, unlike the title.
    section.frame->setObjectName(QString::fromLatin1(name) + "Section");
    auto* column = new QVBoxLayout(section.frame);
    column->setContentsMargins(0, 0, 0, 0);
    section.disclosure = Named(new QToolButton, (std::string(name) + "DisclosureButton").c_str(), title);
    // Qt takes a single ampersand in button text as a shortcut marker. "Ownership & Permissions:"
    // is therefore passed as "Ownership && Permissions:" and shown with one ampersand.
    section.disclosure->setText(QString(title).replace('&', QStringLiteral("&&")));  // no mnemonic
    section.disclosure->setCheckable(true);
    section.disclosure->setAutoRaise(true);
    section.disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Copies the button pointer instead of capturing the local "section", which is returned by
    // value and gone by the time the signal arrives.
    const auto arrow = [button = section.disclosure](bool open) {
        button->setChecked(open);
        button->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    };
    // Sets the first state before the toggled signal is connected, so building the section does
    // not write back to the flag.
    arrow(visible.value());
    column->addWidget(section.disclosure);
    section.view = new CollapsingView;
    section.view->setObjectName(QString::fromLatin1(name) + "SectionContentView");
    section.view->setContentView(content);
    column->addWidget(section.view);
    // Adding the frame to the window's layout gives it a parent. This must come before the
    // setVisible() call below, because showing a widget without a parent would open it as a
    // separate window.
    layout->addWidget(section.frame);
    section.view->bindTo(&visible, "value", true);
    GuardedConnect(section.disclosure, &QToolButton::toggled, this, [&visible](bool open) { visible.setValue(open); });
    // Keeps the button right when something other than a click changes the flag. The circle ends
    // by itself: after a click the button already has the new state, so setChecked() changes
    // nothing and toggled is not sent again.
    GuardedConnect(&visible, &ObservableFlag::valueChanged, this, arrow);
    if (present != nullptr) {
        // Applies the present value once by hand, since the connection below reports only later
        // changes.
        section.frame->setVisible(present->value());
        GuardedConnect(present, &ObservableFlag::valueChanged, this,
                       [frame = section.frame](bool shown) { frame->setVisible(shown); });
    }
    return section;
}

// Builds the rows with empty fields; the values are filled in elsewhere through the member
// pointers. The Calculate and Modified rows sit in folding views of their own, so each can
// disappear without leaving a gap in the form.
QWidget* InfoWindowController::buildGeneralSection()
{
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    iconImageView = Named(new QLabel, "iconImageView", Text("Icon", "Info window: General/icon"));
    iconImageView->setFixedSize(32, 32);
    nameStaticTextField = ReadOnlyField("nameStaticTextField", Text("Name", "Info window: General/Name"));
    auto* top = new QHBoxLayout;
    top->addWidget(iconImageView);
    top->addWidget(nameStaticTextField, 1);
    form->addRow(top);
    kindTextField = ReadOnlyField("kindTextField", Text("Kind", "Info window: General/Kind"));
    form->addRow(Text("Kind:", "Info window: General/Kind label"), kindTextField);
    sizeTextField = ReadOnlyField("sizeTextField", Text("Size", "Info window: General/Size"));
    form->addRow(Text("Size:", "Info window: General/Size label"), sizeTextField);

    auto* calculate = new QWidget;
    auto* calculateRow = new QHBoxLayout(calculate);
    calculateRow->setContentsMargins(0, 0, 0, 0);
    calculateButton = Named(new QPushButton(Text("Calculate", "Info window: Calculate button")), "calculateButton",
                            Text("Calculate", "Info window: Calculate button"));
    calculateProgressIndicator =
        ProgressIndicator("calculateProgressIndicator", Text("Calculating", "Info window: calculation progress"));
    calculateRow->addWidget(calculateButton);
    calculateRow->addWidget(calculateProgressIndicator);
    calculateRow->addStretch(1);
    calculateSubsectionView = new CollapsingView;
    calculateSubsectionView->setObjectName("calculateSizeSubsectionView");
    calculateSubsectionView->setContentView(calculate);
    // A row given a single widget spans both the label and the field column, so the folding view
    // has the full width.
    form->addRow(calculateSubsectionView);
    calculateSubsectionView->bindTo(&calculateSizeSubsectionVisible, "value", false);

    // The label and its field share a small inner form, so that they fold away together. Placed
    // directly in the outer form, the label would stay behind.
    auto* modified = new QWidget;
    auto* modifiedRow = new QFormLayout(modified);
    modifiedRow->setContentsMargins(0, 0, 0, 0);
    modifiedTextField = ReadOnlyField("modifiedTextField", Text("Modified", "Info window: General/Modified"));
    modifiedRow->addRow(Text("Modified:", "Info window: General/Modified label"), modifiedTextField);
    modifiedSubsectionView = new CollapsingView;
    modifiedSubsectionView->setObjectName("dateModifiedSubsectionView");
    modifiedSubsectionView->setContentView(modified);
    form->addRow(modifiedSubsectionView);
    modifiedSubsectionView->bindTo(&dateModifiedSubsectionVisible, "value", false);

    locationTextField = ReadOnlyField("locationTextField", Text("Where", "Info window: General/Where"));
    form->addRow(Text("Where:", "Info window: General/Where label"), locationTextField);
    return content;
}

// The field is always built, but its text counts for Apply only when exactly one item is shown and
// the text is neither empty nor equal to that item's present name.
QWidget* InfoWindowController::buildNameSection()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    nameTextField = Named(new QLineEdit, "nameTextField", Text("New name", "Info window: Name/field"));
    row->addWidget(nameTextField);
    return content;
}

// Owner and group can only be read here. The permissions can be changed in two ways, through the
// grid of boxes or as text, and the handlers in wireControls() keep the two in step.
QWidget* InfoWindowController::buildOwnershipSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* form = new QFormLayout;
    ownerTextField = ReadOnlyField("ownerTextField", Text("Owner", "Info window: Ownership/Owner"));
    groupTextField = ReadOnlyField("groupTextField", Text("Group", "Info window: Ownership/Group"));
    form->addRow(Text("Owner:", "Info window: Ownership/Owner label"), ownerTextField);
    form->addRow(Text("Group:", "Info window: Ownership/Group label"), groupTextField);
    column->addLayout(form);

    // The order is fixed: owner, group, others, and within each read, write, execute. The table
    // kBits in the permissions code uses the same index, so reordering one without the other would
    // tie boxes to the wrong bits.
    static const char* const kNames[9] = {"ownerReadCheckbox",  "ownerWriteCheckbox",  "ownerExecuteCheckbox",
                                          "groupReadCheckbox",  "groupWriteCheckbox",  "groupExecuteCheckbox",
                                          "othersReadCheckbox", "othersWriteCheckbox", "othersExecuteCheckbox"};
    const QString classes[3] = {Text("Owner", "Info window: permissions row"),
                                Text("Group", "Info window: permissions row"),
                                Text("Others", "Info window: permissions row")};
    const QString rights[3] = {Text("Read", "Info window: permissions column"),
                               Text("Write", "Info window: permissions column"),
                               Text("Execute", "Info window: permissions column")};
    auto* grid = new QGridLayout;
    // Row 0 holds the column titles and column 0 the row titles, hence the + 1 on both positions
    // of the boxes below.
    for (int column_ = 0; column_ < 3; ++column_) grid->addWidget(new QLabel(rights[column_]), 0, column_ + 1);
    for (int cls = 0; cls < 3; ++cls) {
        grid->addWidget(new QLabel(classes[cls]), cls + 1, 0);
        for (int right = 0; right < 3; ++right) {
            // Group write, for example, is 1 * 3 + 1 = 4: the name "groupWriteCheckbox" here and
            // the bit 020 in kBits.
            const int index = cls * 3 + right;
            // The box itself has no text, so its accessible name joins row and column, such as
            // "Group Write".
            mCheckboxes[index] = Named(new QCheckBox, kNames[index], classes[cls] + " " + rights[right]);
            grid->addWidget(mCheckboxes[index], cls + 1, right + 1);
        }
    }
    column->addLayout(grid);

    auto* unix = new QHBoxLayout;
    unix->addWidget(new QLabel(Text("Unix equivalent:", "Info window: Ownership/permission text label")));
    unixEquivalentTextField = Named(new QLineEdit, "unixEquivalentTextField",
                                    Text("Unix permissions", "Info window: Ownership/permission text"));
    permissionStyleButton = Named(new QToolButton, "permissionStyleButton",
                                  Text("Change permission style", "Info window: Ownership/style switch"));
    permissionStyleButton->setText(QStringLiteral("⇄"));
    permissionStyleButton->setToolTip(
        Text("Show the permissions in the next style (with Alt: the previous one)", "Info window: style switch tip"));
    unix->addWidget(unixEquivalentTextField, 1);
    unix->addWidget(permissionStyleButton);
    column->addLayout(unix);
    return content;
}

// Builds the controls without any setting; seedTransferOptions() fills in the menus and selections
// from the file's type.
QWidget* InfoWindowController::buildTransferSection()
{
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    getFilesAsPopUpButton = Named(new QComboBox, "getFilesAsPopUpButton", Text("Get files as", "Info window: mode"));
    // The numbers 1 for text and 2 for binary are the items' data. seedTransferOptions() finds an
    // item by them and transferModeChosen() reads them back, so neither depends on the translated
    // label or the position.
    getFilesAsPopUpButton->addItem(Text("Text", "Info window: Get files as"), 1);
    getFilesAsPopUpButton->addItem(Text("Binary", "Info window: Get files as"), 2);
    form->addRow(Text("Get files as:", "Info window: Transfer options label"), getFilesAsPopUpButton);

    auto* actions = new QWidget;
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    saveFileRadioButton = Named(new QRadioButton(Text("Save file", "Info window: after download")),
                                "saveFileRadioButton", Text("Save file", "Info window: after download"));
    saveAndOpenFileRadioButton =
        Named(new QRadioButton(Text("Save and open file", "Info window: after download")), "saveAndOpenFileRadioButton",
              Text("Save and open file", "Info window: after download"));
    editFileRadioButton = Named(new QRadioButton(Text("Edit file", "Info window: after download")),
                                "editFileRadioButton", Text("Edit file", "Info window: after download"));
    // A button group is exclusive by default, so checking one button unchecks the others. Its
    // parent "actions" deletes it.
    auto* group = new QButtonGroup(actions);
    for (QRadioButton* button : {saveFileRadioButton, saveAndOpenFileRadioButton, editFileRadioButton}) {
        group->addButton(button);
        actionColumn->addWidget(button);
    }
    form->addRow(Text("After download:", "Info window: Transfer options label"), actions);

    openFilesWithPopUpMenu = Named(new QPushButton, "openFilesWithPopUpMenu", Text("Open with", "Info window: menu"));
    // setMenu() does not take ownership, so the button is also given as the menu's parent. The
    // menu stays the same object for the window's life and only its items are replaced.
    openFilesWithPopUpMenu->setMenu(new QMenu(openFilesWithPopUpMenu));
    openFilesWithPopUpMenu->menu()->setObjectName("openFilesWithMenu");
    form->addRow(Text("Open with:", "Info window: Transfer options label"), openFilesWithPopUpMenu);

    auto* edit = new QWidget;
    auto* editForm = new QFormLayout(edit);
    editForm->setContentsMargins(0, 0, 0, 0);
    editFilesWithPopUpMenu = Named(new QPushButton, "editFilesWithPopUpMenu", Text("Edit with", "Info window: menu"));
    editFilesWithPopUpMenu->setMenu(new QMenu(editFilesWithPopUpMenu));
    editFilesWithPopUpMenu->menu()->setObjectName("editFilesWithMenu");
    editForm->addRow(Text("Edit with:", "Info window: Transfer options label"), editFilesWithPopUpMenu);
    editWithSubsectionView = new CollapsingView;
    editWithSubsectionView->setObjectName("editWithSubsectionView");
    editWithSubsectionView->setContentView(edit);
    form->addRow(editWithSubsectionView);
    // The row is folded away when the type offers no editors; seedTransferOptions() sets the flag.
    editWithSubsectionView->bindTo(&editWithSubsectionVisible, "value", false);
    return content;
}

QWidget* InfoWindowController::buildApplySection()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    applyProgressIndicator = ProgressIndicator("applyProgressIndicator", Text("Applying", "Info window: progress"));
    applyButton = Named(new QPushButton(Text("Apply", "Info window: Apply button")), "applyButton",
                        Text("Apply", "Info window: Apply button"));
    // Starts disabled to match a window without changes; afterwards the button follows
    // applyButtonEnabled.
    applyButton->setEnabled(false);
    row->addStretch(1);
    row->addWidget(applyProgressIndicator);
    row->addWidget(applyButton);
    return content;
}

// Connects the controls to their handlers. Most connections use signals that Qt sends only for
// user actions (textEdited, activated, clicked), so filling the controls from code does not count
// as an edit. The check boxes are the exception and need the mSeedingPermissions guard.
void InfoWindowController::wireControls()
{
    GuardedConnect(&applyButtonEnabled, &ObservableFlag::valueChanged, this,
                   [this](bool enabled) { applyButton->setEnabled(enabled); });
    GuardedConnect(applyButton, &QPushButton::clicked, this, [this] { applyChanges(); });
    PressOnReturn(this, applyButton);
    GuardedConnect(calculateButton, &QPushButton::clicked, this, [this] { getFullInfo(); });
    GuardedConnect(nameTextField, &QLineEdit::textEdited, this, [this] { updateApplyButton(); });
    // Valid text is passed on to the boxes, which rewrites this field with setText(). That does
    // not send textEdited, so the handler is not entered again.
    GuardedConnect(unixEquivalentTextField, &QLineEdit::textEdited, this, [this] { updateForUnixPermissionsChange(); });
    for (QCheckBox* box : mCheckboxes) {
        // Any change the user makes (a click, or assistive technology's
        // toggle) gives a mixed box a definite state; the mixed state is only
        // ever seeded.
        GuardedConnect(box, &QCheckBox::stateChanged, this, [this, box] {
            // stateChanged is also sent when seedPermissions() sets the boxes one by one. Reacting
            // then would rebuild the text from a half-filled grid.
            if (mSeedingPermissions) return;
            if (box->checkState() == Qt::PartiallyChecked) {
                // The guard is raised around the correction because setCheckState() sends the same
                // signal again and would re-enter this handler.
                mSeedingPermissions = true;
                box->setCheckState(Qt::Checked);
                mSeedingPermissions = false;
            }
            // Once the user has decided, the box switches only between checked and unchecked;
            // seedPermissions() makes it three-state again where the items differ.
            box->setTristate(false);
            // Comes after the box has its final state, because currentPermissions() reads the
            // boxes and leaves a mixed one out of the mask.
            updatePermissionsString();
            updateApplyButton();
        });
    }
    GuardedConnect(permissionStyleButton, &QToolButton::clicked, this, [this] {
        // The Alt key is read at the moment of the click: held, it steps back through the styles
        // instead of forward.
        changeUnixPermissionStyle((QApplication::keyboardModifiers() & Qt::AltModifier) != 0);
    });
    GuardedConnect(getFilesAsPopUpButton, &QComboBox::activated, this, [this] { transferModeChosen(); });
    for (QRadioButton* button : {saveFileRadioButton, saveAndOpenFileRadioButton, editFileRadioButton})
        GuardedConnect(button, &QRadioButton::clicked, this, [this] { afterTransferActionChosen(); });
    // The lambdas capture nothing, so they convert to the plain function pointer that
    // rememberSection() takes.
    rememberSection(generalSectionVisible, [](bool open) { InfoWindowPreferences::GeneralPaneOpen().Set(open); return true; });
    rememberSection(nameSectionVisible, [](bool open) { InfoWindowPreferences::NamePaneOpen().Set(open); return true; });
    rememberSection(ownershipSectionVisible,
                    [](bool open) { InfoWindowPreferences::OwnershipPaneOpen().Set(open); return true; });
    rememberSection(transferOptionsSectionVisible,
                    [](bool open) { InfoWindowPreferences::TransferPaneOpen().Set(open); return true; });
}

// Stores the open state whenever the flag changes, whether through a click or from code. The flag
// is used only to connect here, but the function pointer is copied into the handler. The value
// returned by "store" is not used.
void InfoWindowController::rememberSection(ObservableFlag& visible, bool (*store)(bool))
{
    GuardedConnect(&visible, &ObservableFlag::valueChanged, this, [this, store](bool open) {
        store(open);
        // Opening or closing Name or Ownership can show or hide the Apply row, so its state is
        // worked out again here.
        updateApplyButton();
    });
}
