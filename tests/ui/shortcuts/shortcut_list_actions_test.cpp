// A shortcut list window's commands on the servers: what each hands the
// engine (command, option word, ask flag, rows), the rows each insists on,
// opening and Alt-opening every selected shortcut, failures alerted without
// stopping the others, web pages asked for at ten, and the facts about the
// selected shortcuts.
#include "model/security_options.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/recording_shortcut_action_engine.h"
#include "ui/shortcuts/open_shortcut.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_selection_facts.h"
#include "webmap/webview_mapping.h"
#include "webmap/webview_mappings_controller.h"
#include "../ui_test_support.h"

#include <QAction>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace shortcut_fixtures;
using test_support::RecordingShortcutActionEngine;
using Calls = std::vector<std::string>;

namespace {

class ShortcutListActionsTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        // Rows by name: 0 the folder, 1 and 2 files, 3 of no known kind.
        auto list = boost::make_shared<ShortcutCollection>(std::string());
        list->Append(OfKind("A folder", "ftp://u@127.0.0.1/pub/", true, false));
        list->Append(OfKind("B file", "ftp://u@127.0.0.1/pub/a.txt", false, true));
        list->Append(OfKind("C file", "ftp://u@127.0.0.1/srv/b.txt", false, true));
        list->Append(OfKind("D unknown", "ftp://u@127.0.0.1/pub/x", boost::logic::indeterminate,
                            boost::logic::indeterminate));
        window.populateWithShortcuts(list);
    }
    void Select(const ShortcutRows& rows)
    {
        window.selectAll(false);
        for (uint32_t row : rows) window.selectItem(row, true);
    }

    ShortcutListWindowController window;
    RecordingShortcutActionEngine engine;
};

TEST_F(ShortcutListActionsTest, EachCommandHandsTheEngineItsFlagsAndRows)
{
    namespace A = ShortcutListActions;
    using Action = std::function<void(ShortcutListWindowController&)>;
    struct Case {
        const char* name;
        Action action;
        ShortcutRows selected;
        Calls expected;
    };
    const auto sent = [](void (*action)(ShortcutListWindowController&, const QObject*)) {
        return [action](ShortcutListWindowController& w) { action(w, nullptr); };
    };
    const Case cases[] = {
        {"get, nothing selected, asks", sent(A::get), {}, {"dlog 4 0x40040 ask"}},
        {"get", sent(A::get), {1, 2}, {"selection 4 0x40000 rows 1,2"}},
        {"get as", sent(A::getAs), {1, 2}, {"selection 4 0x140000 rows 1,2"}},
        {"get as, nothing selected, asks", sent(A::getAs), {}, {"dlog 4 0x140040 ask"}},
        {"get other", A::getOther, {1}, {"dlog 4 0x40040 ask"}},
        {"get other as", A::getOtherAs, {1}, {"dlog 4 0x140040 ask"}},
        {"open folder", sent(A::openFolder), {0}, {"open ftp://u@127.0.0.1/pub/ code 1"}},
        {"open folder, two rows", sent(A::openFolder), {0, 1}, {}},
        {"put", sent(A::put), {0}, {"put ftp://u@127.0.0.1/pub/"}},
        {"put, two rows", sent(A::put), {0, 1}, {}},
        {"preview", sent(A::quicklook), {1}, {"selection 5 0x10 rows 1"}},
        {"preview, two rows", sent(A::quicklook), {1, 2}, {}},
        {"view as text", sent(A::viewAsText), {1, 2}, {"selection 5 0x100000000 rows 1,2"}},
        {"edit", sent(A::edit), {1}, {"selection 15 0x20 rows 1"}},
        {"edit with", sent(A::editWith), {1}, {"selection 15 0x20 rows 1 ask"}},
        {"edit with another", [](ShortcutListWindowController& w) { A::editWithOtherChosen(w, {2}); }, {1},
         {"choose editor rows 2"}},
        {"edit, nothing selected", sent(A::edit), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        engine.calls.clear();
        c.action(window);
        EXPECT_EQ(engine.calls, c.expected);
    }

    // A menu item's rows win over the table's selection.
    Select({0});
    QAction item;
    item.setData(QVariant::fromValue(ShortcutRows{2}));
    engine.calls.clear();
    A::get(window, &item);
    EXPECT_EQ(engine.calls, Calls{"selection 4 0x40000 rows 2"});

    // With the preview showing, the command closes it whatever the rows.
    engine.quickLookShowing = true;
    engine.calls.clear();
    A::quicklook(window, nullptr);
    EXPECT_EQ(engine.calls, Calls{"close preview"});
}

TEST_F(ShortcutListActionsTest, OpeningTakesEverySelectedShortcutAndAltOpensNewConnectionWindows)
{
    Select({3, 1});
    ShortcutListActions::doubleClick(window);
    EXPECT_EQ(engine.calls, (Calls{"open ftp://u@127.0.0.1/pub/a.txt code 3", "open ftp://u@127.0.0.1/pub/x code -1"}));

    engine.calls.clear();
    engine.modifiers = Qt::AltModifier;
    auto* openKey = window.findChild<QAction*>("openSelectedShortcutsAction");
    ASSERT_NE(openKey, nullptr);
    EXPECT_EQ(openKey->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
    openKey->trigger();
    EXPECT_EQ(engine.calls,
              (Calls{"new connection ftp://u@127.0.0.1/pub/a.txt", "new connection ftp://u@127.0.0.1/pub/x"}));

    // A failure is alerted and the next shortcut still opens.
    engine.calls.clear();
    engine.modifiers = Qt::NoModifier;
    engine.openStatus = -50;
    ShortcutListActions::doubleClick(window);
    EXPECT_EQ(engine.calls, (Calls{"open ftp://u@127.0.0.1/pub/a.txt code 3", "alert -50",
                                   "open ftp://u@127.0.0.1/pub/x code -1", "alert -50"}));
    EXPECT_THROW(OpenShortcut(window.itemAtIndex(1), false), NumericError);
}

TEST_F(ShortcutListActionsTest, WebPagesOpenUnaskedUpToNineAndAMissingMappingIsSetUpFirst)
{
    GetWebViewMappingsController()->AddMapping(boost::make_shared<const WebViewMapping>(
        "ftp://u@web.example.com/htdocs/", "https://web.example.com/", Utilities::TextEncodingList(Utilities::encodingUTF8),
        false));
    auto list = boost::make_shared<ShortcutCollection>(std::string());
    for (int page = 0; page < 10; ++page)
        list->Append(Make("Page " + std::to_string(page), "ftp://u@web.example.com/htdocs/p" + std::to_string(page)));
    list->Append(Make("Z unmapped", "ftp://u@other.example.com/pub/"));
    window.populateWithShortcuts(list);

    Select({0, 1, 2, 3, 4, 5, 6, 7, 8});
    ShortcutListActions::webview(window, nullptr);
    ASSERT_EQ(engine.calls.size(), 9u);
    EXPECT_EQ(engine.calls.front(), "page https://web.example.com/p0");

    Select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    engine.calls.clear();
    ShortcutListActions::webview(window, nullptr);
    EXPECT_EQ(engine.calls, Calls{"confirm 10 pages"}) << "Cancel opens none";
    engine.confirmPages = true;
    engine.calls.clear();
    ShortcutListActions::webview(window, nullptr);
    EXPECT_EQ(engine.calls.size(), 11u);

    // The sheet is for the shortcut without a web address, not the first row.
    Select({0, 10});
    engine.calls.clear();
    ShortcutListActions::webview(window, nullptr);
    EXPECT_EQ(engine.calls, Calls{"mapping sheet ftp://u@other.example.com/pub/ then view"});
    engine.calls.clear();
    ShortcutListActions::webviewEdit(window, nullptr);
    EXPECT_EQ(engine.calls, Calls{"mapping sheet ftp://u@web.example.com/htdocs/p0"});

    EXPECT_FALSE(SelectedShortcutsHaveWebURLs(window.bw()));
    Select({0, 1});
    EXPECT_TRUE(SelectedShortcutsHaveWebURLs(window.bw()));
    Select({});
    EXPECT_TRUE(SelectedShortcutsHaveWebURLs(window.bw()));
}

TEST_F(ShortcutListActionsTest, SelectionFactsCountOnlyKindsThatAreTrue)
{
    struct Case {
        const char* name;
        ShortcutRows rows;
        bool any, several, anyFolder, anyFile, allFiles;
    };
    const Case cases[] = {
        {"one folder", {0}, true, false, true, false, false},
        {"two files", {1, 2}, true, true, false, true, true},
        {"a file and an undetermined kind", {1, 3}, true, true, false, true, false},
        {"nothing", {}, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool any = !c.any, several = !c.several, anyFolder = !c.anyFolder, anyFile = !c.anyFile,
             allFiles = !c.allFiles;
        GetShortcutSelectionFlags(window.bw(), c.rows, &any, &several, &anyFolder, &anyFile, &allFiles);
        EXPECT_EQ((std::vector<bool>{any, several, anyFolder, anyFile, allFiles}),
                  (std::vector<bool>{c.any, c.several, c.anyFolder, c.anyFile, c.allFiles}));
    }
    // Answers without a pointer are not written.
    bool several = false;
    GetShortcutSelectionFlags(window.bw(), {1, 2}, nullptr, &several, nullptr, nullptr, nullptr);
    EXPECT_TRUE(several);
    EXPECT_EQ(BookmarkWindow::GetWindow(window.bw()), &window);
}

TEST_F(ShortcutListActionsTest, TheNearestShortcutIsTheDeepestFolderAboveOnTheSameServer)
{
    const auto place = [](const std::string& url) { return *Location(url); };
    std::vector<ShortcutPtr> levels{Make("top", "ftp://u@127.0.0.1/"), Make("pub", "ftp://u@127.0.0.1/pub/"),
                                    Make("docs", "ftp://u@127.0.0.1/pub/docs/")};
    std::sort(levels.begin(), levels.end());
    do {
        SCOPED_TRACE(levels[0]->GetName() + " " + levels[1]->GetName() + " " + levels[2]->GetName());
        window.populateWithShortcuts(boost::make_shared<ShortcutCollection>(
            std::vector<Utilities::required_ptr<Shortcut>>(levels.begin(), levels.end()), std::string()));
        bool exact = false;
        ShortcutPtr found = FindNearestShortcut(window.bw(), place("ftp://u@127.0.0.1/pub/docs/a.txt"), &exact);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetName(), "docs");
        EXPECT_FALSE(exact);
        found = FindNearestShortcut(window.bw(), place("ftp://u@127.0.0.1/pub"), &exact);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetName(), "pub");
        EXPECT_TRUE(exact);
    } while (std::next_permutation(levels.begin(), levels.end()));

    struct Case {
        const char* shortcut;
        const char* location;
        bool found;
    };
    const Case cases[] = {
        {"ftp://u@127.0.0.1/pub/", "ftp://other@127.0.0.1/pub/a", false},
        {"ftp://u@127.0.0.1/pub/", "ftp://u@127.0.0.1:2121/pub/a", false},
        {"ftp://u@127.0.0.1/pub/", "ftps://u@127.0.0.1/pub/a", false},
        {"gssapi", "ftp://u@127.0.0.1/pub/a", false},
        {"ftp://u:old@127.0.0.1/pub/", "ftp://u:new@127.0.0.1/pub/a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut + std::string(" for ") + c.location);
        ShortcutPtr saved = Make("saved", c.shortcut == std::string("gssapi") ? "ftp://u@127.0.0.1/pub/" : c.shortcut);
        if (c.shortcut == std::string("gssapi")) {
            // The same address but for its security.
            RemoteItemSpecPtr location = Location("ftp://u@127.0.0.1/pub/");
            location->SetSecurityOptions(
                boost::make_shared<SecurityOptions>(SecurityOptions::auth_GSSAPI, SecurityOptions::prot_Safe));
            saved = boost::make_shared<Shortcut>("saved", boost::make_shared<ItemAccessSpec>(location, SessionOptions()),
                                                 NewShortcutID());
        }
        window.populateWithShortcuts(boost::make_shared<ShortcutCollection>(
            std::vector<Utilities::required_ptr<Shortcut>>{saved}, std::string()));
        bool exact = false;
        EXPECT_EQ(bool(FindNearestShortcut(window.bw(), place(c.location), &exact)), c.found);
        EXPECT_FALSE(exact);
    }

    // Two equal ones: the first stored. The preference off: none, the flag untouched.
    window.populateWithShortcuts(boost::make_shared<ShortcutCollection>(
        std::vector<Utilities::required_ptr<Shortcut>>{Make("second", "ftp://u@127.0.0.1/pub/"),
                                                       Make("first", "ftp://u@127.0.0.1/pub/")},
        std::string()));
    bool exact = false;
    EXPECT_EQ(FindNearestShortcut(window.bw(), place("ftp://u@127.0.0.1/pub/"), &exact)->GetName(), "second");
    TransferWindowShowNearestShortcut.Set(false);
    exact = false;
    EXPECT_FALSE(FindNearestShortcut(window.bw(), place("ftp://u@127.0.0.1/pub/"), &exact));
    EXPECT_FALSE(exact);
    TransferWindowShowNearestShortcut.Set(true);
}

}  // namespace
