// The preferences window: one shared window of eight panes (General,
// Download, Upload, WebView, Proxy, Security, Miscellaneous, Obscure), made
// on first use and dropped when it closes. Every control writes its
// preference at once, on each click, menu choice or keystroke, and the user
// defaults file is brought up to date straight away; there is no OK step.
//
// Use: ShowPreferencesWindow() from the application's Preferences command;
// RefreshPreferencesWebViewMappings() (webmap) reaches the open window.
// Controls carry the names of their outlets as object names, so tests and
// assistive tools find them by name.
#pragma once

#include "prefs/preference.h"
#include "shortcuts/shortcut.h"
#include "webmap/webview_mapping_storage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CheckBoxPreferenceBinding;
class FolderPopUpButton;
class ProtocolHelperPopUpButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class ShortcutsMenuController;
class IProtocol;

namespace Utilities {
class ApplicationRef;
class FileRef;
}  // namespace Utilities

class PreferencesWindowController : public QWidget {
    Q_OBJECT
public:
    // The shared controller, or null while the window is closed.
    static PreferencesWindowController* sharedController();

    // ---- Panes ----
    QTabWidget* tabView() const { return mTabView; }
    static constexpr int kPaneCount = 8;

    // ---- Seeding (each reads the preferences and sets its controls) ----
    void seed();
    void seedFTPHelperMenu();
    void seedSFTPHelperMenu();
    void seedNotificationSoundMenu();
    void seedDefaultShortcutMenu();
    void seedDownloadFolderMenu();
    void seedProxyPane();
    void updateProxyPane();

    // ---- What the menus, drops and panels do ----
    void changeHelper(const Utilities::ApplicationRef& application, const IProtocol& protocol);
    void setOtherDownloadFolder(const Utilities::FileRef& folder);
    void refreshPreferencesWebViewMappings();
    void updateWebViewButtons();

    // Runs a seeder or a handler; what it raises is shown in an error sheet
    // on the window, which stays usable.
    void Attempt(const std::function<void()>& work);

    // The rows of the WebView table as shown.
    QTableWidget* webViewTableView() const { return mWebViewTable; }

    // What a change of the passive-mode box also does: every open transfer
    // window forgets which data-connection mode worked. Tests replace it.
    static void SetDataConnectionLogicReset(std::function<void()> reset);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend void ShowPreferencesWindow();
    PreferencesWindowController();
    ~PreferencesWindowController() override;

    // ---- Building the panes, one function each ----
    QWidget* buildGeneralPane();
    QWidget* buildDownloadPane();
    QWidget* buildUploadPane();
    QWidget* buildWebViewPane();
    QWidget* buildProxyPane();
    QWidget* buildSecurityPane();
    QWidget* buildMiscellaneousPane();
    QWidget* buildObscurePane();
    QWidget* paneWithHelp(QWidget* content, const char* helpObjectName, const char* anchor);
    QCheckBox* checkbox(const char* name, const QString& title);
    QPushButton* popUpButton(QPushButton* button, const char* name, const QString& accessibleName);
    QLineEdit* textField(const char* name, const QString& accessibleName);
    void windowDidLoad();
    void wireTextFields();

    // ---- The simple menus ----
    void seedCheckboxes();
    void seedRadioButtons();
    void seedObscurePane();
    void seedDownloadModeMenu();
    void seedLineEndingStyleMenu();
    void seedUploadFormatMenu();
    void seedPreferredEncodingMenu();
    void fitWindowToPane();
    void paneSelected(int index);
    void retryDelayChanged();

    // ---- Default shortcut ----
    void shortcutChosen(const ShortcutPtr& shortcut);
    void noDefaultShortcutChosen();

    // ---- Proxy pane ----
    void proxyTypeChosen(int tag);
    void proxyHostnameChanged();
    void proxyPortChanged();
    void proxyUsernameChanged();

    // ---- Helper applications ----
    void populateHelperPopUpButton(ProtocolHelperPopUpButton& button, const IProtocol& protocol);
    void defaultHelperOtherChosenFrom(ProtocolHelperPopUpButton& button, const IProtocol& protocol);

    // ---- Sounds ----
    void soundChosen(QAction* item, bool fromBundle);

    // ---- Download folder ----
    void downloadFolderChosen(const Utilities::FileRef& folder);
    void otherDownloadFolderChosen();
    // An item for a standard folder (type) that is not there yet: it shows
    // the folder's place, and choosing it makes the folder.
    QAction* insertItemForFolderToMake(QMenu& menu, uint32_t type, const std::string& place, int index);

    // ---- WebView list ----
    void addWebViewMapping();
    void editWebViewMapping();
    void deleteWebViewMapping();

    QTabWidget* mTabView = nullptr;
    std::vector<std::unique_ptr<CheckBoxPreferenceBinding>> mBindings;
    std::unique_ptr<ShortcutsMenuController> mShortcutsMenuController;
    WebViewMappingCollectionSavedDataPtr mWebViewMappings;
    bool mSeeded = false;

    // General
    ProtocolHelperPopUpButton* mDefaultFTPApplicationPopUpButton = nullptr;
    ProtocolHelperPopUpButton* mDefaultSFTPApplicationPopUpButton = nullptr;
    QPushButton* mDefaultShortcutPopUpButton = nullptr;
    QPushButton* mBackgroundNotificationPopUpButton = nullptr;
    QRadioButton* mDisplayMessagesOnlyInTranscriptRadioButton = nullptr;
    QRadioButton* mDisplayMessagesSeparatelyAlsoRadioButton = nullptr;
    // Download
    QPushButton* mDefaultDownloadModePopUpButton = nullptr;
    FolderPopUpButton* mSaveDownloadedFilesToPopUpButton = nullptr;
    QPushButton* mDownloadLineEndingsPopUpButton = nullptr;
    // Upload
    QPushButton* mDefaultUploadFormatPopUpButton = nullptr;
    QCheckBox* mDecodeAppleSingleCheckbox = nullptr;
    // WebView
    QTableWidget* mWebViewTable = nullptr;
    QPushButton* mWebViewDeleteButton = nullptr;
    QPushButton* mWebViewEditButton = nullptr;
    // Proxy
    QPushButton* mProxyTypePopUpButton = nullptr;
    QLineEdit* mProxyHostnameTextField = nullptr;
    QLineEdit* mProxyPortTextField = nullptr;
    QLineEdit* mProxyUsernameTextField = nullptr;
    QLineEdit* mProxyPasswordTextField = nullptr;
    QLineEdit* mProxyDontProxyTextField = nullptr;
    QLabel* mProxyHostnameLabel = nullptr;
    QLabel* mProxyPortLabel = nullptr;
    QLabel* mProxyUsernameLabel = nullptr;
    QLabel* mProxyPasswordLabel = nullptr;
    QLabel* mProxyDontProxyLabel = nullptr;
    // Miscellaneous
    QPushButton* mPreferredEncodingPopUpButton = nullptr;
    // Obscure
    QLineEdit* mWaitSecondsBetweenConnectionRetriesTextField = nullptr;

    // Checkboxes by outlet name, made by the pane builders, bound by
    // seedCheckboxes.
    std::vector<std::pair<std::string, QCheckBox*>> mCheckboxes;
    QCheckBox* findCheckbox(const std::string& name) const;
};

// Shows the preferences window, making and seeding it when none is open;
// an open one is only brought to the front.
void ShowPreferencesWindow();

// Lets the web address mappings reach the open window's list.
void InstallPreferencesWebViewRefresh();

// Sets the preference, writes it to its store and writes the user defaults
// file now, so that a change made in the window is on disk at once.
template <class T>
void StorePreference(Preference<T>& preference, const T& value);
void SynchronizeApplicationDefaults();

template <class T>
void StorePreference(Preference<T>& preference, const T& value)
{
    preference.Set(value);
    preference.Flush();
    SynchronizeApplicationDefaults();
}
