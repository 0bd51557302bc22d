/*
 * Runs a dialog that pairs a server folder with its web address and stores the pair as a WebView
 * mapping. The two entry functions at the end make a sheet, seed it with texts and addresses, and
 * open it without waiting for the user. Each text change goes through updateUI, which allows OK
 * only while both addresses can be used. Once the sheet has closed with OK, runCompletion reads
 * the fields again, adds or replaces the mapping and opens the web addresses of the waiting items.
 * The sheet deletes itself afterwards, so no caller may keep its pointer.
 */
#include "ui/webmap/webview_sheet_controller.h"

#include "core/assertion.h"
#include "core/error_alerts.h"
#include "core/localized_string.h"
#include "model/protocol.h"
#include "system/application_lookup.h"
#include "ui/default_button.h"
#include "ui/guarded_connect.h"
#include "ui/icon.h"
#include "ui/ludra_controller.h"
#include "ui/webmap/browser_pages.h"
#include "webmap/webview_mappings_controller.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <cctype>

using namespace Utilities;

namespace {

// The encoding list given to each address parsed here and to the mapping built from the results.
const Utilities::TextEncodingList kUTF8(Utilities::encodingUTF8);

// The documentation example domain of ".com" (RFC 2606) and the host of the
// web field's placeholder: addresses people copy without changing them.
constexpr const char* kExampleDomain = "example.com";
constexpr const char* kWebPlaceholder = "http://www.yourdomain.invalid/";
// Must stay the host of the placeholder above, in lower case, because validLudraAndWebURLs
// compares it with lowered hosts.
constexpr const char* kWebPlaceholderHost = "www.yourdomain.invalid";

// One source serves all sheets. It is empty until SetWindowListSource is called, so whoever uses
// it must test it first.
WebViewSheetController::WindowListSource& WindowListSourceSlot()
{
    static WebViewSheetController::WindowListSource source;
    return source;
}

std::string Lowered(std::string text)
{
    // The cast matters for bytes above 127, as in UTF-8 text: passing a negative char to tolower
    // is undefined.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// True for the domain itself and for hosts below it; both texts must already be lowered. With
// "example.com" (11 characters), "ftp.example.com" ends in it and has a dot just before, so it
// matches. "myexample.com" ends in it too, but the character before is "y", so it does not.
bool IsOrIsInside(const std::string& host, const std::string& domain)
{
    if (host == domain) return true;
    // The size test comes first so that the subtractions cannot wrap; the 2 stands for the dot and
    // at least one character before it.
    return host.size() >= domain.size() + 2 && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// The one spelling for addresses that leave the sheet: both sides of the mapping, the pages opened
// and the entries of the browser menu.
std::string URLText(const RemoteItemSpec& spec)
{
    return spec.GetURLString(Utilities::encodingUTF8, false, false);
}

// The text must hold a place for the argument: boost::format throws when it is fed more arguments
// than the text has directives.
std::string Format(const std::string& format, const std::string& first)
{
    return (boost::format(format) % first).str();
}

// "index.html", "Default.ASP", "welcome.htm": a page name a web server shows
// for its folder.
bool IsDefaultPageName(const std::string& name)
{
    const std::string lowered = Lowered(name);
    for (const char* prefix : {"index.", "default.", "home.", "welcome."}) {
        const std::string start(prefix);
        if (lowered.compare(0, start.size(), start) != 0) continue;
        // What follows the prefix must look like one short extension. "index.html" leaves "html"
        // and passes; "index.tar.gz" leaves "tar.gz", which is too long, and "home.a.b" leaves
        // "a.b", which has a dot.
        const std::string rest = lowered.substr(start.size());
        return !rest.empty() && rest.size() <= 5 && rest.find('.') == std::string::npos;
    }
    return false;
}

// The picture of the program that handles http addresses, with our badge drawn over it. Empty when
// there is no such program or it has no picture; seed then leaves the label as it is.
QIcon BadgedBrowserIcon()
{
    std::optional<ApplicationRef> browser = DefaultHandlerForURLScheme("http");
    if (!browser) return {};
    QPixmap picture = ApplicationIcon(*browser).pixmap(64, 64);
    if (picture.isNull()) return {};
    QPainter painter(&picture);
    try {
        painter.drawPixmap(picture.rect(), LoadBundleImage("ludrabadge").pixmap(64, 64));
    } catch (...) {
        // The browser's own icon still tells what the web address is for.
    }
    return QIcon(picture);
}

// A button that opens its menu at once when pressed. The menu starts empty and is filled by
// whoever connects to its aboutToShow signal; it belongs to the button and is destroyed with it.
QToolButton* MenuButton(const QString& title, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setObjectName(name);
    button->setAccessibleName(title);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

}  // namespace

WebViewSheetController* WebViewSheetController::webViewSheetController(QWidget* parent)
{
    return new WebViewSheetController(parent, false);
}

WebViewSheetController* WebViewSheetController::webViewSheetControllerWebOnly(QWidget* parent)
{
    return new WebViewSheetController(parent, true);
}

void WebViewSheetController::SetWindowListSource(WindowListSource source)
{
    WindowListSourceSlot() = std::move(source);
}

// mWebOnly has to be set before buildWindow runs, since the layout depends on it.
WebViewSheetController::WebViewSheetController(QWidget* parent, bool webOnly) : QDialog(parent), mWebOnly(webOnly)
{
    setObjectName(webOnly ? "WebViewSheetControllerWebOnly" : "WebViewSheetController");
    buildWindow();
}

// Makes the widgets and only then connects their signals, because the first signal may call
// updateUI, which needs the OK button and both fields. The layout is fixed from here on; seed
// fills in only texts and values.
void WebViewSheetController::buildWindow()
{
    setWindowTitle(QString::fromStdString(LocalizedString("WebView", "WebView mapping editor sheet title")));
    auto* grid = new QGridLayout;

    mBadgedBrowserIcon = new QLabel(this);
    mBadgedBrowserIcon->setObjectName("badgedBrowserIconImageView");
    mBadgedBrowserIcon->setAccessibleName(
        QString::fromStdString(LocalizedString("Web browser", "WebView sheet: the browser's icon")));
    mPrompt = new QLabel(this);
    mPrompt->setObjectName("promptTextField");
    QFont bold = mPrompt->font();
    bold.setBold(true);
    mPrompt->setFont(bold);
    mExplanation = new QLabel(this);
    mExplanation->setObjectName("explanationTextField");
    mExplanation->setWordWrap(true);
    grid->addWidget(mBadgedBrowserIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(mPrompt, 0, 1, 1, 2);
    grid->addWidget(mExplanation, 1, 1, 1, 2);

    const QString ludraTitle =
        QString::fromStdString(LocalizedString("Ludra address:", "WebView sheet: label of the server address"));
    auto* ludraLabel = new QLabel(ludraTitle, this);
    mLudraURL = new QLineEdit(this);
    mLudraURL->setObjectName("ludraURLTextField");
    mLudraURL->setMinimumWidth(380);
    mLudraURL->setAccessibleName(ludraTitle);
    mLudraURL->setPlaceholderText("ftp://ftp.yourdomain.invalid/public_html/");
    ludraLabel->setBuddy(mLudraURL);
    mGetFromLudra = MenuButton(
        QString::fromStdString(LocalizedString("Get from Ludra", "WebView sheet: menu of open transfer windows")),
        "getFromLudraPopUpButton", this);
    grid->addWidget(ludraLabel, 2, 1);
    grid->addWidget(mLudraURL, 2, 2);
    grid->addWidget(mGetFromLudra, 2, 3);
    // A read-only field can still be filled by setText, so seed works the same way in both
    // layouts.
    if (mWebOnly) {
        // The caller gives the server address; it is shown, not edited.
        mLudraURL->setReadOnly(true);
        mGetFromLudra->hide();
    }

    const QString webTitle = QString::fromStdString(LocalizedString("Web address:", "WebView sheet: label of the web address"));
    auto* webLabel = new QLabel(webTitle, this);
    mWebURL = new QLineEdit(this);
    mWebURL->setObjectName("webURLTextField");
    mWebURL->setMinimumWidth(380);
    mWebURL->setAccessibleName(webTitle);
    mWebURL->setPlaceholderText(kWebPlaceholder);
    webLabel->setBuddy(mWebURL);
    mGetFromBrowser = MenuButton(
        QString::fromStdString(LocalizedString("Get from Safari", "WebView sheet: menu of open browser pages")),
        "getFromSafariPopUpButton", this);
    grid->addWidget(webLabel, 3, 1);
    grid->addWidget(mWebURL, 3, 2);
    grid->addWidget(mGetFromBrowser, 3, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    mOK = buttons->button(QDialogButtonBox::Ok);
    mOK->setObjectName("okButton");
    mOK->setAccessibleName(mOK->text());
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName("cancelButton");
    cancel->setAccessibleName(cancel->text());
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    help->setObjectName("helpButton");
    help->setAccessibleName(help->text());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Return presses OK, never one of the menu buttons before it.
    MakeDefaultButton(mOK);

    // textChanged also fires for text set by the program, so seeding a field or choosing from a
    // menu updates the OK button just as typing does.
    GuardedConnect(mLudraURL, &QLineEdit::textChanged, this, [this] { updateUI(); });
    GuardedConnect(mWebURL, &QLineEdit::textChanged, this, [this] { updateUI(); });
    GuardedConnect(mGetFromLudra->menu(), &QMenu::aboutToShow, this, [this] { populateLudraUrlMenu(); });
    GuardedConnect(mGetFromBrowser->menu(), &QMenu::aboutToShow, this, [this] { populateWebUrlMenu(); });
    // The value given to done arrives in runSheetOn as the response: 1 stores the mapping, 0 drops
    // it. Closing with Escape also ends as 0, through QDialog's reject.
    GuardedConnect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, [this] { done(0); });
    GuardedConnect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        LudraController::sharedController().displayHelpAnchor(mWebOnly ? "Windows:WebViewDialog"
                                                                        : "Windows:WebViewTwoDialog");
    });
}

// Call it once, before runSheetOn. With formatted texts, prompt and explanation are templates with
// a %1% in them, and updateUI fills that with the server entered.
void WebViewSheetController::seed(const std::string& prompt, const std::string& explanation,
                                  bool formattedPromptAndExplanation, const std::optional<std::string>& ftpURL,
                                  const std::optional<std::string>& webURL, bool webURLOnly,
                                  WebViewMappingOptionalPtr originalMapping, bool alwaysReplace, bool generalize,
                                  std::vector<RemoteItemSpecPtr> itemsToViewAfterwards)
{
    (void)webURLOnly;  // the layout was chosen when the sheet was made
    // The template is kept apart from the label, because the label's text is replaced each time
    // the server address changes.
    mPrompt_ = prompt;
    mPrompt->setText(QString::fromStdString(prompt));
    mExplanation_ = explanation;
    mExplanation->setText(QString::fromStdString(explanation));
    mOriginalMapping = std::move(originalMapping);
    mAlwaysReplace = alwaysReplace;
    mGeneralize = generalize;
    mItemsToViewAfterwards.clear();
    for (RemoteItemSpecPtr& item : itemsToViewAfterwards) mItemsToViewAfterwards.emplace_back(std::move(item));
    // An absent address leaves its field as it is, which is empty in a new sheet.
    if (ftpURL) mLudraURL->setText(QString::fromStdString(*ftpURL));
    if (webURL) mWebURL->setText(QString::fromStdString(*webURL));
    // Set after the fields, so that in a new sheet the updates caused by filling them only judge
    // the OK button; the updateUI at the end then formats the texts.
    mFormatted = formattedPromptAndExplanation;
    const QIcon browser = BadgedBrowserIcon();
    if (!browser.isNull()) mBadgedBrowserIcon->setPixmap(browser.pixmap(64, 64));
    // Only the full layout says "Add", and only for a new mapping. The accessible name was copied
    // from the old text, so it must be set again.
    if (!mOriginalMapping && !mWebOnly) {
        mOK->setText(QString::fromStdString(LocalizedString("Add", "WebView sheet OK button title when adding a new mapping")));
        mOK->setAccessibleName(mOK->text());
    }
    // Needed even when no address was given: without a text change nothing else has run yet, and
    // OK would stay enabled over empty fields.
    updateUI();
}

// Reads the field anew at each call, so the result always fits the text now shown. Empty for an
// empty field; callers also treat an empty result as an address that cannot be used.
RemoteItemSpecPtr WebViewSheetController::remoteItemSpecFromEnteredLudraURL() const
{
    const std::string text = mLudraURL->text().toStdString();
    if (text.empty()) return {};
    return RemoteItemSpec::FromURL(text, kUTF8, SecurityOptionsOptionalPtr(), {});
}

RemoteItemSpecPtr WebViewSheetController::remoteItemSpecFromEnteredWebURL() const
{
    const std::string text = mWebURL->text().toStdString();
    if (text.empty()) return {};
    if (RemoteItemSpecPtr web = RemoteItemSpec::FromURL(text, kUTF8, SecurityOptionsOptionalPtr(), WebProtocols())) {
        return web;
    }
    return RemoteItemSpec::FromURL("http://" + text, kUTF8, SecurityOptionsOptionalPtr(), WebProtocols());
}

// Decides whether OK may be pressed: both fields must give an address, and neither host may be one
// of the sample hosts or lie below one. "ftp.Example.com" is lowered, found inside "example.com"
// and refused.
bool WebViewSheetController::validLudraAndWebURLs() const
{
    RemoteItemSpecPtr server = remoteItemSpecFromEnteredLudraURL();
    RemoteItemSpecPtr web = remoteItemSpecFromEnteredWebURL();
    if (!server || !web) return false;
    for (const std::string& host : {Lowered(server->GetHost()), Lowered(web->GetHost())}) {
        for (const char* example : {kExampleDomain, kWebPlaceholderHost}) {
            if (IsOrIsInside(host, example)) return false;
        }
    }
    return true;
}

// Brings the OK button and the formatted texts in line with the fields. It can run at any time
// after buildWindow and changes neither field, so it cannot set off textChanged again.
void WebViewSheetController::updateUI()
{
    mOK->setEnabled(validLudraAndWebURLs());
    // Plain texts must not reach Format, since they need not hold a %1%.
    if (!mFormatted) return;
    RemoteItemSpecPtr server = remoteItemSpecFromEnteredLudraURL();
    // While the server address cannot be read, as in the middle of typing, the texts of the last
    // readable one stay.
    if (!server) return;
    mPrompt->setText(QString::fromStdString(Format(mPrompt_, server->GetHost())));
    // The phrase put into the explanation. With host "h.net" and an empty path it reads: the
    // server "h.net". With path "pub" it reads: the folder "pub" on the server "h.net".
    const std::string place =
        server->GetPath().empty()
            ? Format(LocalizedString("the server \"%1%\"", "WebView mapping editor sheet explanation; %1% == server name"),
                     server->GetHost())
            : (boost::format(LocalizedString("the folder \"%1%\" on the server \"%2%\"",
                                             "WebView mapping editor sheet explanation; %1% == folder name; %2% == server name")) %
               server->GetPath() % server->GetHost())
                  .str();
    mExplanation->setText(QString::fromStdString(Format(mExplanation_, place)));
}

// Runs each time the menu is about to open, so it shows the windows as they are at that moment.
// Clearing deletes the old actions and with them their connections.
void WebViewSheetController::populateLudraUrlMenu()
{
    QMenu* menu = mGetFromLudra->menu();
    menu->clear();
    std::vector<std::pair<std::string, std::string>> windows;
    // An empty std::function throws when called; with no source installed the list just stays
    // empty.
    if (WindowListSourceSlot()) windows = WindowListSourceSlot()();
    for (const auto& [title, url] : windows) {
        QAction* item = menu->addAction(QString::fromStdString(title));
        // Copied into the handler, because the list of windows is gone by the time the user
        // chooses.
        const QString text = QString::fromStdString(url);
        GuardedConnect(item, &QAction::triggered, this, [this, text] {
            mLudraURL->setText(text);
            updateUI();
        });
    }
    if (windows.empty()) {
        menu->addAction(QString::fromStdString(LocalizedString(
                            "No open transfer windows", "WebView Get From Ludra menu; disabled item to indicate an empty menu")))
            ->setEnabled(false);
    }
}

// Rebuilt at each opening, like the server menu, but the addresses are checked first: a page that
// does not parse with a web protocol is left out.
void WebViewSheetController::populateWebUrlMenu()
{
    QMenu* menu = mGetFromBrowser->menu();
    menu->clear();
    int added = 0;
    for (const auto& [title, address] : OpenBrowserPages()) {
        RemoteItemSpecPtr web = RemoteItemSpec::FromURL(address, kUTF8, SecurityOptionsOptionalPtr(), WebProtocols());
        if (!web) continue;
        QAction* item = menu->addAction(QString::fromStdString(title));
        const QString text = QString::fromStdString(URLText(*web));
        GuardedConnect(item, &QAction::triggered, this, [this, text] {
            mWebURL->setText(text);
            updateUI();
        });
        ++added;
    }
    // Counts the entries added, not the pages open: if three pages are open and none has a web
    // address, the menu still says that there are none.
    if (added == 0) {
        menu->addAction(QString::fromStdString(LocalizedString(
                            "No webpages open in Safari", "WebView Get From Safari menu; disabled item to indicate an empty menu")))
            ->setEnabled(false);
    }
}

// Call it once for each sheet, after seed. It returns as soon as the sheet is shown; the outcome
// is handled in the finished signal, after which the sheet is deleted.
void WebViewSheetController::runSheetOn(QWidget* parent)
{
    // The flags are passed along because setParent without them would clear the window flags and
    // turn the dialog into a plain child widget.
    if (parent != nullptr && parentWidget() != parent) setParent(parent, windowFlags());
    setWindowModality(Qt::WindowModal);
    GuardedConnect(this, &QDialog::finished, this, [this](int response) {
        // The completion runs after the sheet has closed, never inside its
        // own signal; the sheet lives until then.
        QTimer::singleShot(0, this, Guarded([this, response] {
                               // Caught here so that a failure while storing the mapping is
                               // reported and the sheet is still deleted below.
                               try {
                                   if (response == 1) runCompletion();
                               } catch (...) {
                                   ReportCurrentException();
                               }
                               // Deleted after a cancel too. It comes last because runCompletion
                               // still reads the fields.
                               deleteLater();
                           }));
    });
    open();
}

// Turns the two fields into a mapping, stores it and opens the waiting items. Anything it throws
// is reported by the handler in runSheetOn.
void WebViewSheetController::runCompletion()
{
    RemoteItemSpecPtr web = remoteItemSpecFromEnteredWebURL();
    RemoteItemSpecPtr server = remoteItemSpecFromEnteredLudraURL();
    if (!web || !server) return;
    if (mGeneralize && IsDefaultPageName(web->GetName())) {
        // This comparison must come before the web address is replaced, or it would use the name
        // of the parent. A side without a parent stays as it is.
        if (server->GetName() == web->GetName()) {
            if (RemoteItemSpecPtr parent = server->GetParent()) server = parent;
        }
        if (RemoteItemSpecPtr parent = web->GetParent()) web = parent;
    }
    auto mapping = boost::make_shared<const WebViewMapping>(URLText(*server), URLText(*web), kUTF8, mGeneralize);

    Utilities::required_ptr<WebViewMappingsController> controller = GetWebViewMappingsController();
    // Without an original, the mapping is new. With one, alwaysReplace settles it; otherwise the
    // place of the new server folder decides. Editing the entry of "/www" with "/www/blog" entered
    // adds a second mapping and keeps the first, while "/other" replaces it.
    if (!mOriginalMapping) {
        controller->AddMapping(mapping);
    } else if (mAlwaysReplace) {
        controller->ReplaceMapping(mOriginalMapping, mapping);
    } else if (mOriginalMapping->GetServerSpec()->IsAncestorOf(mapping->GetServerSpec())) {
        // A folder inside the edited one gets a mapping of its own.
        controller->AddMapping(mapping);
    } else {
        controller->ReplaceMapping(mOriginalMapping, mapping);
    }
    // Has to follow the storing, so that the new mapping already counts in the translation. Items
    // that have no web address even now are skipped.
    for (const auto& item : mItemsToViewAfterwards) {
        if (RemoteItemSpecPtr address = controller->TranslateToWeb(item.get_shared())) OpenURL(URLText(*address));
    }
}

// Makes, seeds and opens a sheet, then returns before the user has answered.
void ShowWebViewMappingEditorSheet64(QWidget* parent, const std::string& prompt, const std::string& explanation,
                                     bool formattedPromptAndExplanation, const std::optional<std::string>& ftpURL,
                                     const std::optional<std::string>& webURL, bool webURLOnly,
                                     WebViewMappingOptionalPtr originalMapping, bool alwaysReplace, bool generalize,
                                     std::vector<RemoteItemSpecPtr> itemsToViewAfterwards)
{
    // Both checks concern a missing server address: the web-only layout cannot be given one by the
    // user, and formatted texts take their server name from it.
    if (!ftpURL && webURLOnly) AssertionFailed("inFTPURL or not inWebURLOnly", __func__, __FILE__, __LINE__);
    if (!ftpURL && formattedPromptAndExplanation) {
        AssertionFailed("inFTPURL or not inFormattedPromptAndExplanation", __func__, __FILE__, __LINE__);
    }
    WebViewSheetController* sheet = webURLOnly ? WebViewSheetController::webViewSheetControllerWebOnly(parent)
                                               : WebViewSheetController::webViewSheetController(parent);
    sheet->seed(prompt, explanation, formattedPromptAndExplanation, ftpURL, webURL, webURLOnly,
                std::move(originalMapping), alwaysReplace, generalize, std::move(itemsToViewAfterwards));
    sheet->runSheetOn(parent);
}

// Opens the web-only sheet for one item: to edit when a mapping is found for it, else to set one
// up. With viewAfterwards the item is opened in the browser once the mapping is stored.
void SetUpWebViewMappingForItem(QWidget* parent, RemoteItemSpecPtr item, bool viewAfterwards)
{
    Utilities::required_ptr<RemoteItemSpec> location(item);
    std::vector<RemoteItemSpecPtr> items;
    if (viewAfterwards) items.push_back(item);
    Utilities::required_ptr<WebViewMappingsController> controller = GetWebViewMappingsController();
    WebViewMappingPtr mapping = controller->FindMapping(item);
    if (mapping) {
        RemoteItemSpecPtr web = controller->TranslateToWeb(item);
        // The sheet shows the item's own address and translation, not those of the mapping. As
        // alwaysReplace is false, an item below the mapping's folder gets its own mapping on OK
        // and the found one stays.
        ShowWebViewMappingEditorSheet64(
            parent,
            LocalizedString("Edit the WebView entry for %1%", "WebView mapping editor sheet edit mapping prompt; %1% == server name"),
            LocalizedString("You are editing the WebView entry for %1%. Please specify the corresponding web address:",
                            "WebView mapping editor sheet edit mapping prompt; %1% == server name or the folder folder name on server name"),
            true, URLText(*location), web ? std::optional<std::string>(URLText(*web)) : std::nullopt, true, mapping,
            false, true, std::move(items));
        return;
    }
    // No web address is passed, so OK stays disabled until the user enters one. The empty original
    // makes runCompletion add the mapping.
    ShowWebViewMappingEditorSheet64(
        parent,
        LocalizedString("WebView setup for %1%",
                        "WebView mapping editor sheet new mapping prompt with known Ludra address; %1% == server name"),
        LocalizedString("You are setting up WebView for %1%. Before you can use WebView with this server, you need to "
                        "specify the corresponding web address once:",
                        "WebView mapping editor sheet new mapping prompt with known Ludra address; %1% == server name or "
                        "the folder folder name on the server server name"),
        true, URLText(*location), std::nullopt, true, {}, false, true, std::move(items));
}
