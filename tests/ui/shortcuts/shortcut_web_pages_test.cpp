// The web pages of shortcuts open in the desktop's browser: a fixture
// browser for http and https appends each address it is given to a file.
// Nine pages open without a question; at ten the user is asked, and Cancel
// opens none.
#include "platform/desktop_fixture.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/recording_shortcut_action_engine.h"
#include "support/test_home.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "webmap/webview_mapping.h"
#include "webmap/webview_mappings_controller.h"
#include "../ui_test_support.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

using namespace shortcut_fixtures;
using test_support::DesktopFixture;

namespace {

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {{"org.example.Pages.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Pages\n"
                                   "Exec=/bin/sh @RECORD@-append %u\n"
                                   "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n"}},
    "[Default Applications]\nx-scheme-handler/http=org.example.Pages.desktop\n"
    "x-scheme-handler/https=org.example.Pages.desktop\n"));

std::filesystem::path PagesFile() { return DesktopFixture::RecorderPath().string() + ".pages"; }

// The addresses the browser was given, once it has been given `count`.
std::vector<std::string> PagesOnceThereAre(size_t count)
{
    std::vector<std::string> pages;
    for (int attempt = 0; attempt < 800; ++attempt) {
        pages.clear();
        std::error_code error;
        if (std::filesystem::exists(PagesFile(), error)) {
            std::istringstream lines(test_support::ReadFile(PagesFile()));
            for (std::string line; std::getline(lines, line);) pages.push_back(line);
        }
        if (pages.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

TEST(ShortcutWebPages, NineOpenUnaskedAndTenAreAskedForFirst)
{
    ui_test::EnsureApplication();
    // The browser's record starts empty, whatever an earlier run sent to it.
    std::filesystem::remove(PagesFile());
    test_support::WriteFile(DesktopFixture::RecorderPath().string() + "-append",
                            "printf '%s\\n' \"$1\" >> \"" + PagesFile().string() + "\"\n");
    GetWebViewMappingsController()->AddMapping(boost::make_shared<const WebViewMapping>(
        "ftp://u@web.example.com/htdocs/", "https://web.example.com/",
        Utilities::TextEncodingList(Utilities::encodingUTF8), false));
    auto list = boost::make_shared<ShortcutCollection>(std::string());
    for (int page = 0; page < 10; ++page)
        list->Append(Make("Page " + std::to_string(page), "ftp://u@web.example.com/htdocs/p" + std::to_string(page)));
    ShortcutListWindowController window;
    window.populateWithShortcuts(list);
    test_support::RecordingShortcutActionEngine engine;
    engine.forward = true;

    for (uint32_t row = 0; row < 9; ++row) window.selectItem(row, true);
    ShortcutListActions::webview(window, nullptr);
    std::vector<std::string> expected;
    for (int page = 0; page < 9; ++page) expected.push_back("https://web.example.com/p" + std::to_string(page));
    EXPECT_EQ(PagesOnceThereAre(9), expected);
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "confirm 9 pages"), 0);

    window.selectItem(9, true);
    engine.calls.clear();
    ShortcutListActions::webview(window, nullptr);
    EXPECT_EQ(engine.calls, std::vector<std::string>{"confirm 10 pages"}) << "Cancel: no page asked for";
}

}  // namespace
