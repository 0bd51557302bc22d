// The window itself: its lifecycle, the eight panes built in code, pane
// selection with the window fitted to the pane, and seeding.
#include "ui/prefs/preferences_window_controller.h"

#include "core/exception_logging.h"
#include "engine/services/capability_cache.h"
#include "prefs/preferences_table.h"
#include "prefs/user_defaults_storage.h"
#include "types/abstract_type.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/prefs/check_box_preference_binding.h"
#include "ui/prefs/pop_up_buttons.h"
#include "ui/prefs/shortcuts_menu_controller.h"
#include "ui/window_placement.h"
#include "webmap/webview_mappings_controller.h"

#include "platform/user_defaults.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Holds the open window without owning it. The QPointer turns null by itself once the window is
// destroyed, so a stale address is never handed out.
QPointer<PreferencesWindowController>& SharedController()
{
    static QPointer<PreferencesWindowController> controller;
    return controller;
}

// The title serves twice: translated as the tab's caption, and untranslated with "Pane" added as
// the page's object name. Changing it therefore also renames the widget.
struct HelpPane {
    const char* title;
    const char* helpObjectName;
    const char* anchor;
};

// The order must match the builder table in the constructor, as both are read with the same index.
// That index plus one is what the selected-pane preference stores: Proxy, at index 4, is saved as
// 5. Moving a row changes which pane a saved number opens.
const HelpPane kPanes[PreferencesWindowController::kPaneCount] = {
    {"General", "generalPaneHelp", "Preferences:GeneralPreferences"},
    {"Download", "downloadPaneHelp", "Preferences:DownloadPreferences"},
    {"Upload", "uploadPaneHelp", "Preferences:UploadPreferences"},
    {"WebView", "webviewPaneHelp", "Preferences:WebViewPreferences"},
    {"Proxy", "proxyPaneHelp", "Preferences:ProxyPreferences"},
    {"Security", "securityPaneHelp", "Preferences:SecurityPreferences"},
    {"Miscellaneous", "miscellaneousPaneHelp", "Preferences:MiscPreferences"},
    {"Obscure", "obscurePaneHelp", "Preferences:ObscurePreferences"},
};

// The preference bindings in the order they are made.
struct PreferenceBinding {
    // Has to equal the name a pane builder gave to checkbox(), since that is how seedCheckboxes
    // finds the box. For an unmatched name the lookup returns null, and that null is what the
    // binding would be made with.
    const char* outlet;
    Preference<bool>* preference;
    // Four characters, which FourCharCodeOf turns into one number when the binding is made.
    const char* code;
};

const PreferenceBinding kPreferenceBindings[] = {
    {"bounceIconInDockCheckbox", &NotifyBlinkIcon, "pBli"},
    {"usePassiveModeTransfersCheckbox", &PreferPassiveMode, "pPSV"},
    {"keepConnectionsAliveCheckbox", &TickleServer, "pTkl"},
    {"showNewConnectionCheckbox", &ShowConnectWindow, "pSSD"},
    {"downloadOverwriteCheckbox", &OverwriteFiles, "pOvw"},
    {"downloadSkipPermissionErrorsCheckbox", &IgnoreDownloadPermissionErrors, "pDer"},
    {"warnBeforeSendingPasswordCheckbox", &WarnInsecurePassword, "pWIP"},
    {"askBeforeAcceptingSSHKeysCheckbox", &AskAboutUnknownHosts, "pAAU"},
    {"useListMinusALCheckbox", &UnixListDashAL, "pUL-"},
    {"omitDotFilesCheckbox", &OmitDotFiles, "pODF"},
    {"useCaseSensitiveSortingCheckbox", &CaseSensitiveNames, "pCSN"},
    {"sortFoldersBeforeFilesCheckbox", &FoldersFirstSorting, "pFFS"},
    {"treatMysteryItemsAsFilesCheckbox", &MysteryItemsAreFiles, "pMIF"},
    {"allowDuplicateConnectionsCheckbox", &PowerUserAsync, "pADC"},
    {"ignoreFileListCacheCheckbox", &IgnoreCache, "pIgC"},
    {"checkForUpdatesCheckbox", &AutoCheckForUpdates, "pACU"},
    {"encodeDecodeNamesCheckbox", &EncodedNames, "pEcN"},
    {"useMD5ForSKeyCheckbox", &SkeyMD5, "pSM5"},
    {"doNotUseMDTMCheckbox", &NoMdtm, "p!MD"},
    {"useTypeICheckbox", &UseTypeImage, "pTpI"},
    {"doNotPreserveModificationDatesCheckbox", &DontPreserveDates, "p!PD"},
    {"uploadSkipDotFilesCheckbox", &DontUploadDotFiles, "pDUD"},
    {"uploadUseDirectServerToServerTransfersCheckbox", &FancyTransfers, "pDXf"},
    {"editUseTextModeTransfers", &TextModeEditTransfers, "pTMX"},
};

// Like PreferenceBinding, but the setting belongs to a file type, named by its identifier, and not
// to a Preference object.
struct TypeBinding {
    const char* outlet;
    const char* identifier;
    const char* code;
};

const TypeBinding kTypeBindings[] = {
    {"addBinHexExtensionCheckbox", "com.apple.binhex-archive", "pAHS"},
    {"addMacBinaryExtensionCheckbox", "com.apple.macbinary-archive", "pABS"},
    {"addTextExtensionCheckbox", "public.text", "pATS"},
    {"addOtherExtensionCheckbox", "public.data", "pAIS"},
};

// The AppleSingle type, whose auto-decode setting has a box of its own.
const LazyType& LazyTypeAppleSingle()
{
    // Built on the first call and kept for the run, so the seeding code and the box's toggle
    // handler work on the same object.
    static const LazyType type("com.ludralabs.applesingle");
    return type;
}

// The action run when the passive-mode setting changes. It resets all data connection logic unless
// SetDataConnectionLogicReset has put another function in its place; being returned by reference
// is what lets it be replaced.
std::function<void()>& DataConnectionLogicReset()
{
    static std::function<void()> reset = [] { ResetAllDataConnectionLogic(); };
    return reset;
}

// Top alignment keeps the rows together and leaves spare height below them, which matters while a
// pane is given more room than it needs.
QVBoxLayout* Column(QWidget* pane)
{
    auto* column = new QVBoxLayout(pane);
    column->setAlignment(Qt::AlignTop);
    return column;
}

}  // namespace

void SynchronizeApplicationDefaults()
{
    PreferenceStorageDetail::SynchronizeDomain(platform::kApplicationDomain);
}

// Null while no preferences window is open; asking does not make one. ShowPreferencesWindow does
// that.
PreferencesWindowController* PreferencesWindowController::sharedController()
{
    return SharedController().data();
}

// Takes effect even after the window was seeded, because the passive-mode hook looks the function
// up each time it runs. An empty function turns the reset off.
void PreferencesWindowController::SetDataConnectionLogicReset(std::function<void()> reset)
{
    DataConnectionLogicReset() = std::move(reset);
}

void ShowPreferencesWindow()
{
    // The comma expression makes this a call that runs once per process: the initializer of a
    // local static is evaluated on the first pass only, however many windows are opened later.
    static const bool refreshInstalled = (InstallPreferencesWebViewRefresh(), true);
    (void)refreshInstalled;
    PreferencesWindowController* controller = SharedController().data();
    if (controller == nullptr) {
        controller = new PreferencesWindowController;
        // Registered before loading and seeding, so that sharedController() already answers for
        // anything those two steps reach.
        SharedController() = controller;
        // The order matters. Loading puts the fixed items into the shortcut menu before seed()
        // fills in the current values, and centring comes last because seed() ends by fitting the
        // window to its pane, which settles the size. A window that is already open skips all of
        // this and keeps its place and contents.
        controller->windowDidLoad();
        controller->seed();
        CentreOnScreen(controller);
    }
    controller->show();
    controller->raise();
    controller->activateWindow();
}

PreferencesWindowController::PreferencesWindowController() : QWidget(nullptr, Qt::Window)
{
    setObjectName("PreferencesWindowController");
    setWindowTitle(tr("Preferences"));
    setAccessibleName(tr("Preferences"));
    // Closing deletes the window instead of hiding it, so each opening after a close builds and
    // seeds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);

    mTabView = new QTabWidget(this);
    mTabView->setObjectName("tabView");
    mTabView->setAccessibleName(tr("Preference panes"));
    // Indexed together with kPanes, so an entry must stand at the same position in both tables.
    QWidget* (PreferencesWindowController::*const builders[kPaneCount])() = {
        &PreferencesWindowController::buildGeneralPane,  &PreferencesWindowController::buildDownloadPane,
        &PreferencesWindowController::buildUploadPane,   &PreferencesWindowController::buildWebViewPane,
        &PreferencesWindowController::buildProxyPane,    &PreferencesWindowController::buildSecurityPane,
        &PreferencesWindowController::buildMiscellaneousPane, &PreferencesWindowController::buildObscurePane,
    };
    for (int pane = 0; pane < kPaneCount; ++pane) {
        // The builder runs first and its content is then wrapped together with the help button. It
        // is the wrapping page, not the content, that becomes the tab and carries the "...Pane"
        // object name.
        QWidget* page = paneWithHelp((this->*builders[pane])(), kPanes[pane].helpObjectName, kPanes[pane].anchor);
        page->setObjectName(QString(kPanes[pane].title) + "Pane");
        mTabView->addTab(page, tr(kPanes[pane].title));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTabView);
    // The window is as tall as its selected pane, not as its tallest.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Only a first size, for the tallest pane; fitWindowToPane corrects it once a pane is
    // selected.
    resize(sizeHint());
    // Must follow the loop above, because it connects fields the builders create. It must also
    // follow the addTab calls: adding the first tab emits currentChanged, which would otherwise be
    // stored as the user's choice of pane 1 and overwrite the saved one.
    wireTextFields();
}

PreferencesWindowController::~PreferencesWindowController()
{
    // Covers a window destroyed without being closed first. The comparison is needed because Qt
    // deletes a closed window later, from the event loop; by then the shared pointer may already
    // name its successor, which must not be forgotten.
    if (SharedController().data() == this) SharedController() = nullptr;
}

void PreferencesWindowController::closeEvent(QCloseEvent* event)
{
    // windowWillClose: the shared controller goes; the next show makes a
    // new one. The lists kept for the run stay.
    if (SharedController().data() == this) SharedController() = nullptr;
    event->accept();
}

// Runs work and turns any exception into a log entry and an alert on this window, so nothing
// thrown gets out into Qt's signal delivery. The caller is not told of the failure and simply goes
// on, which is what lets seed() run its steps independently. Only a std::exception has a text to
// show as detail.
void PreferencesWindowController::Attempt(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& failure) {
        LogCurrentException();
        LudraController::ErrorAlertSheet(this, "A preference could not be shown or changed.", failure.what(),
                                         std::nullopt, {});
    } catch (...) {
        LogCurrentException();
        LudraController::ErrorAlertSheet(this, "A preference could not be shown or changed.", std::nullopt,
                                         std::nullopt, {});
    }
}

// ---- Building ----

QWidget* PreferencesWindowController::paneWithHelp(QWidget* content, const char* helpObjectName, const char* anchor)
{
    // Made without a parent: the layout reparents the content to this page, and addTab then hands
    // the page to the tab view, which deletes it with the window.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(content);
    auto* help = new QPushButton(tr("?"));
    help->setObjectName(helpObjectName);
    help->setAccessibleName(tr("Help"));
    help->setToolTip(tr("Help"));
    // Makes the button nearly square, as wide as its preferred height plus 4: a height of 24 gives
    // a width of 28.
    help->setFixedWidth(help->sizeHint().height() + 4);
    // The lambda keeps the bare pointer, so the anchor must outlive the window. The ones passed in
    // are string literals from kPanes, which last for the whole run.
    GuardedConnect(help, &QPushButton::clicked, this,
                   [anchor] { LudraController::sharedController().displayHelpAnchor(anchor); });
    auto* row = new QHBoxLayout;
    row->addWidget(help);
    row->addStretch();
    column->addLayout(row);
    return page;
}

// Besides making the box, it records it under its name for findCheckbox; a box made any other way
// cannot be reached by the binding tables. The box has no parent until the caller adds it to a
// layout.
QCheckBox* PreferencesWindowController::checkbox(const char* name, const QString& title)
{
    auto* box = new QCheckBox(title);
    box->setObjectName(name);
    box->setAccessibleName(title);
    mCheckboxes.emplace_back(name, box);
    return box;
}

// A linear search in which the first match wins, so a name used for two boxes would leave the
// second one unbound. Null when no box has the name.
QCheckBox* PreferencesWindowController::findCheckbox(const std::string& name) const
{
    for (const auto& [outlet, box] : mCheckboxes) {
        if (outlet == name) return box;
    }
    return nullptr;
}

// Returns the very button it was given, but as a plain QPushButton, so callers that pass a
// subclass cast the result back. The menu is a child of the button and is deleted with it.
QPushButton* PreferencesWindowController::popUpButton(QPushButton* button, const char* name,
                                                      const QString& accessibleName)
{
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setMenu(new QMenu(button));
    button->menu()->setObjectName(QString(name) + "Menu");
    button->menu()->setAccessibleName(accessibleName);
    return button;
}

QLineEdit* PreferencesWindowController::textField(const char* name, const QString& accessibleName)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setAccessibleName(accessibleName);
    return field;
}

// The four menus made here stay empty. windowDidLoad puts the fixed items into the shortcut menu,
// and the seeding methods fill the other three, adding their fixed items when they find the menu
// empty.
QWidget* PreferencesWindowController::buildGeneralPane()
{
    auto* pane = new QWidget;
    auto* form = new QFormLayout;
    // The downcast is sound because popUpButton returns the same object that is created in its
    // argument.
    mDefaultFTPApplicationPopUpButton = static_cast<ProtocolHelperPopUpButton*>(popUpButton(
        new ProtocolHelperPopUpButton("ftp"), "defaultFTPApplicationPopUpButton", tr("Default FTP application")));
    mDefaultSFTPApplicationPopUpButton = static_cast<ProtocolHelperPopUpButton*>(popUpButton(
        new ProtocolHelperPopUpButton("sftp"), "defaultSFTPApplicationPopUpButton", tr("Default SFTP application")));
    form->addRow(tr("Default FTP application:"), mDefaultFTPApplicationPopUpButton);
    form->addRow(tr("Default SFTP application:"), mDefaultSFTPApplicationPopUpButton);
    mDefaultShortcutPopUpButton =
        popUpButton(new QPushButton, "defaultShortcutPopUpButton", tr("Default shortcut"));
    form->addRow(tr("Default shortcut:"), mDefaultShortcutPopUpButton);
    mBackgroundNotificationPopUpButton =
        popUpButton(new QPushButton, "backgroundNotificationPopUpButton", tr("When a background task finishes"));
    form->addRow(tr("When a background task finishes:"), mBackgroundNotificationPopUpButton);

    auto* column = Column(pane);
    column->addWidget(checkbox("showNewConnectionCheckbox", tr("Show a new connection window at launch")));
    column->addLayout(form);
    column->addWidget(checkbox("bounceIconInDockCheckbox", tr("Bounce the icon when a background task finishes")));
    auto* messages = new QGroupBox(tr("Server messages"));
    messages->setAccessibleName(tr("Server messages"));
    auto* radios = new QVBoxLayout(messages);
    mDisplayMessagesOnlyInTranscriptRadioButton = new QRadioButton(tr("Show server messages only in the transcript"));
    mDisplayMessagesOnlyInTranscriptRadioButton->setObjectName("displayMessagesOnlyInTranscriptRadioButton");
    mDisplayMessagesOnlyInTranscriptRadioButton->setAccessibleName(mDisplayMessagesOnlyInTranscriptRadioButton->text());
    mDisplayMessagesSeparatelyAlsoRadioButton = new QRadioButton(tr("Also show server messages in a window"));
    mDisplayMessagesSeparatelyAlsoRadioButton->setObjectName("displayMessagesSeparatelyAlsoRadioButton");
    mDisplayMessagesSeparatelyAlsoRadioButton->setAccessibleName(mDisplayMessagesSeparatelyAlsoRadioButton->text());
    radios->addWidget(mDisplayMessagesOnlyInTranscriptRadioButton);
    radios->addWidget(mDisplayMessagesSeparatelyAlsoRadioButton);
    column->addWidget(messages);
    column->addWidget(checkbox("usePassiveModeTransfersCheckbox", tr("Use passive mode transfers")));
    column->addWidget(checkbox("keepConnectionsAliveCheckbox", tr("Keep connections alive")));
    for (QRadioButton* radio : {mDisplayMessagesOnlyInTranscriptRadioButton, mDisplayMessagesSeparatelyAlsoRadioButton}) {
        // The button that becomes checked stores the choice, whether a click
        // or a screen reader's toggle checked it.
        GuardedConnect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            // Switching from one choice to the other toggles both buttons. Dropping the signal of
            // the one being cleared leaves a single store for each change.
            if (!checked) return;
            StorePreference(DisplayMessages, mDisplayMessagesSeparatelyAlsoRadioButton->isChecked());
        });
    }
    return pane;
}

// The mode and line-ending menus have fixed items and are completed here; the folder menu is left
// to seedDownloadFolderMenu.
QWidget* PreferencesWindowController::buildDownloadPane()
{
    auto* pane = new QWidget;
    auto* column = Column(pane);
    auto* form = new QFormLayout;
    mDefaultDownloadModePopUpButton =
        popUpButton(new QPushButton, "defaultDownloadModePopUpButton", tr("Default download mode"));
    mSaveDownloadedFilesToPopUpButton = static_cast<FolderPopUpButton*>(
        popUpButton(new FolderPopUpButton, "saveDownloadedFilesToPopUpButton", tr("Save downloaded files to")));
    mDownloadLineEndingsPopUpButton =
        popUpButton(new QPushButton, "downloadLineEndingsPopUpButton", tr("Line endings of text downloads"));
    form->addRow(tr("Default download mode:"), mDefaultDownloadModePopUpButton);
    form->addRow(tr("Save downloaded files to:"), mSaveDownloadedFilesToPopUpButton);
    form->addRow(tr("Line endings of text downloads:"), mDownloadLineEndingsPopUpButton);
    column->addLayout(form);
    column->addWidget(checkbox("downloadOverwriteCheckbox", tr("Overwrite existing files")));
    column->addWidget(checkbox("downloadSkipPermissionErrorsCheckbox", tr("Skip items that cannot be read")));

    struct Item {
        const char* title;
        int tag;
    };
    QMenu* modes = mDefaultDownloadModePopUpButton->menu();
    for (const Item& item : {Item{"Automatic", 1}, Item{"Text", 2}, Item{"Binary", 3}}) {
        QAction* action = modes->addAction(tr(item.title));
        action->setData(item.tag);
        action->setCheckable(true);
        // Here the tag itself is the stored value, unlike in the line-ending menu below. The store
        // comes first, so that seeding the menu again works from the new value.
        GuardedConnect(action, &QAction::triggered, this, [this, tag = item.tag] {
            StorePreference(DefaultDownloadMode, short(tag));
            seedDownloadModeMenu();
        });
    }
    QMenu* endings = mDownloadLineEndingsPopUpButton->menu();
    for (const Item& item : {Item{"Unix (LF)", 1}, Item{"Classic Mac (CR)", 2}, Item{"Windows (CR LF)", 3}}) {
        QAction* action = endings->addAction(tr(item.title));
        action->setData(item.tag);
        action->setCheckable(true);
        GuardedConnect(action, &QAction::triggered, this, [this, tag = item.tag] {
            // The tags are not the stored values: tag 1 is LF (2), tag 2 CR (1).
            StorePreference(NewLineStyle, short(tag == 3 ? 3 : tag == 2 ? 1 : 2));
            seedLineEndingStyleMenu();
        });
    }
    return pane;
}

QWidget* PreferencesWindowController::buildUploadPane()
{
    auto* pane = new QWidget;
    auto* column = Column(pane);
    auto* form = new QFormLayout;
    mDefaultUploadFormatPopUpButton =
        popUpButton(new QPushButton, "defaultUploadFormatPopUpButton", tr("Default upload format"));
    form->addRow(tr("Default upload format:"), mDefaultUploadFormatPopUpButton);
    column->addLayout(form);
    column->addWidget(checkbox("addBinHexExtensionCheckbox", tr("Add \".hqx\" to BinHex uploads")));
    column->addWidget(checkbox("addMacBinaryExtensionCheckbox", tr("Add \".bin\" to MacBinary uploads")));
    column->addWidget(checkbox("addTextExtensionCheckbox", tr("Add \".txt\" to text uploads")));
    column->addWidget(checkbox("addOtherExtensionCheckbox", tr("Add an extension to other uploads")));

    struct Item {
        const char* title;
        int tag;
    };
    QMenu* formats = mDefaultUploadFormatPopUpButton->menu();
    // The tags are the stored values, not positions: "Automatic" comes first but stores 9, and
    // "BinHex" comes fifth and stores 5. Items can be reordered freely, but a changed tag would
    // give formats already saved another meaning.
    for (const Item& item : {Item{"Automatic", 9}, Item{"Text", 1}, Item{"MacBinary", 3}, Item{"Raw binary data", 4},
                             Item{"BinHex", 5}, Item{"AppleSingle", 6}}) {
        QAction* action = formats->addAction(tr(item.title));
        action->setData(item.tag);
        action->setCheckable(true);
        GuardedConnect(action, &QAction::triggered, this, [this, tag = item.tag] {
            StorePreference(DefaultBinaryUploadFormat, short(tag));
            seedUploadFormatMenu();
        });
    }
    return pane;
}

QWidget* PreferencesWindowController::buildSecurityPane()
{
    auto* pane = new QWidget;
    auto* column = Column(pane);
    column->addWidget(checkbox("warnBeforeSendingPasswordCheckbox", tr("Warn before sending a password in clear")));
    column->addWidget(checkbox("askBeforeAcceptingSSHKeysCheckbox", tr("Ask before accepting a new SSH host key")));
    return pane;
}

QWidget* PreferencesWindowController::buildMiscellaneousPane()
{
    auto* pane = new QWidget;
    auto* column = Column(pane);
    column->addWidget(checkbox("allowDuplicateConnectionsCheckbox", tr("Allow folder navigation while busy")));
    column->addWidget(checkbox("ignoreFileListCacheCheckbox", tr("Ignore the file list cache")));
    column->addWidget(checkbox("checkForUpdatesCheckbox", tr("Check for updates automatically")));
    column->addWidget(checkbox("omitDotFilesCheckbox", tr("Hide files whose names begin with a dot")));
    column->addWidget(checkbox("useCaseSensitiveSortingCheckbox", tr("Sort names case-sensitively")));
    column->addWidget(checkbox("sortFoldersBeforeFilesCheckbox", tr("Sort folders before files")));
    column->addWidget(checkbox("treatMysteryItemsAsFilesCheckbox", tr("Treat unknown items as files")));
    column->addWidget(checkbox("useListMinusALCheckbox", tr("Use \"LIST -al\" on Unix servers")));
    column->addWidget(checkbox("encodeDecodeNamesCheckbox", tr("Encode and decode file names")));
    auto* form = new QFormLayout;
    mPreferredEncodingPopUpButton =
        popUpButton(new QPushButton, "preferredEncodingPopUpButton", tr("Text encoding of server texts"));
    form->addRow(tr("Text encoding of server texts:"), mPreferredEncodingPopUpButton);
    column->addLayout(form);
    return pane;
}

QWidget* PreferencesWindowController::buildObscurePane()
{
    auto* pane = new QWidget;
    auto* column = Column(pane);
    column->addWidget(checkbox("useMD5ForSKeyCheckbox", tr("Use MD5 for S/Key")));
    column->addWidget(checkbox("doNotUseMDTMCheckbox", tr("Do not use MDTM")));
    column->addWidget(checkbox("useTypeICheckbox", tr("Use TYPE I for binary transfers")));
    column->addWidget(checkbox("doNotPreserveModificationDatesCheckbox", tr("Do not preserve modification dates")));
    // Made directly and not through checkbox(), because no binding serves it: its state lives in
    // the AppleSingle type. The handler below writes it there, and seedCheckboxes reads it back
    // through this member.
    mDecodeAppleSingleCheckbox = new QCheckBox(tr("Decode AppleSingle downloads"));
    mDecodeAppleSingleCheckbox->setObjectName("decodeAppleSingleCheckbox");
    mDecodeAppleSingleCheckbox->setAccessibleName(mDecodeAppleSingleCheckbox->text());
    GuardedConnect(mDecodeAppleSingleCheckbox, &QCheckBox::toggled, this, [this] {
        Attempt([this] { LazyTypeAppleSingle()->SetAutoDecode(mDecodeAppleSingleCheckbox->isChecked()); });
    });
    column->addWidget(mDecodeAppleSingleCheckbox);
    column->addWidget(checkbox("uploadSkipDotFilesCheckbox", tr("Do not upload files whose names begin with a dot")));
    column->addWidget(checkbox("uploadUseDirectServerToServerTransfersCheckbox",
                               tr("Use direct server-to-server transfers")));
    column->addWidget(checkbox("editUseTextModeTransfers", tr("Use text mode for edited files")));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Seconds between connection retries:"));
    mWaitSecondsBetweenConnectionRetriesTextField =
        textField("waitSecondsBetweenConnectionRetriesTextField", tr("Seconds between connection retries"));
    // Limits typing to at most ten digits, and lets the field be empty. It does not enforce the
    // range: 9999999999 can be typed, and retryDelayChanged then declines to store it.
    mWaitSecondsBetweenConnectionRetriesTextField->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), mWaitSecondsBetweenConnectionRetriesTextField));
    mWaitSecondsBetweenConnectionRetriesTextField->setMaximumWidth(80);
    // Ties the label to the field, so that assistive technology can announce it as the field's
    // label.
    label->setBuddy(mWaitSecondsBetweenConnectionRetriesTextField);
    row->addWidget(label);
    row->addWidget(mWaitSecondsBetweenConnectionRetriesTextField);
    row->addStretch();
    column->addLayout(row);
    return pane;
}

// The fields are connected through textEdited, which Qt emits for the user's edits but not for
// setText, so filling a field from code does not run these handlers. All the fields must exist by
// now, including those of the proxy pane.
void PreferencesWindowController::wireTextFields()
{
    GuardedConnect(mWaitSecondsBetweenConnectionRetriesTextField, &QLineEdit::textEdited, this,
                   [this] { Attempt([this] { retryDelayChanged(); }); });
    GuardedConnect(mProxyHostnameTextField, &QLineEdit::textEdited, this,
                   [this] { Attempt([this] { proxyHostnameChanged(); }); });
    GuardedConnect(mProxyPortTextField, &QLineEdit::textEdited, this,
                   [this] { Attempt([this] { proxyPortChanged(); }); });
    GuardedConnect(mProxyUsernameTextField, &QLineEdit::textEdited, this,
                   [this] { Attempt([this] { proxyUsernameChanged(); }); });
    // Stored in full at every edit, with no confirming step: typing "abc" stores "a", "ab" and
    // "abc" in turn.
    GuardedConnect(mProxyPasswordTextField, &QLineEdit::textEdited, this, [this] {
        Attempt([this] { StorePreference(ProxyPassword, mProxyPasswordTextField->text().toStdString()); });
    });
    GuardedConnect(mProxyDontProxyTextField, &QLineEdit::textEdited, this, [this] {
        Attempt([this] { StorePreference(DontProxyList, mProxyDontProxyTextField->text().toStdString()); });
    });
    GuardedConnect(mTabView, &QTabWidget::currentChanged, this, [this](int index) { paneSelected(index); });
}

// ---- Lifecycle ----

void PreferencesWindowController::windowDidLoad()
{
    // The menu's two fixed items: no default shortcut (tag 1) and a
    // separator; the shortcuts follow them.
    QMenu* shortcuts = mDefaultShortcutPopUpButton->menu();
    QAction* noShortcut = shortcuts->addAction(tr("No default shortcut"));
    noShortcut->setData(1);
    noShortcut->setCheckable(true);
    GuardedConnect(noShortcut, &QAction::triggered, this, [this] { Attempt([this] { noDefaultShortcutChosen(); }); });
    shortcuts->addSeparator();
    // The fixed items have to be in place before this call: the 2 equals the number of items the
    // menu holds at this point, the command and the separator.
    mShortcutsMenuController = ShortcutsMenuController::controllerWithMenu(
        *shortcuts, mDefaultShortcutPopUpButton, 2, false,
        [this](const ShortcutPtr& shortcut, bool) { Attempt([this, shortcut] { shortcutChosen(shortcut); }); });
    mBindings.clear();
    // Guarded as one unit: if the mappings cannot be fetched, the table and its buttons are not
    // touched, but the window still opens. The first row is selected only if there is one, and the
    // buttons are updated after that, so that they can reflect the selection.
    Attempt([this] {
        mWebViewMappings = GetWebViewMappingsController()->GetUserMappings();
        refreshPreferencesWebViewMappings();
        if (mWebViewTable->rowCount() > 0) mWebViewTable->selectRow(0);
        updateWebViewButtons();
    });
    // The window is not visible yet, so this only sets its size. seed() fits it again, once the
    // saved pane is selected and the menus are filled.
    fitWindowToPane();
}

// Brings the window in line with the stored preferences: first the pane, then each control.
// windowDidLoad must have run before it.
void PreferencesWindowController::seed()
{
    // Stored counting from 1. Anything outside the valid range, such as 0 or a number past the
    // last pane, is replaced by 1, and the repaired value is written back.
    unsigned int pane = SelectedPreferencesPane.Get();
    if (pane < 1 || pane > unsigned(kPaneCount)) {
        pane = 1;
        SelectedPreferencesPane.Set(pane);
    }
    {
        // Without the blocker, selecting the tab would run paneSelected, which would store the
        // value just read and fit the window before its controls are filled. Only the tab view's
        // own signals are held back; the page still changes.
        const QSignalBlocker quiet(mTabView);
        mTabView->setCurrentIndex(int(pane) - 1);
    }
    // seedMenus, in their order; each stands alone, so one that fails
    // leaves the others seeded.
    Attempt([this] { seedFTPHelperMenu(); });
    Attempt([this] { seedSFTPHelperMenu(); });
    Attempt([this] { seedNotificationSoundMenu(); });
    Attempt([this] { seedDefaultShortcutMenu(); });
    Attempt([this] { seedDownloadModeMenu(); });
    Attempt([this] { seedDownloadFolderMenu(); });
    Attempt([this] { seedLineEndingStyleMenu(); });
    Attempt([this] { seedUploadFormatMenu(); });
    Attempt([this] { seedPreferredEncodingMenu(); });
    Attempt([this] { seedCheckboxes(); });
    Attempt([this] { seedRadioButtons(); });
    Attempt([this] { seedProxyPane(); });
    Attempt([this] { seedObscurePane(); });
    // Reached even when some of the steps above failed, since Attempt lets no exception through.
    mSeeded = true;
    // Filling the menus and fields can change the size hints, and the blocked tab signal has not
    // caused a fit for the selected pane.
    fitWindowToPane();
}

void PreferencesWindowController::seedCheckboxes()
{
    // Bindings from an earlier seeding are destroyed before new ones are made, so no box ever has
    // two of them at once.
    mBindings.clear();
    for (const PreferenceBinding& binding : kPreferenceBindings) {
        mBindings.push_back(std::make_unique<CheckBoxPreferenceBinding>(
            findCheckbox(binding.outlet), binding.preference, FourCharCodeOf(binding.code)));
    }
    for (const TypeBinding& binding : kTypeBindings) {
        // Passing a type identifier instead of a Preference pointer picks the binding's other
        // constructor.
        mBindings.push_back(std::make_unique<CheckBoxPreferenceBinding>(
            findCheckbox(binding.outlet), std::string(binding.identifier),
            FourCharCodeOf(binding.code)));
    }
    // The hook is shared and not tied to one window, so the lambda captures nothing and stays
    // valid after this window is gone. The test is needed because the reset may have been replaced
    // by an empty function, and calling one throws.
    CheckBoxPreferenceBinding::PassiveModeChanged() = [] {
        if (DataConnectionLogicReset()) DataConnectionLogicReset()();
    };
    // setChecked emits toggled when the state changes, and the box's handler would then write the
    // setting straight back.
    const QSignalBlocker seeding(mDecodeAppleSingleCheckbox);
    mDecodeAppleSingleCheckbox->setChecked(LazyTypeAppleSingle()->GetAutoDecode());
}

// Both buttons are silenced, since checking either would store the preference that was just read.
// Both are set because a checked radio button in an exclusive group cannot be unchecked directly:
// when "also in a window" is checked and the stored value is false, its setChecked(false) does
// nothing, and it is checking the other button that clears it.
void PreferencesWindowController::seedRadioButtons()
{
    const bool separately = DisplayMessages.Get();
    const QSignalBlocker seedingAlso(mDisplayMessagesSeparatelyAlsoRadioButton);
    const QSignalBlocker seedingOnly(mDisplayMessagesOnlyInTranscriptRadioButton);
    mDisplayMessagesSeparatelyAlsoRadioButton->setChecked(separately);
    mDisplayMessagesOnlyInTranscriptRadioButton->setChecked(!separately);
}

void PreferencesWindowController::seedObscurePane()
{
    // setText does not emit textEdited, so showing the stored delay does not store it again.
    mWaitSecondsBetweenConnectionRetriesTextField->setText(QString::number(RetryDelay.Get()));
}

// Runs at every edit and stores only whole numbers from 0 to 600. Typing 45 stores 4 and then 45.
// An empty field is taken as an edit still under way, and a value such as 601 is passed over; in
// both cases the last accepted delay stays in force.
void PreferencesWindowController::retryDelayChanged()
{
    const QString text = mWaitSecondsBetweenConnectionRetriesTextField->text();
    if (text.isEmpty()) return;
    bool number = false;
    const qlonglong seconds = text.toLongLong(&number, 10);
    // The upper bound also makes the conversion to int lossless. Ten digits, the most the field
    // takes, fit in the 64-bit value parsed above.
    if (number && seconds >= 0 && seconds <= 600) StorePreference(RetryDelay, int(seconds));
}

// ---- Panes ----

void PreferencesWindowController::paneSelected(int index)
{
    // Qt reports -1 when the tab view has no current page, and adding 1 to that would store 0,
    // which is not a pane number.
    if (index < 0) return;
    // The stored number counts from 1, so index 0 is saved as 1; seed() subtracts the 1 again.
    SelectedPreferencesPane.Set(unsigned(index) + 1);
    fitWindowToPane();
}

// The window takes the height the selected pane needs; its top edge stays
// where it is, so the window grows or shrinks at the bottom. The tab view
// asks for room for its tallest pane; what it adds around a pane (the tabs,
// its frame) is that less the tallest pane's own height.
void PreferencesWindowController::fitWindowToPane()
{
    QWidget* page = mTabView->currentWidget();
    // There is no current page while the tab view has no tabs, and then nothing to fit to.
    if (page == nullptr) return;
    int tallest = 0;
    for (int pane = 0; pane < mTabView->count(); ++pane) {
        tallest = std::max(tallest, mTabView->widget(pane)->sizeHint().height());
    }
    const QMargins margins = layout()->contentsMargins();
    // With a tab view hint of 540 and a tallest pane of 500, the surroundings take 40. A selected
    // pane of 200 and margins of 9 above and below then give a window height of 9 + 9 + 40 + 200 =
    // 258.
    const int chrome = mTabView->sizeHint().height() - tallest;
    const int height = margins.top() + margins.bottom() + chrome + page->sizeHint().height();
    // Starting from the current width means that changing panes never makes the window narrower,
    // so a width the user has set survives. The last term leaves room for the whole tab bar, its
    // margins and 8 pixels to spare.
    const int width = std::max({geometry().width(), sizeHint().width(),
                                mTabView->tabBar()->sizeHint().width() + margins.left() + margins.right() + 8});
    if (!isVisible()) {
        // Not placed yet: where it opens is decided as it is shown.
        resize(width, height);
        return;
    }
    // geometry() leaves out the title bar and borders, and setGeometry takes its values in the
    // same terms. Passing x and y back unchanged therefore keeps the window in place; using pos()
    // here would mix in the frame and shift it.
    const QRect frame = geometry();
    setGeometry(frame.x(), frame.y(), width, height);
}
