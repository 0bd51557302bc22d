// The sheet in which the user makes or edits one web address mapping: the
// address of a server folder and the web address that publishes it. The
// full layout asks for both (each with a menu to fill it: open transfer
// windows, browser pages); the web-only layout is given the server address.
// On OK the mapping is built, stored through the mappings controller (added,
// or replacing the one edited), and the web addresses of the items the
// caller wanted to view are opened.
//
// Use: ShowWebViewMappingEditorSheet64 or SetUpWebViewMappingForItem.
#pragma once

#include "webmap/webview_mapping.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class WebViewSheetController : public QDialog {
    Q_OBJECT

public:
    static WebViewSheetController* webViewSheetController(QWidget* parent);
    static WebViewSheetController* webViewSheetControllerWebOnly(QWidget* parent);

    void seed(const std::string& prompt, const std::string& explanation, bool formattedPromptAndExplanation,
              const std::optional<std::string>& ftpURL, const std::optional<std::string>& webURL, bool webURLOnly,
              WebViewMappingOptionalPtr originalMapping, bool alwaysReplace, bool generalize,
              std::vector<RemoteItemSpecPtr> itemsToViewAfterwards);
    // Shows the sheet window-modal on parent; the completion runs on a later
    // turn of the loop after it closed.
    void runSheetOn(QWidget* parent);

    RemoteItemSpecPtr remoteItemSpecFromEnteredLudraURL() const;
    RemoteItemSpecPtr remoteItemSpecFromEnteredWebURL() const;
    bool validLudraAndWebURLs() const;
    void updateUI();
    void populateLudraUrlMenu();
    void populateWebUrlMenu();

    // What the server address menu lists: (title, folder address) of each
    // open transfer window connected to a location.
    using WindowListSource = std::function<std::vector<std::pair<std::string, std::string>>()>;
    static void SetWindowListSource(WindowListSource source);

    QLineEdit* ludraURLTextField() const { return mLudraURL; }
    QLineEdit* webURLTextField() const { return mWebURL; }
    QPushButton* okButton() const { return mOK; }
    QLabel* promptTextField() const { return mPrompt; }
    QLabel* explanationTextField() const { return mExplanation; }

private:
    WebViewSheetController(QWidget* parent, bool webOnly);
    void buildWindow();
    void runCompletion();

    bool mWebOnly;
    std::string mPrompt_;
    std::string mExplanation_;
    bool mFormatted = false;
    bool mAlwaysReplace = false;
    bool mGeneralize = false;
    WebViewMappingOptionalPtr mOriginalMapping;
    std::vector<Utilities::required_ptr<RemoteItemSpec>> mItemsToViewAfterwards;

    QLabel* mBadgedBrowserIcon = nullptr;
    QLabel* mPrompt = nullptr;
    QLabel* mExplanation = nullptr;
    QLineEdit* mLudraURL = nullptr;
    QToolButton* mGetFromLudra = nullptr;
    QLineEdit* mWebURL = nullptr;
    QToolButton* mGetFromBrowser = nullptr;
    QPushButton* mOK = nullptr;
};

void ShowWebViewMappingEditorSheet64(QWidget* parent, const std::string& prompt, const std::string& explanation,
                                     bool formattedPromptAndExplanation, const std::optional<std::string>& ftpURL,
                                     const std::optional<std::string>& webURL, bool webURLOnly,
                                     WebViewMappingOptionalPtr originalMapping, bool alwaysReplace, bool generalize,
                                     std::vector<RemoteItemSpecPtr> itemsToViewAfterwards);
void SetUpWebViewMappingForItem(QWidget* parent, RemoteItemSpecPtr item, bool viewAfterwards);
