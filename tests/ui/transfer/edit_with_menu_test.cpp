// The contextual menu's Edit With submenu, offscreen, over fixture desktop
// entries: the editors the rows' types share (the shared one first), each
// editing the rows with it, and "Other…" asking for any application.
#include "transfer_window_test_support.h"

#include "engine/window/window_states.h"
#include "platform/desktop_fixture.h"
#include "support/engine/engine_fakes.h"
#include "support/recording_action_engine.h"
#include "types/type_registry.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/window_actions.h"

#include <QAction>
#include <QMenu>

#include <gmock/gmock.h>

#include <cstring>

using namespace transfer_test;
using ::testing::ElementsAre;

namespace {

// Registered while the program's globals are built, so the desktop entries are in place before any
// test runs. GoogleTest owns the environment and deletes it, and nothing here may do so.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new test_support::DesktopFixture(
    {
        {"org.example.Writer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Writer\n"
                                       "Exec=@RECORD@ writer %F\nMimeType=text/plain;\n"},
    },
    "[Default Applications]\ntext/plain=org.example.Writer.desktop\n"));

class EditWithMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Types that were looked up earlier in the process are dropped first, so the lookups in
        // the test consult the fixture's entries.
        AbstractType::Registry::FlushCaches();
        EnsureTransferWindows();
        ASSERT_EQ(NewTransferWindow("test", &tw), 0);
        window = ControllerOf(tw);
        test_support::ConnectTestWindow(tw)->SetServerType(1);
        std::strcpy(tw->home_dir, "/home/tester");
        CodedFFnameList arrived;
        for (const CodedFFname& entry : {Entry("a.txt"), Entry("b.txt")}) arrived.Append(entry);
        GetTransferWindowGlue().MergeListingEntries(tw, arrived);
        // Discards what the engine recorded while the window was set up; the test's own Take then
        // returns just the calls made through the menu.
        engine.Take();
    }
    void TearDown() override
    {
        tw->ludra_state = WindowState::NOT_CONNECTED;
        CloseAll();
    }
    int Coded(const std::string& name) const { return tw->file_list->FindByName(name, true) - 1; }
    // Goes from name to coded index to table row, since the menu is asked for by row, and rows
    // differ from coded indexes when entries are hidden.
    int RowOf(const std::string& name) const { return window->Model().RowForCodedIndex(Coded(name)); }

    test_support::RecordingActionEngine engine;
    TransferWindow* tw = nullptr;
    TransferWindowController* window = nullptr;
};

TEST_F(EditWithMenuTest, TheSharedEditorComesFirstAndEditsTheRows)
{
    QMenu* menu = window->PopulateContextualMenuForRow(RowOf("a.txt"));
    auto* editors = menu->findChild<QMenu*>("editWithMenu");
    ASSERT_NE(editors, nullptr);
    std::vector<std::string> titles;
    for (QAction* item : editors->actions()) titles.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    // The test fixes the first and last items and a minimum of three, so the items between them
    // can vary without breaking it.
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles.front(), "Fixture Writer (default)");
    EXPECT_EQ(titles.back(), "Other\u2026");
    // The last item is recognized by its action name as well as its title, as the title is text
    // for the user.
    EXPECT_EQ(editors->actions().back()->property(kActionNameProperty).toString(), "editWithOtherChosen");

    // Triggering the item stands for a click. The call it leaves names the row counted from 1 and
    // ends in "editor", which shows that an application was passed along with the rows.
    editors->actions().front()->trigger();
    EXPECT_THAT(engine.Take(),
                ElementsAre("selection 15 0x20 rows {" + std::to_string(Coded("a.txt") + 1) + "} editor"));
}

}  // namespace
