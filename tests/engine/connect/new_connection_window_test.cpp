// The numbered New Connection windows and their connect sheets, and opening
// a saved connection's record through a command on a new window.
#include "engine/connect/new_connection_window.h"
#include "engine/connect/shortcut_connections.h"

#include "engine/commands/commands.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <map>

using namespace test_support;

namespace {

using SheetAnswer = std::function<void(const ItemAccessSpecConstOptionalPtr&)>;

// Opens headless windows and keeps each connect sheet's continuation.
class ConnectSheetGlue : public RecordingGlue {
public:
    // Plays the window service's part: with no free slot it returns null and records no title, so
    // the titles list holds opened windows alone, in the order they were opened.
    TransferWindow* NewTitledTransferWindow(const std::string& title, const std::string&, int16_t,
                                            const Rect&) override
    {
        if (!slotsFree) return nullptr;
        titles.push_back(title);
        return OpenTestWindow();
    }
    void ShowConnectSheet(TransferWindow* tw, const ItemAccessSpecConstOptionalPtr& spec, DomainError error,
                          bool, SheetAnswer continuation) override
    {
        // Keyed by window id, so showing the sheet again on the same window replaces the earlier
        // entry. The continuation is kept uncalled until a test answers it, which leaves the
        // window waiting.
        sheets[tw->window_id] = {spec, error, std::move(continuation)};
    }
    void CloseTransferWindow(TransferWindow* tw) override
    {
        // The base class goes first, while the window is still open; after that the test window is
        // really closed, which frees its slot.
        RecordingGlue::CloseTransferWindow(tw);
        CloseTestWindow(tw);
    }
    // Hands out a new window whatever location is asked for, so no case can end up in a window
    // left by another.
    TransferWindow* FindOrOpenTransferWindow(const RemoteItemSpec&, int32_t, bool, TransferWindow*, bool,
                                             bool) override
    {
        return OpenTestWindow();
    }

    struct Sheet {
        ItemAccessSpecConstOptionalPtr spec;
        DomainError error;
        SheetAnswer answer;
    };
    std::vector<std::string> titles;
    std::map<uint32_t, Sheet> sheets;
    bool slotsFree = true;
};

// The item code is set after the conversion and replaces what that put there, so a test can pair
// any URL with any kind of item.
CodedURL RecordFor(const std::string& url, int16_t code)
{
    auto spec = RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr,
                                        {&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP});
    CodedURL record = CodedURLFromRemoteItemSpec(spec, false);
    record.code = code;
    return record;
}

class NewConnectionWindowTest : public EngineWindowTest {
protected:
    NewConnectionWindowTest() : EngineWindowTest(false) {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        auto glue = std::make_unique<ConnectSheetGlue>();
        // Ownership goes to the installed glue on the next line; this plain pointer is valid as
        // long as that glue stays installed.
        this->glue = glue.get();
        InstallTransferWindowGlue(std::move(glue));
    }
    TransferWindow* NewWindow()
    {
        new_connection_window(nullptr, std::nullopt, DomainError(), false);
        uint32_t newest = 0;
        // The sheets of closed windows remain in the map, so the newest window is found by its
        // highest id. This needs ids that grow and are not reused.
        for (const auto& [id, sheet] : glue->sheets) newest = std::max(newest, id);
        return TransferWindowFromID(newest);
    }
    // A null location is the sheet's Cancel. The lookup with at() throws for a window that has no
    // sheet, rather than adding an empty one.
    void Cancel(TransferWindow* window) { glue->sheets.at(window->window_id).answer(nullptr); }
    // No window of this case still waits in the next one (its number would
    // be taken).
    void TearDown() override
    {
        // Works on a copy, since an answer runs engine code that could change the map during the
        // loop.
        const auto sheets = glue->sheets;
        for (const auto& [id, sheet] : sheets) {
            // Windows that a test already closed still have entries here. They are skipped when
            // their id finds no window or the window has no annex, so no continuation is answered
            // for them a second time.
            if (TransferWindow* window = TransferWindowFromID(id); window && window->mAnnex) sheet.answer(nullptr);
        }
        EngineWindowTest::TearDown();
    }

    ConnectSheetGlue* glue = nullptr;
};

TEST_F(NewConnectionWindowTest, NewWindowsTakeOneMoreThanTheHighestNumberStillWaiting)
{
    TransferWindow* first = NewWindow();
    TransferWindow* second = NewWindow();
    TransferWindow* third = NewWindow();
    ASSERT_TRUE(first && second && third);
    // Leaves 1 and 3 waiting. The next number is one more than the highest, 3 + 1 = 4, and the gap
    // at 2 is not filled. Once all are cancelled, counting starts at 1 again.
    Cancel(second);
    TransferWindow* fourth = NewWindow();
    Cancel(first);
    Cancel(third);
    Cancel(fourth);
    NewWindow();
    EXPECT_EQ(glue->titles, (std::vector<std::string>{"New Connection 1", "New Connection 2", "New Connection 3",
                                                      "New Connection 4", "New Connection 1"}));
}

TEST_F(NewConnectionWindowTest, CancellingClosesOnlyAWindowThatIsNotConnected)
{
    TransferWindow* fresh = NewWindow();
    Cancel(fresh);
    EXPECT_TRUE(Called("CloseTransferWindow"));

    // The sheet shown again on a window that had a connection, with the error.
    EngineCalls().clear();
    // Stands for a window whose connection has ended. That state is what makes the following
    // Cancel keep it open, unlike the fresh window above.
    set_state(tw, WindowState::IDLE_DISC);
    // Passing an existing window shows the sheet on it instead of opening another, and the given
    // error has to reach the sheet unchanged.
    new_connection_window(tw, std::nullopt, DomainError::FromOSStatus(-128), false);
    ASSERT_EQ(glue->sheets.count(tw->window_id), 1u);
    EXPECT_EQ(glue->sheets[tw->window_id].error.GetCode(), -128);
    Cancel(tw);
    EXPECT_FALSE(Called("CloseTransferWindow"));
    EXPECT_EQ(glue->titles.size(), 1u);  // no new window for it
}

TEST_F(NewConnectionWindowTest, SheetStartsFromTheRecordAndNoFreeSlotIsReported)
{
    new_connection_window(nullptr, RecordFor("ftp://files.example.com/pub/", 1), DomainError(), false);
    ASSERT_EQ(glue->sheets.size(), 1u);
    const auto& spec = glue->sheets.begin()->second.spec;
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->GetRemoteItemSpec()->GetHost(), "files.example.com");

    // From here on the glue refuses to open windows. The error must be reported and no sheet
    // shown, so the count stays at the one from the first call.
    glue->slotsFree = false;
    new_connection_window(nullptr, std::nullopt, DomainError(), false);
    EXPECT_TRUE(Called("ReportCommandError -108"));
    EXPECT_EQ(glue->sheets.size(), 1u);
}

TEST_F(NewConnectionWindowTest, EditingAShortcutsConnectionShowsItOnANewWindowsSheet)
{
    // User, password, port and folder are all given in the URL, so that a part lost on the way to
    // the sheet shows up in the checks below.
    auto location = RemoteItemSpec::FromURL("sftp://ann:pw@files.example.com:2222/srv/",
                                            Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
    ASSERT_TRUE(location);
    SessionOptions options;
    options.SetRetryCount(4);
    const auto shortcut =
        boost::make_shared<Shortcut>("Files", boost::make_shared<ItemAccessSpec>(location, options), "ID-F");
    EXPECT_TRUE(edit_shortcut_connection(shortcut));
    ASSERT_EQ(glue->sheets.size(), 1u);
    ASSERT_EQ(glue->titles.size(), 1u);
    EXPECT_TRUE(glue->titles.front().starts_with("New Connection ")) << glue->titles.front();
    const auto& spec = glue->sheets.begin()->second.spec;
    ASSERT_TRUE(spec);
    const RemoteItemSpecConstPtr shown = spec->GetRemoteItemSpec();
    // Compares addresses: a protocol is identified by its one IProtocol object.
    EXPECT_EQ(shown->GetProtocol(), &IProtocol::SFTP);
    EXPECT_EQ(shown->GetHost(), "files.example.com");
    EXPECT_EQ(shown->GetPort(), 2222);
    // The path is kept without its leading slash, so "/srv/" in the URL becomes "srv/".
    EXPECT_EQ(shown->GetPath(), "srv/");
    EXPECT_EQ(shown->GetPassword(), std::optional<std::string>("pw"));
    EXPECT_FALSE(glue->sheets.begin()->second.error);
}

TEST_F(NewConnectionWindowTest, OpeningARecordRunsAFolderOrItemCommand)
{
    struct Case {
        const char* url;
        int16_t code;
        uint32_t command;
        const char* name;
        const char* folder;
    };
    // The code decides how the path is split. With code 1 the whole of "pub/docs/" is the folder
    // and the entry has no name; with code 3, "pub/notes.txt" becomes entry "notes.txt" in folder
    // "pub/"; an item at the top leaves the folder empty.
    const Case cases[] = {
        {"ftp://127.0.0.1/pub/docs/", 1, cmd_ChangeFolder, "", "pub/docs/"},
        {"ftp://127.0.0.1/pub/notes.txt", 3, cmd_Get, "notes.txt", "pub/"},
        {"ftp://127.0.0.1/notes.txt", 3, cmd_Get, "notes.txt", ""},
        {"ftp://127.0.0.1/pub/x", -1, cmd_OpenOrGet, "x", "pub/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EngineCalls().clear();
        open_shortcut_record(RecordFor(c.url, c.code));
        EXPECT_TRUE(EngineCallsStartingWith("ReportCommandError").empty());
        TransferWindow* opened = nullptr;
        // The call does not return its window, so it is searched for by the command it was given.
        // The fixture's window has none and does not match.
        for (int slot = 0; slot < kTransferWindowCount; ++slot)
            if (twinds[slot].mAnnex && twinds[slot].cur_cmd != 0) opened = &twinds[slot];
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->cur_cmd, c.command);
        CodedFFname entry;
        // Entries are numbered from 1, and the command's single item is the first.
        ASSERT_TRUE(opened->namelist->Get(1, entry));
        EXPECT_STREQ(entry.name, c.name);
        EXPECT_STREQ(opened->initial_path, c.folder);
        // Drops the connection and closes the window, so the search in the next case cannot find
        // this one.
        opened->protocol.reset();
        CloseTestWindow(opened);
    }
}

}  // namespace
