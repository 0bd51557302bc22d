// The web address mapping sheet, offscreen: which addresses it accepts, what
// its OK stores through the mappings controller, and the browser it opens
// afterwards (a fixture desktop entry as the "http" handler).
#include "ui/webmap/webview_sheet_controller.h"

#include "model/protocol.h"
#include "platform/desktop_fixture.h"
#include "support/test_home.h"
#include "ui_test_support.h"
#include "webmap/webview_mappings_controller.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using test_support::DesktopFixture;

namespace {

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {{"org.example.Browser.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Browser\n"
                                     "Exec=@RECORD@ browser %U\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"}},
    "[Default Applications]\nx-scheme-handler/http=org.example.Browser.desktop\n"));

const Utilities::TextEncodingList kUTF8(Utilities::encodingUTF8);

RemoteItemSpecPtr Server(const std::string& url)
{
    return RemoteItemSpec::FromURL(url, kUTF8, SecurityOptionsOptionalPtr(), {});
}

class WebViewSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_test::EnsureApplication();
        parent = new QWidget;
        parent->resize(640, 400);
        parent->show();
    }
    void TearDown() override { delete parent; }

    WebViewSheetController* Open(bool webOnly, const std::optional<std::string>& server,
                                 const std::optional<std::string>& web, WebViewMappingPtr original = {},
                                 std::vector<RemoteItemSpecPtr> items = {})
    {
        ShowWebViewMappingEditorSheet64(parent, "WebView setup for %1%", "Set up %1%:", server.has_value(), server, web,
                                        webOnly, std::move(original), false, true, std::move(items));
        auto* sheet = parent->findChild<WebViewSheetController*>();
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }
    // Presses OK and lets the completion run on its later turn.
    static void Confirm(WebViewSheetController* sheet)
    {
        QPointer<WebViewSheetController> alive(sheet);
        sheet->okButton()->click();
        for (int i = 0; i < 50 && alive; ++i) QCoreApplication::processEvents();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    static bool UserMappingExists(const std::string& server, const std::string& web)
    {
        WebViewMapping wanted(server, web, kUTF8, false);
        return bool(GetWebViewMappingsController()->GetUserMappings()->GetCollection()->FindEqual(wanted));
    }

    QWidget* parent = nullptr;
};

TEST_F(WebViewSheetTest, OKWaitsForTwoAddressesThatAreNoExamples)
{
    WebViewSheetController* sheet = Open(false, std::nullopt, std::nullopt);
    EXPECT_EQ(sheet->okButton()->text(), "Add");
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    struct Case {
        const char* server;
        const char* web;
        bool enabled;
    };
    const Case cases[] = {
        {"ftp://ftp.site.example.net/pub/", "notexample.com", true},
        {"ftp://ftp.site.example.net/pub/", "https://www.site.example.net/", true},
        {"ftp://ftp.site.example.net/pub/", "example.com", false},
        {"ftp://ftp.site.example.net/pub/", "http://WWW.Example.COM/", false},
        {"ftp://ftp.example.com/pub/", "www.site.example.net", false},
        {"ftp://ftp.site.example.net/pub/", "http://www.yourdomain.invalid/", false},
        {"ftp://ftp.site.example.net/pub/", "", false},
        {"not an address", "www.site.example.net", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " / " + c.web);
        sheet->ludraURLTextField()->setText(c.server);
        sheet->webURLTextField()->setText(c.web);
        EXPECT_EQ(sheet->okButton()->isEnabled(), c.enabled);
    }
    // A web address without a scheme is taken as http.
    sheet->webURLTextField()->setText("www.site.example.net/a/");
    ASSERT_TRUE(sheet->remoteItemSpecFromEnteredWebURL());
    EXPECT_EQ(sheet->remoteItemSpecFromEnteredWebURL()->GetProtocol(), &IProtocol::HTTP);

    // Neither menu has anything to offer here; each says so.
    sheet->populateLudraUrlMenu();
    sheet->populateWebUrlMenu();
    const auto* ludraMenu = sheet->findChild<QToolButton*>("getFromLudraPopUpButton")->menu();
    const auto* webMenu = sheet->findChild<QToolButton*>("getFromSafariPopUpButton")->menu();
    ASSERT_EQ(webMenu->actions().size(), 1);
    EXPECT_EQ(webMenu->actions()[0]->text(), "No webpages open in Safari");
    EXPECT_FALSE(webMenu->actions()[0]->isEnabled());
    ASSERT_EQ(ludraMenu->actions().size(), 1);
    EXPECT_EQ(ludraMenu->actions()[0]->text(), "No open transfer windows");

    // Every control a person acts on has a name.
    for (QWidget* control : sheet->findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(sheet)) continue;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
    }
    sheet->reject();
}

TEST_F(WebViewSheetTest, ConfirmingStoresTheGeneralisedMappingAndOpensTheItemOnce)
{
    const RemoteItemSpecPtr item = Server("ftp://ann@ftp.one.example.net/pub/site/docs/a.html");
    WebViewSheetController* sheet =
        Open(true, "ftp://ann@ftp.one.example.net/pub/site/", std::nullopt, {}, {item});
    EXPECT_EQ(sheet->promptTextField()->text(), "WebView setup for ftp.one.example.net");
    EXPECT_EQ(sheet->explanationTextField()->text(),
              "Set up the folder \"pub/site/\" on the server \"ftp.one.example.net\":");
    sheet->webURLTextField()->setText("www.one.example.net/Index.HTML");
    Confirm(sheet);
    EXPECT_TRUE(UserMappingExists("ftp://ann@ftp.one.example.net/pub/site/", "http://www.one.example.net"));
    EXPECT_EQ(DesktopFixture::TakeArguments("browser"),
              std::optional(std::vector<std::string>{"http://www.one.example.net/docs/a.html"}));
}

TEST_F(WebViewSheetTest, AFolderInsideTheEditedMappingAddsOneAndCancelStoresNothing)
{
    auto original = boost::make_shared<const WebViewMapping>("ftp://ftp.two.example.net/pub/",
                                                             "http://www.two.example.net/", kUTF8, false);
    GetWebViewMappingsController()->AddMapping(original);
    WebViewSheetController* sheet =
        Open(true, "ftp://ftp.two.example.net/pub/docs/", "http://docs.two.example.net/", original);
    Confirm(sheet);
    EXPECT_TRUE(UserMappingExists("ftp://ftp.two.example.net/pub/", "http://www.two.example.net"));
    EXPECT_TRUE(UserMappingExists("ftp://ftp.two.example.net/pub/docs/", "http://docs.two.example.net"));

    WebViewSheetController* cancelled = Open(false, "ftp://ftp.three.example.net/", "http://www.three.example.net/",
                                             {}, {Server("ftp://ftp.three.example.net/x")});
    cancelled->reject();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(UserMappingExists("ftp://ftp.three.example.net/", "http://www.three.example.net"));
    EXPECT_FALSE(fs::exists(test_support::TestHome() / "records" / "browser"));
}

// Pictures of both layouts for people to look at, under the build folder.
TEST_F(WebViewSheetTest, ScreenshotsOfBothLayouts)
{
    const char* binary = std::getenv("LUDRA_BINARY_DIR");
    const fs::path folder = binary != nullptr ? fs::path(binary) / "screenshots" : test_support::MakeScratchFolder("shots");
    fs::create_directories(folder);
    struct Shot {
        bool webOnly;
        const char* file;
    };
    for (const Shot& shot : {Shot{false, "webmap-sheet.png"}, Shot{true, "webmap-sheet-web-only.png"}}) {
        WebViewSheetController* sheet =
            Open(shot.webOnly, "ftp://ann@ftp.four.example.net/public_html/", "http://www.four.example.net/~ann/");
        sheet->resize(sheet->sizeHint());
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        QPixmap picture = QGuiApplication::platformName() == "xcb" && sheet->screen() != nullptr
                              ? sheet->screen()->grabWindow(sheet->winId())
                              : sheet->grab();
        ASSERT_FALSE(picture.isNull());
        const fs::path file = folder / shot.file;
        EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
        sheet->reject();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
}

}  // namespace
