// The mirror window's controls, its settings and the rule of its buttons.
#include "ui/default_button.h"
#include "ui/mirror/mirror_window_controller.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/documents/mirror_hosts.h"
#include "engine/documents/mirror_start.h"
#include "model/remote_item_spec.h"
#include "ui/guarded_connect.h"
#include "ui/security_lock_icon.h"

#include <QCheckBox>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

namespace {

QString Text(const char* key, const char* comment) { return QString::fromStdString(LocalizedString(key, comment)); }

// Every control a person can act on, or read, has a name for tests and for
// screen readers.
template <class Widget>
Widget* Named(Widget* widget, const char* objectName, const QString& accessibleName)
{
    // Returns the widget with its own type, so that a control can be created, named and stored in
    // one expression.
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
    return widget;
}

// A host or user name: shown, not typed, and drawn flat on the window's
// background so that it does not look like a field to type in.
QLineEdit* LocationField(QWidget* parent, const char* objectName, const QString& accessibleName)
{
    auto* field = Named(new QLineEdit(parent), objectName, accessibleName);
    // Being read-only is also what enableTextField and disableTextField go by when they choose the
    // background, so a field made editable would lose its flat look there.
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

// A folder's path, which the user may type: the side takes the typed folder
// when the typing ends.
QLineEdit* PathField(QWidget* parent, const char* objectName, const QString& accessibleName)
{
    // The field stays editable, so the palette methods leave it the usual background of an input
    // field.
    return Named(new QLineEdit(parent), objectName, accessibleName);
}

}  // namespace

// The order matters. The window's layout must exist before buildDirectionAndButtons asks for it,
// all controls must exist before wireControls connects them, and the clearing calls at the end
// write into the finished fields and set the buttons. A new window thus starts with no folder or
// location, with mirroring from left to right.
MirrorWindowController::MirrorWindowController() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("MirrorWindowController"));
    setWindowTitle(Text("Mirror", "Mirror window: title"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    buildLeftSide();
    buildRightSide();
    auto* sides = new QHBoxLayout;
    sides->addWidget(mLeftTabView, 1);
    sides->addWidget(mRightRemoteView, 1);
    layout->addLayout(sides);
    buildDirectionAndButtons();
    wireControls();
    clearLocalTab();
    clearLeftRemoteTab();
    clearRightRemoteTab();
    setMirrorLeftToRight(true);
}

MirrorWindowController::~MirrorWindowController() = default;

void MirrorWindowController::buildLeftSide()
{
    mLeftTabView = Named(new QTabWidget(this), "leftTabView", Text("Left side", "Mirror window: left side tabs"));
    // The first tab added becomes the current one, so a new window shows the Local tab.
    mLeftLocalView = new MirrorSetupView(mLeftTabView, true);
    mLeftLocalView->setObjectName(QStringLiteral("Local"));
    mLeftLocalView->setDelegate(this);
    auto* local = new QFormLayout(mLeftLocalView);
    mLeftLocalPathTextField = PathField(mLeftLocalView, "leftLocalPathTextField", Text("Folder", "Mirror window: left folder"));
    local->addRow(Text("Folder:", "Mirror window: left folder label"), mLeftLocalPathTextField);
    mLeftChooseFolderButton = Named(new QPushButton(Text("Choose…", "Mirror window: choose button"), mLeftLocalView),
                                    "leftChooseLocalFolderButton", Text("Choose folder", "Mirror window: choose folder button"));
    local->addRow(QString(), mLeftChooseFolderButton);
    mLeftTabView->addTab(mLeftLocalView, Text("Local", "Mirror window: local tab"));

    // This view accepts local items although it shows a remote side: a folder dragged over it is
    // then reported to the window, which switches to the Local tab during the drag.
    mLeftRemoteView = new MirrorSetupView(mLeftTabView, true);
    mLeftRemoteView->setObjectName(QStringLiteral("Remote"));
    mLeftRemoteView->setDelegate(this);
    auto* remote = new QFormLayout(mLeftRemoteView);
    mLeftRemoteHostTextField = LocationField(mLeftRemoteView, "leftRemoteHostTextField", Text("Left host", "Mirror window: left host"));
    mLeftRemoteUserTextField = LocationField(mLeftRemoteView, "leftRemoteUserTextField", Text("Left user", "Mirror window: left user"));
    mLeftRemotePathTextField = PathField(mLeftRemoteView, "leftRemotePathTextField", Text("Left path", "Mirror window: left path"));
    mLeftRemoteSecurityImage = Named(new QLabel(mLeftRemoteView), "leftRemoteSecurityImage", Text("Left security", "Mirror window: left lock"));
    remote->addRow(Text("Host:", "Mirror window: host label"), mLeftRemoteHostTextField);
    remote->addRow(Text("User:", "Mirror window: user label"), mLeftRemoteUserTextField);
    remote->addRow(Text("Path:", "Mirror window: path label"), mLeftRemotePathTextField);
    remote->addRow(QString(), mLeftRemoteSecurityImage);
    auto* buttons = new QHBoxLayout;
    mLeftChooseLocationButton = Named(new QPushButton(Text("Choose…", "Mirror window: choose button"), mLeftRemoteView),
                                      "leftChooseRemoteLocationButton", Text("Choose left location", "Mirror window: choose left location"));
    mLeftRemotePopUpButton = Named(new QPushButton(Text("Transfer Windows", "Mirror window: remote pop-up"), mLeftRemoteView),
                                   "leftRemotePopUpButton", Text("Left transfer windows", "Mirror window: left pop-up"));
    // The menu starts empty and belongs to the button; populateRemotePopUpButton fills it when it
    // is about to open.
    mLeftRemotePopUpButton->setMenu(new QMenu(mLeftRemotePopUpButton));
    buttons->addWidget(mLeftChooseLocationButton);
    buttons->addWidget(mLeftRemotePopUpButton);
    remote->addRow(QString(), buttons);
    mLeftTabView->addTab(mLeftRemoteView, Text("Remote", "Mirror window: remote tab"));
}

void MirrorWindowController::buildRightSide()
{
    // The right side is always remote, so its view refuses local folders, unlike the two views on
    // the left.
    mRightRemoteView = new MirrorSetupView(this, false);
    mRightRemoteView->setObjectName(QStringLiteral("rightRemoteView"));
    mRightRemoteView->setDelegate(this);
    auto* box = new QVBoxLayout(mRightRemoteView);
    auto* group = new QGroupBox(Text("Remote", "Mirror window: right side"), mRightRemoteView);
    box->addWidget(group);
    auto* form = new QFormLayout(group);
    mRightRemoteHostTextField = LocationField(group, "rightRemoteHostTextField", Text("Right host", "Mirror window: right host"));
    mRightRemoteUserTextField = LocationField(group, "rightRemoteUserTextField", Text("Right user", "Mirror window: right user"));
    mRightRemotePathTextField = PathField(group, "rightRemotePathTextField", Text("Right path", "Mirror window: right path"));
    mRightRemoteSecurityImage = Named(new QLabel(group), "rightRemoteSecurityImage", Text("Right security", "Mirror window: right lock"));
    form->addRow(Text("Host:", "Mirror window: host label"), mRightRemoteHostTextField);
    form->addRow(Text("User:", "Mirror window: user label"), mRightRemoteUserTextField);
    form->addRow(Text("Path:", "Mirror window: path label"), mRightRemotePathTextField);
    form->addRow(QString(), mRightRemoteSecurityImage);
    auto* buttons = new QHBoxLayout;
    mRightChooseLocationButton = Named(new QPushButton(Text("Choose…", "Mirror window: choose button"), group),
                                       "rightChooseRemoteLocationButton", Text("Choose right location", "Mirror window: choose right location"));
    mRightRemotePopUpButton = Named(new QPushButton(Text("Transfer Windows", "Mirror window: remote pop-up"), group),
                                    "rightRemotePopUpButton", Text("Right transfer windows", "Mirror window: right pop-up"));
    mRightRemotePopUpButton->setMenu(new QMenu(mRightRemotePopUpButton));
    buttons->addWidget(mRightChooseLocationButton);
    buttons->addWidget(mRightRemotePopUpButton);
    form->addRow(QString(), buttons);
}

void MirrorWindowController::buildDirectionAndButtons()
{
    // The cast relies on the constructor having installed a QVBoxLayout on the window.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* direction = new QHBoxLayout;
    // Both radio buttons have the window as parent, which makes them exclude each other;
    // setMirrorLeftToRight depends on that.
    mMirrorLeftToRightButton = Named(new QRadioButton(Text("Left to right", "Mirror window: direction"), this),
                                     "mirrorLeftToRightButton", Text("Mirror left to right", "Mirror window: direction"));
    mMirrorRightToLeftButton = Named(new QRadioButton(Text("Right to left", "Mirror window: direction"), this),
                                     "mirrorRightToLeftButton", Text("Mirror right to left", "Mirror window: direction"));
    direction->addWidget(mMirrorLeftToRightButton);
    direction->addWidget(mMirrorRightToLeftButton);
    direction->addStretch(1);
    layout->addLayout(direction);
    mDeleteStrayItemsCheckbox =
        Named(new QCheckBox(Text("Delete stray items at destination", "Mirror window: delete strays check box"), this),
              "deleteStrayItemsCheckbox", Text("Delete stray items at destination", "Mirror window: delete strays check box"));
    layout->addWidget(mDeleteStrayItemsCheckbox);
    auto* buttons = new QHBoxLayout;
    mHelpButton = Named(new QPushButton(QStringLiteral("?"), this), "helpButton", Text("Help", "Mirror window: help button"));
    mSaveButton = Named(new QPushButton(Text("Save…", "Mirror window: save button"), this), "saveButton",
                        Text("Save", "Mirror window: save button"));
    mMirrorButton = Named(new QPushButton(Text("Mirror", "Mirror window: mirror button"), this), "mirrorButton",
                          Text("Mirror", "Mirror window: mirror button"));
    PressOnReturn(this, mMirrorButton);
    buttons->addWidget(mHelpButton);
    buttons->addStretch(1);
    buttons->addWidget(mSaveButton);
    buttons->addWidget(mMirrorButton);
    layout->addLayout(buttons);
}

// The buttons and boxes are connected through clicked, which Qt emits for the user's clicks but
// not for setChecked. Settings made in code, as the seed methods do, therefore bring up no warning
// sheet.
void MirrorWindowController::wireControls()
{
    GuardedConnect(mLeftChooseFolderButton, &QPushButton::clicked, this, [this] { leftChooseLocalFolder(); });
    GuardedConnect(mLeftChooseLocationButton, &QPushButton::clicked, this, [this] { leftChooseRemoteLocation(); });
    GuardedConnect(mRightChooseLocationButton, &QPushButton::clicked, this, [this] { rightChooseRemoteLocation(); });
    // Filling the menu just before it shows keeps its list of transfer windows current without
    // watching those windows.
    GuardedConnect(mLeftRemotePopUpButton->menu(), &QMenu::aboutToShow, this,
                   [this] { populateRemotePopUpButton(mLeftRemotePopUpButton, true); });
    GuardedConnect(mRightRemotePopUpButton->menu(), &QMenu::aboutToShow, this,
                   [this] { populateRemotePopUpButton(mRightRemotePopUpButton, false); });
    GuardedConnect(mMirrorLeftToRightButton, &QRadioButton::clicked, this, [this] { leftToRight(); });
    GuardedConnect(mMirrorRightToLeftButton, &QRadioButton::clicked, this, [this] { rightToLeft(); });
    GuardedConnect(mDeleteStrayItemsCheckbox, &QCheckBox::clicked, this, [this] { deleteStrayItems(); });
    GuardedConnect(mHelpButton, &QPushButton::clicked, this, [this] { help(); });
    GuardedConnect(mSaveButton, &QPushButton::clicked, this, [this] { saveAs(); });
    GuardedConnect(mMirrorButton, &QPushButton::clicked, this, [this] { mirror(); });
    // The tab in front decides whether the folder or the left location counts, so a switch by the
    // user must set the buttons again.
    GuardedConnect(mLeftTabView, &QTabWidget::currentChanged, this, [this] { updateButtons(); });
    for (QLineEdit* field : {mLeftLocalPathTextField, mLeftRemotePathTextField, mRightRemotePathTextField})
        GuardedConnect(field, &QLineEdit::editingFinished, this, [this] { takeTypedPaths(); });
}

// Runs when typing ends in any of the three path fields and compares each with the value its side
// holds, so fields that were not changed are left alone. Writing text back with setText does not
// emit editingFinished, so the method does not set itself off.
void MirrorWindowController::takeTypedPaths()
{
    // A typed folder that exists becomes the left folder; any other text
    // gives way to the folder the side holds, so what is shown is used.
    if (mLeftFolder && mLeftLocalPathTextField->text() != QString::fromStdString(mLeftFolder->GetPath())) {
        const QString typed = mLeftLocalPathTextField->text().trimmed();
        if (!typed.isEmpty() && QFileInfo(typed).isDir()) {
            // The path is made absolute and tidied before it is kept: "/data/a/../b/" becomes
            // "/data/b". A relative path is resolved against the current directory of the process.
            setLeftFolder(Utilities::FileRef(QDir::cleanPath(QFileInfo(typed).absoluteFilePath()).toStdString(), true));
        } else {
            // Setting the same folder again writes its path back over the rejected text.
            setLeftFolder(mLeftFolder);
        }
    }
    // One routine serves both remote sides. It goes through the side's setter, not straight to the
    // member, so that the fields and the buttons follow the change.
    const auto takePath = [this](const ItemAccessSpecConstPtr& spec, QLineEdit* field,
                                 void (MirrorWindowController::*set)(ItemAccessSpecConstPtr)) {
        // A side without a location shows the "none" text in its path field, which must not be
        // read as a path.
        if (!spec) return;
        const RemoteItemSpecConstPtr remote = spec->GetRemoteItemSpec();
        const std::string typed = field->text().trimmed().toStdString();
        if (typed == remote->GetPath()) return;
        // Starting from the held location means that an empty text, or one that makes the
        // construction throw, ends in showing the old path again.
        ItemAccessSpecConstPtr changed = spec;
        if (!typed.empty()) {
            try {
                // The held item is const, so a new one is built with the typed path. Protocol,
                // host, port, user, password and security options carry over: typing "/b" over
                // "/a" stays on the same server and account.
                auto location = boost::make_shared<RemoteItemSpec>(*remote->GetProtocol(), remote->GetHost(),
                                                                   remote->GetPort(), remote->GetUser(),
                                                                   remote->GetPassword(), typed,
                                                                   remote->GetSecurityOptions());
                // The session options belong to the location, not to the remote item, and have to
                // be carried over separately.
                changed = boost::make_shared<ItemAccessSpec>(location, spec->GetSessionOptions());
            } catch (...) {
                LogCurrentException();  // the side keeps its folder
            }
        }
        (this->*set)(changed);
    };
    takePath(mLeftAccessSpec, mLeftRemotePathTextField, &MirrorWindowController::setLeftAccessSpec);
    takePath(mRightAccessSpec, mRightRemotePathTextField, &MirrorWindowController::setRightAccessSpec);
}

void MirrorWindowController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the moment the window becomes active matters; the same event also arrives when it stops
    // being so.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // Qt calls this handler directly, and an exception must not pass through its event loop.
    try {
        updateButtons();
    } catch (...) {
        LogCurrentException();
    }
}

// show alone would leave a window that is already open behind the others, so it is also raised and
// activated.
void MirrorWindowController::showWindow()
{
    show();
    raise();
    activateWindow();
}

// ---- Settings ----

bool MirrorWindowController::mirrorLeftToRight() const { return mMirrorLeftToRightButton->isChecked(); }

void MirrorWindowController::setMirrorLeftToRight(bool leftToRight)
{
    // Qt ignores unchecking the checked button of an exclusive pair. When changing to right to
    // left, this line therefore has no effect, and checking the other button on the next line
    // clears this one. Both lines together give the right state for either value.
    mMirrorLeftToRightButton->setChecked(leftToRight);
    mMirrorRightToLeftButton->setChecked(!leftToRight);
}

// There is no separate flag: the tab in front is the setting, whether the user or the code chose
// it.
bool MirrorWindowController::leftIsLocal() const { return mLeftTabView->currentWidget() == mLeftLocalView; }

void MirrorWindowController::setLeftIsLocal(bool local)
{
    mLeftTabView->setCurrentWidget(local ? static_cast<QWidget*>(mLeftLocalView) : mLeftRemoteView);
    // The tab widget signals only a real change of tab, so this call covers the case where the
    // wanted tab is already in front.
    updateButtons();
}

bool MirrorWindowController::deleteStrays() const { return mDeleteStrayItemsCheckbox->isChecked(); }

void MirrorWindowController::setDeleteStrays(bool deleteStrays) { mDeleteStrayItemsCheckbox->setChecked(deleteStrays); }

// Keeps the folder and its field in step. Without a folder the field is disabled and shows the
// "none" text; either way the buttons are set again, as a mirror may have become possible or
// impossible.
void MirrorWindowController::setLeftFolder(const std::optional<Utilities::FileRef>& folder)
{
    mLeftFolder = folder;
    if (mLeftFolder) {
        enableTextField(mLeftLocalPathTextField);
        mLeftLocalPathTextField->setText(QString::fromStdString(mLeftFolder->GetPath()));
    } else {
        disableTextField(mLeftLocalPathTextField);
    }
    updateButtons();
}

void MirrorWindowController::setLeftAccessSpec(ItemAccessSpecConstPtr spec)
{
    mLeftAccessSpec = std::move(spec);
    // The argument has been moved from and is empty by now, so the member is what gets shown.
    // Passing a null location clears the side.
    showLocation(mLeftAccessSpec, mLeftRemoteHostTextField, mLeftRemoteUserTextField, mLeftRemotePathTextField,
                 mLeftRemoteSecurityImage);
    updateButtons();
}

void MirrorWindowController::setRightAccessSpec(ItemAccessSpecConstPtr spec)
{
    mRightAccessSpec = std::move(spec);
    // Same order as on the left: store first, then show the member, then set the buttons, which
    // read both locations.
    showLocation(mRightAccessSpec, mRightRemoteHostTextField, mRightRemoteUserTextField, mRightRemotePathTextField,
                 mRightRemoteSecurityImage);
    updateButtons();
}

void MirrorWindowController::showLocation(const ItemAccessSpecConstPtr& spec, QLineEdit* host, QLineEdit* user,
                                          QLineEdit* path, QLabel* lock)
{
    // Without a location there is no protocol or protection to show, so the lock is hidden while
    // the three fields show the "none" text.
    if (!spec) {
        for (QLineEdit* field : {host, user, path}) disableTextField(field);
        lock->hide();
        return;
    }
    const RemoteItemSpecConstPtr remote = spec->GetRemoteItemSpec();
    for (QLineEdit* field : {host, user, path}) enableTextField(field);
    host->setText(QString::fromStdString(remote->GetHost()));
    user->setText(QString::fromStdString(remote->GetUser()));
    path->setText(QString::fromStdString(remote->GetPath()));
    const SecurityOptionsPtr options = remote->GetSecurityOptions();
    SetSecurityLockIcon(*lock, *remote->GetProtocol(), options->GetAuthType(), options->GetProtectionType());
}

void MirrorWindowController::enableTextField(QLineEdit* field)
{
    field->setEnabled(true);
    // A fresh palette drops the grey text colour that disableTextField set. It drops the flat
    // background too, so that is set again for read-only fields.
    QPalette palette;
    if (field->isReadOnly()) palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
}

// The "none" text becomes the field's real content, so code that reads a path must first check
// that the side holds a folder or location, as takeTypedPaths does.
void MirrorWindowController::disableTextField(QLineEdit* field)
{
    field->setEnabled(false);
    field->setText(Text("None (localize for Mirror window)", "Mirror window: no item selected"));
    QPalette grey;
    if (field->isReadOnly()) grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    grey.setColor(QPalette::Text, Qt::gray);
    field->setPalette(grey);
}

// The folder panel, a local drop and seedWithFolder all end here. The buttons are set after each
// step, and the second time both the tab and the folder are the new ones.
void MirrorWindowController::setupLocalTab(const Utilities::FileRef& folder)
{
    setLeftIsLocal(true);
    setLeftFolder(folder);
}

// Brings the Remote tab forward as well, because a left location counts only while that tab is in
// front.
void MirrorWindowController::setupLeftRemoteTab(ItemAccessSpecConstPtr spec)
{
    setLeftIsLocal(false);
    setLeftAccessSpec(std::move(spec));
}

// The right side has no tabs, so setting its location is all there is to do.
void MirrorWindowController::setupRightRemoteTab(ItemAccessSpecConstPtr spec) { setRightAccessSpec(std::move(spec)); }
void MirrorWindowController::clearLocalTab() { setLeftFolder(std::nullopt); }
void MirrorWindowController::clearLeftRemoteTab() { setLeftAccessSpec({}); }
void MirrorWindowController::clearRightRemoteTab() { setRightAccessSpec({}); }

// ---- Seeds ----

void MirrorWindowController::seedWithUpload(bool upload, bool deleteStrays)
{
    // Each seed method sets the tab, the direction, the check box and all three locations, so
    // nothing from an earlier use of the window remains. The local side is on the left, which
    // makes an upload left to right: false for upload selects right to left.
    setLeftIsLocal(true);
    setMirrorLeftToRight(upload);
    setDeleteStrays(deleteStrays);
    clearLocalTab();
    clearLeftRemoteTab();
    clearRightRemoteTab();
}

// Only the remote side is known here, so Mirror and Save stay disabled until the user picks a
// local folder.
void MirrorWindowController::seedWithAccessSpec(ItemAccessSpecConstPtr spec, bool upload, bool deleteStrays)
{
    setLeftIsLocal(true);
    setMirrorLeftToRight(upload);
    setDeleteStrays(deleteStrays);
    clearLocalTab();
    clearLeftRemoteTab();
    setupRightRemoteTab(std::move(spec));
}

// With the folder and a location both given, the local rule in updateButtons is met and the window
// can be used at once.
void MirrorWindowController::seedWithFolder(const Utilities::FileRef& folder, ItemAccessSpecConstPtr spec,
                                            bool upload, bool deleteStrays)
{
    setLeftIsLocal(true);
    setMirrorLeftToRight(upload);
    setDeleteStrays(deleteStrays);
    setupLocalTab(folder);
    clearLeftRemoteTab();
    setupRightRemoteTab(std::move(spec));
}

// Both sides are remote here, so the direction is given as left to right and not as an upload.
void MirrorWindowController::seedWithLeftAccessSpec(ItemAccessSpecConstPtr left, ItemAccessSpecConstPtr right,
                                                    bool leftToRight, bool deleteStrays)
{
    setLeftIsLocal(false);
    setMirrorLeftToRight(leftToRight);
    setDeleteStrays(deleteStrays);
    setupLeftRemoteTab(std::move(left));
    // Clearing the folder does not touch the tabs, so the Remote tab stays in front.
    clearLocalTab();
    setupRightRemoteTab(std::move(right));
}

// Mirror and Save follow one rule: both sides must be set, and two remote sides must also be
// apart. The setters call this after each change, and so do a switch of tab and the activation of
// the window.
void MirrorWindowController::updateButtons()
{
    if (mMirrorButton == nullptr || mLeftTabView == nullptr) return;  // still being built
    const bool local = leftIsLocal();
    // Only the left side in front counts. With a folder set, no left location and a right
    // location, the Local tab is complete, and switching to Remote makes it incomplete.
    const bool complete = mRightAccessSpec && (local ? mLeftFolder.has_value() : bool(mLeftAccessSpec));
    if (complete && !local) {
        // The two host names may name one server: their addresses are looked
        // up in the background, and the buttons are set again on each answer.
        QPointer<MirrorWindowController> self(this);
        // The window may close before an answer arrives, hence the guarded pointer. Both locations
        // are known to be set here, because complete was tested first.
        StartHostLookups({mLeftAccessSpec->GetRemoteItemSpec()->GetHost(), mRightAccessSpec->GetRemoteItemSpec()->GetHost()},
                         [self] {
                             if (self) self->updateButtons();
                         });
    }
    // A local folder and a remote location need no comparison. MirrorSidesAreApart is reached only
    // when both remote locations are set, so it gets no null from here.
    const bool enabled = complete && (local || MirrorSidesAreApart(mLeftAccessSpec, mRightAccessSpec));
    mMirrorButton->setEnabled(enabled);
    mSaveButton->setEnabled(enabled);
}
