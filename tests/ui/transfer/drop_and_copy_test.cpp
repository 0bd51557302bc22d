// Drops, copies and pastes in a transfer window, offscreen, on a connected
// window whose engine records the commands it is given: which drags a
// window takes and how, the move lists and server-to-server commands they
// become, the upload order, and what Copy puts on the clipboard.
#include "transfer_window_test_support.h"

#include "core/text_encoding.h"
#include "engine/commands/commands.h"
#include "engine/browse/name_commands.h"
#include "engine/window/window_states.h"
#include "model/coded_url.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_library_services.h"
#include "support/engine/engine_fakes.h"
#include "support/recording_action_engine.h"
#include "support/scoped_preference.h"
#include "ui/transfer/dragged_items.h"
#include "ui/transfer/dropped_items.h"
#include "ui/transfer/dropped_moves.h"
#include "ui/transfer/file_list_drop.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/pasteboard_copy.h"
#include "ui/transfer/shortcut_pasteboard_writer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>

using namespace transfer_test;
using test_support::ScopedPreference;
using ::testing::ElementsAre;

namespace {

// SetUp gives the scripted protocol this type, so the tests start from a Unix server and its
// slash-separated paths.
constexpr int32_t kUnixServerType = 1;
constexpr int32_t kVMSServerType = 2;

// The engine's stand-in: every name command with its address, names,
// files and flags; the window that runs it is the one it came from, or
// `sender` for a command without one.
class CommandRecorder final : public test_support::RecordingActionEngine {
public:
    struct Command {
        int32_t command;
        std::string address;
        std::vector<std::string> names;
        std::vector<std::string> files;
        uint64_t flags;
    };
    // A null address is recorded as an empty string and a missing name or file list as an empty
    // vector, so a test can compare any field without checking for null first.
    int32_t RunNameCommand(const NameCommand& command) override
    {
        Command made{command.command, command.address ? command.address : "", {}, {}, command.flags};
        // One entry is refilled on each turn of the loop. The recorder keeps its own std::string
        // of the name, so the recorded command does not depend on the caller's list afterwards.
        CodedFFname entry;
        // Positions in a name list count from 1, and Get returning false ends the loop. Starting
        // at 0 would not match the rest of the tests, which add 1 to a coded index before they
        // call Get.
        for (int i = 1; command.names != nullptr && command.names->Get(i, entry); ++i) made.names.emplace_back(entry.name);
        // Only the last path component is kept. The expected lists can then name "inner" or "b"
        // although the scratch folder has a different path on each run.
        if (command.files != nullptr)
            for (const auto& file : *command.files) made.files.push_back(file.filename().string());
        commands.push_back(made);
        // The caller learns here which window ran the command. A command that carries no window is
        // answered with `sender`, which a test has to set first if it expects two windows to be
        // linked.
        if (command.chosen_window != nullptr) *command.chosen_window = command.window ? command.window : sender;
        const int32_t status = command.command == refusedCommand ? -1 : 0;
        return status;
    }
    std::vector<Command> commands;
    TransferWindow* sender = nullptr;
    int32_t refusedCommand = -1;
};

// The record of an address as a drag carries it.
QByteArray Record(const std::string& address, int16_t code = DOC_FF_CODE)
{
    // An address that doesn't parse fails the test with its text, but EXPECT lets the function go
    // on, so look at this message first when a later check fails too.
    const RemoteItemSpecPtr spec =
        RemoteItemSpec::FromURL(address, Utilities::TextEncodingList(Utilities::encodingUTF8), {}, {});
    EXPECT_TRUE(spec) << address;
    CodedURL record = CodedURLFromRemoteItemSpec(spec, false);
    // The code is overwritten after the conversion, which is how the same helper makes a folder
    // record: the caller passes FOLDER_FF_CODE along with an address ending in a slash.
    record.code = code;
    // Copies the bytes out of the local record, counting them with CodedURLSize and not sizeof, so
    // the result outlives this function and holds no more than the record's own length.
    return QByteArray(reinterpret_cast<const char*>(&record), CodedURLSize(record));
}

// Builds the drag's data from records, local files, both or neither. Records are joined end to end
// with nothing between them, so each must be passed whole unless a test wants a damaged drag.
std::unique_ptr<QMimeData> Drag(const std::vector<QByteArray>& records, const QList<QUrl>& files = {})
{
    auto data = std::make_unique<QMimeData>();
    QByteArray joined;
    for (const QByteArray& record : records) joined += record;
    // With no records the shortcut format is left out altogether, which is different from being
    // present and empty. The same holds for the URLs below.
    if (!records.empty()) data->setData(kShortcutMimeType, joined);
    if (!files.isEmpty()) data->setUrls(files);
    return data;
}

class DropAndCopyTest : public ::testing::Test {
protected:
    // Leaves a window that looks logged in to host.example and shows /home/tester/pub with three
    // files and one folder. The expected addresses and move names in the tests are derived from
    // these values, so changing a path or name here changes them all.
    void SetUp() override
    {
        EnsureTransferWindows();
        InstallShortcutLibraryServices();
        InstallShortcutPasteboardWriters();
        // The recorder goes in before the window is created, so whatever the window asks of the
        // engine from then on reaches it.
        InstallActionEngine(&engine);
        ASSERT_EQ(NewTransferWindow("host.example", &tw), 0);
        window = ControllerOf(tw);
        protocol = test_support::ConnectTestWindow(tw);
        protocol->SetServerType(kUnixServerType);
        std::strcpy(tw->hostname, "host.example");
        std::strcpy(tw->username, "tester");
        tw->port_number = 21;
        // A home folder that isn't empty is what marks the window as logged in for a drop; the
        // validation test empties it to get the opposite answer.
        std::strcpy(tw->home_dir, "/home/tester");
        std::strcpy(tw->work_dir, "/home/tester/pub");
        std::strcpy(tw->list_dir, "/home/tester/pub");
        tw->work_dir_valid = true;
        tw->file_list_valid = true;
        CodedFFnameList arrived;
        for (const CodedFFname& entry : {Entry("a.txt"), Entry("b.txt"), Entry("c.txt"), Entry("docs", FOLDER_FF_CODE)})
            arrived.Append(entry);
        // The entries go in through the same glue call that delivers a listing, so the list and
        // the table's model are filled together.
        GetTransferWindowGlue().MergeListingEntries(tw, arrived);
    }
    // The engine is a member of the fixture and dies with it, so it is uninstalled first; closing
    // the windows then can't reach the recorder. The state is set to not connected before the
    // windows are closed.
    void TearDown() override
    {
        InstallActionEngine(nullptr);
        tw->ludra_state = WindowState::NOT_CONNECTED;
        CloseAll();
    }
    // FindByName counts from 1 and the window's coded indexes from 0, hence the subtraction: the
    // first entry is found at 1 and has coded index 0.
    int Coded(const std::string& name) const { return tw->file_list->FindByName(name, true) - 1; }
    // Gives positions counted from 1, the form CopySelectionToPasteboard takes, so the 1 that
    // Coded subtracts is added back.
    std::set<int> Rows(const std::vector<std::string>& names) const
    {
        std::set<int> rows;
        for (const std::string& name : names) rows.insert(Coded(name) + 1);
        return rows;
    }

    CommandRecorder engine;
    TransferWindow* tw = nullptr;
    TransferWindowController* window = nullptr;
    test_support::ScriptedProtocol* protocol = nullptr;
};

TEST_F(DropAndCopyTest, ValidationFollowsTheStateGateAndTheTallies)
{
    // Each record differs from the first in one respect that matters to the comparison of servers:
    // letter case of user and host, host name, port, or scheme. A case that fails then points at
    // the part that was compared wrongly.
    const QByteArray here = Record("ftp://tester@host.example:21/pub/a.txt");
    const QByteArray hereOtherCase = Record("ftp://TESTER@HOST.example:21/pub/b.txt");
    const QByteArray otherServer = Record("ftp://tester@elsewhere.example:21/pub/c.txt");
    const QByteArray otherPort = Record("ftp://tester@host.example:2121/pub/c.txt");
    const QByteArray secure = Record("ftps://tester@host.example:21/pub/c.txt");
    const QList<QUrl> files{QUrl::fromLocalFile("/tmp/one"), QUrl::fromLocalFile("/tmp/two")};
    struct Case {
        const char* what;
        int state;
        bool powerUser;
        bool loggedIn;
        std::vector<QByteArray> records;
        QList<QUrl> files;
        // The actions the drag's source offers. The answer has to be one of them: with copy and
        // move on offer a drag from this server becomes a move, and with copy alone it becomes a
        // copy.
        Qt::DropActions source;
        Qt::DropAction expected;
        bool fileFlag;
    };
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    // The state is decided first, so a busy window refuses even usable files unless PowerUserAsync
    // is on, and an unconnected one refuses either way. Then local files win over records. Records
    // give a move only if they all belong to this server: with two from here and one from
    // elsewhere the answer is a copy, so the majority doesn't count.
    const Case cases[] = {
        {"busy, PowerUserAsync off", WindowState::GETTING_LIST, false, true, {}, files, both, Qt::IgnoreAction, false},
        {"busy, PowerUserAsync on", WindowState::GETTING_LIST, true, true, {}, files, both, Qt::CopyAction, true},
        {"not connected, PowerUserAsync on", WindowState::NOT_CONNECTED, true, true, {}, files, both, Qt::IgnoreAction, false},
        {"idle, nothing usable", WindowState::IDLE, false, true, {}, {}, both, Qt::IgnoreAction, false},
        {"files with records: files only", WindowState::IDLE, false, true, {here}, files, both, Qt::CopyAction, true},
        {"this server, disconnected idle", WindowState::IDLE_DISC, false, true, {here}, {}, both, Qt::MoveAction, false},
        {"this server, letters in other case", WindowState::IDLE, false, true, {here, hereOtherCase}, {}, both, Qt::MoveAction, false},
        {"this server, source copies only", WindowState::IDLE, false, true, {here}, {}, Qt::CopyAction, Qt::CopyAction, false},
        {"this server before login", WindowState::IDLE, false, false, {here}, {}, both, Qt::CopyAction, false},
        {"FTPS against FTP", WindowState::IDLE, false, true, {secure}, {}, both, Qt::CopyAction, false},
        {"another port", WindowState::IDLE, false, true, {otherPort}, {}, both, Qt::CopyAction, false},
        {"two of this server and one other", WindowState::IDLE, false, true, {here, hereOtherCase, otherServer}, {}, both, Qt::CopyAction, false},
        {"a damaged record", WindowState::IDLE, false, true, {here.left(20)}, {}, both, Qt::IgnoreAction, false},
    };
    for (const Case& c : cases) {
        // The preference lasts for one turn of the loop and is put back at its end, so no case
        // inherits the setting of the one before.
        ScopedPreference<bool> powerUser(PowerUserAsync, c.powerUser);
        tw->ludra_state = c.state;
        // Emptying the home folder stands for a window that hasn't logged in yet. The same record
        // that would be a move is then expected to be a copy.
        if (!c.loggedIn) tw->home_dir[0] = '\0';
        const std::unique_ptr<QMimeData> data = Drag(c.records, c.files);
        bool fileFlag = false;
        bool promisesOnly = false;
        EXPECT_EQ(ValidateFileListDrop(tw, {data.get(), c.source, nullptr}, &fileFlag, &promisesOnly), c.expected)
            << c.what;
        EXPECT_EQ(fileFlag, c.fileFlag) << c.what;
        EXPECT_FALSE(promisesOnly) << c.what;
        // Puts the home folder back for the next case; without it every case after "before login"
        // would run as if nobody had logged in.
        std::strcpy(tw->home_dir, "/home/tester");
    }
    tw->ludra_state = WindowState::IDLE;
}

// Five items are dropped in the order b, A, x, c, inner. The file x lies inside the dropped folder
// inner, so it isn't listed by itself, and the other four come out as inner, c, b, A.
TEST_F(DropAndCopyTest, LocalFilesDroppedOnAFolderRowGoThereInDescendingNameOrder)
{
    tw->ludra_state = WindowState::IDLE;
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    for (const char* name : {"b", "A", "c"}) std::ofstream(root / name) << name;
    std::filesystem::create_directory(root / "inner");
    std::ofstream(root / "inner" / "x") << "x";
    const QList<QUrl> files{QUrl::fromLocalFile(QString::fromStdString((root / "b").string())),
                            QUrl::fromLocalFile(QString::fromStdString((root / "A").string())),
                            QUrl::fromLocalFile(QString::fromStdString((root / "inner" / "x").string())),
                            QUrl::fromLocalFile(QString::fromStdString((root / "c").string())),
                            QUrl::fromLocalFile(QString::fromStdString((root / "inner").string()))};
    const std::unique_ptr<QMimeData> data = Drag({}, files);

    // The drop target is a coded index plus a flag that says whether the pointer was on a row.
    // Here it is the row of docs, a folder, so its name is added to the upload address.
    ASSERT_TRUE(AcceptFileListDrop(tw, {data.get(), Qt::CopyAction, nullptr}, Coded("docs"), true));
    ASSERT_EQ(engine.commands.size(), 1u);
    EXPECT_EQ(engine.commands[0].command, cmd_Put);
    // The path is absolute, so its leading slash is written as %2F: /home/tester/pub/docs becomes
    // %2Fhome/tester/pub/docs/. Without it the path would count from the login folder. Port 21 is
    // the FTP default and doesn't appear.
    EXPECT_EQ(engine.commands[0].address, "ftp://tester:@host.example/%2Fhome/tester/pub/docs/");
    EXPECT_THAT(engine.commands[0].files, ElementsAre("inner", "c", "b", "A"));
    // The mask takes two bits, 0x800 and 0x1000, and the comparison wants the second alone. The
    // rest of the flags is left unchecked.
    EXPECT_EQ(engine.commands[0].flags & 0x1800, 0x1000u);

    // On a file row or on empty space: the current folder, no option bit.
    ASSERT_TRUE(AcceptFileListDrop(tw, {data.get(), Qt::CopyAction, nullptr}, Coded("a.txt"), true));
    // Index -1 with the flag off is empty space below the rows; the line before it uses a row that
    // is no folder. Both must give the same address.
    ASSERT_TRUE(AcceptFileListDrop(tw, {data.get(), Qt::CopyAction, nullptr}, -1, false));
    ASSERT_EQ(engine.commands.size(), 3u);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(engine.commands[i].address, "ftp://tester:@host.example/%2Fhome/tester/pub/");
        EXPECT_EQ(engine.commands[i].flags & 0x1800, 0u);
    }

    // Files gone since the drag began: nothing is queued.
    const std::unique_ptr<QMimeData> gone = Drag({}, {QUrl::fromLocalFile("/nonexistent/ludra-dropped")});
    EXPECT_FALSE(AcceptFileListDrop(tw, {gone.get(), Qt::CopyAction, nullptr}, -1, false));
    EXPECT_EQ(engine.commands.size(), 3u);
}

TEST_F(DropAndCopyTest, ParentFolderButtonAtTheRootDoesNothing)
{
    tw->ludra_state = WindowState::IDLE;
    // All three folders are set to the root so that no parent is left whichever of them is
    // consulted.
    std::strcpy(tw->home_dir, "/");
    std::strcpy(tw->work_dir, "/");
    std::strcpy(tw->list_dir, "/");
    const std::unique_ptr<QMimeData> data = Drag({}, {QUrl::fromLocalFile("/etc/hostname")});
    EXPECT_FALSE(AcceptParentFolderDrop(tw, {data.get(), Qt::CopyAction, nullptr}));
    // The second attempt uses records from another server, which would otherwise be a copy between
    // servers, so both kinds of drag are refused at the root.
    const std::unique_ptr<QMimeData> records = Drag({Record("ftp://tester@elsewhere.example/x/a.txt")});
    EXPECT_FALSE(AcceptParentFolderDrop(tw, {records.get(), Qt::CopyAction, nullptr}));
    EXPECT_TRUE(engine.commands.empty());
}

TEST_F(DropAndCopyTest, MovesInsideTheWindowLeaveAFolderOutOfItself)
{
    tw->ludra_state = WindowState::IDLE;
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    // An FTP path without %2F counts from the login folder, so /pub/docs/ with the home
    // /home/tester is /home/tester/pub/docs, the very folder it is dropped on.
    const std::unique_ptr<QMimeData> folderOnly = Drag({Record("ftp://tester@host.example/pub/docs/", FOLDER_FF_CODE)});
    // The drop is accepted although no command follows: once the folder is left out of its own
    // move nothing remains to be sent.
    EXPECT_TRUE(AcceptFileListDrop(tw, {folderOnly.get(), both, tw}, Coded("docs"), true));
    EXPECT_TRUE(engine.commands.empty());

    const std::unique_ptr<QMimeData> mixed = Drag(
        {Record("ftp://tester@host.example/pub/a.txt"), Record("ftp://tester@host.example/pub/docs/", FOLDER_FF_CODE)});
    EXPECT_TRUE(AcceptFileListDrop(tw, {mixed.get(), both, tw}, Coded("docs"), true));
    ASSERT_EQ(engine.commands.size(), 1u);
    EXPECT_EQ(engine.commands[0].command, cmd_Move);
    // A move list holds pairs, the present name and then the new one. The folder docs drops out,
    // which leaves a.txt and docs/a.txt, both relative to the folder shown.
    EXPECT_THAT(engine.commands[0].names, ElementsAre("a.txt", "docs/a.txt"));
    // The whole flag word is compared here, so a move that sets any bit besides 33 fails.
    EXPECT_EQ(engine.commands[0].flags, uint64_t(1) << 33);

    const std::unique_ptr<QMimeData> one = Drag({Record("ftp://tester@host.example/pub/a.txt")});
    EXPECT_TRUE(AcceptParentFolderDrop(tw, {one.get(), both, tw}));
    ASSERT_EQ(engine.commands.size(), 2u);
    // A drop on the parent button uses the same pairs, with ".." in place of a folder's name.
    EXPECT_THAT(engine.commands[1].names, ElementsAre("a.txt", "../a.txt"));

    // Onto the current folder the window only comes to the front.
    EXPECT_FALSE(AcceptFileListDrop(tw, {one.get(), both, tw}, -1, false));
    EXPECT_EQ(engine.commands.size(), 2u);
}

TEST_F(DropAndCopyTest, MovesFromAnotherWindowNameTheItemsByTheirPaths)
{
    tw->ludra_state = WindowState::IDLE;
    // The target window now shows y while the dragged file lies in x, so a bare name would not
    // lead to the source.
    std::strcpy(tw->work_dir, "/home/tester/y");
    std::strcpy(tw->list_dir, "/home/tester/y");
    TransferWindow* other = nullptr;
    ASSERT_EQ(NewTransferWindow("host.example", &other), 0);
    const std::unique_ptr<QMimeData> data = Drag({Record("ftp://tester@host.example/%2Fhome/tester/x/a.txt")});
    EXPECT_TRUE(AcceptFileListDrop(tw, {data.get(), Qt::CopyAction | Qt::MoveAction, other}, -1, false));
    ASSERT_EQ(engine.commands.size(), 1u);
    EXPECT_EQ(engine.commands[0].command, cmd_Move);
    // The source is given by its full path, since it isn't in the folder shown, and the
    // destination by its bare name, which lands in y.
    EXPECT_THAT(engine.commands[0].names, ElementsAre("/home/tester/x/a.txt", "a.txt"));
    EXPECT_EQ(tw->drag_source, other);
    // The link to the other window is cleared before TearDown closes both of them.
    tw->drag_source = nullptr;
}

// The brackets and the dot are taken off and the extension is added, so [.SUB] becomes SUB.DIR. A
// name passes unchanged if it has nothing after the dot, no brackets, no dot, or no closing
// bracket. The preference changes the case of the extension alone.
TEST_F(DropAndCopyTest, VMSFoldersMoveThroughTheirDirectoryFiles)
{
    EXPECT_EQ(VMSFolderFileName("[.SUB]"), "SUB.DIR");
    for (const char* unchanged : {"[.]", "NAME", "[NAME]", "[.NAME"}) EXPECT_EQ(VMSFolderFileName(unchanged), unchanged);
    ScopedPreference<bool> lower(LowerCaseVMSNames, true);
    EXPECT_EQ(VMSFolderFileName("[.SUB]"), "SUB.dir");
}

TEST_F(DropAndCopyTest, ACopyBetweenServersChecksEveryRecordBeforeIssuingAnything)
{
    tw->ludra_state = WindowState::IDLE;
    TransferWindow* sender = nullptr;
    ASSERT_EQ(NewTransferWindow("elsewhere.example", &sender), 0);
    // The recorder reports this window as the one that ran a command without a window of its own.
    // The partner links checked below depend on it.
    engine.sender = sender;
    const QByteArray a = Record("ftp://tester@elsewhere.example/x/a.txt");
    const QByteArray b = Record("ftp://tester@elsewhere.example/x/b.txt");

    const std::unique_ptr<QMimeData> data = Drag({a, b});
    ASSERT_TRUE(AcceptFileListDrop(tw, {data.get(), Qt::CopyAction | Qt::MoveAction, nullptr}, Coded("docs"), true));
    // One drop gives two commands, in this order: the put addressed to the folder it landed on,
    // then the get with the source folder and both names. The get keeps the address form of the
    // records, which has no colon after the user.
    ASSERT_EQ(engine.commands.size(), 2u);
    EXPECT_EQ(engine.commands[0].command, cmd_TransferPut);
    EXPECT_EQ(engine.commands[0].address, "ftp://tester:@host.example/%2Fhome/tester/pub/docs/");
    EXPECT_EQ(engine.commands[1].command, cmd_TransferGet);
    EXPECT_EQ(engine.commands[1].address, "ftp://tester@elsewhere.example/x/");
    EXPECT_THAT(engine.commands[1].names, ElementsAre("a.txt", "b.txt"));
    EXPECT_EQ(tw->partner, sender);
    EXPECT_EQ(sender->partner, tw);
    // Both ends of the link are undone before the windows are closed, so neither still points at
    // the other.
    tw->partner = sender->partner = nullptr;

    // A record from another folder is refused before the receive is issued.
    engine.commands.clear();
    // Both files are on the same server but in the folders x and z. A get carries one address and
    // a list of bare names, so it can't cover two folders.
    const std::unique_ptr<QMimeData> mixed = Drag({a, Record("ftp://tester@elsewhere.example/z/c.txt")});
    EXPECT_FALSE(AcceptFileListDrop(tw, {mixed.get(), Qt::CopyAction, nullptr}, -1, false));
    EXPECT_TRUE(engine.commands.empty());
}

TEST_F(DropAndCopyTest, CopyPutsRecordsWithoutPasswordsOnTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text on the clipboard shows that copying in an unconnected window leaves it alone
    // and doesn't clear it.
    clipboard->setText("before");
    tw->ludra_state = WindowState::NOT_CONNECTED;
    CopySelectionToPasteboard(tw, Rows({"a.txt"}), true, false);
    EXPECT_EQ(clipboard->text(), "before");

    tw->ludra_state = WindowState::IDLE;
    // The window is given a password on purpose, so that a leak into the records or the text would
    // be found by the searches below.
    std::strcpy(tw->password, "secret-word");
    CopySelectionToPasteboard(tw, Rows({"a.txt", "b.txt", "c.txt"}), true, false);
    // This object belongs to the clipboard. It is used only until the next copy replaces the
    // contents, which is why the last part of the test asks the clipboard again.
    const QMimeData* copied = clipboard->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat(kRemoteItemMimeType));
    EXPECT_TRUE(copied->hasFormat(kShortcutMimeType));
    EXPECT_TRUE(copied->hasText());
    const std::vector<LudraShortcutPasteboardReading> records = ShortcutRecordsOf(*copied);
    ASSERT_EQ(records.size(), 3u);
    std::vector<std::string> names;
    for (const LudraShortcutPasteboardReading& record : records) {
        names.emplace_back(record.codedFFname().name);
        EXPECT_FALSE(record.remoteItem()->GetPassword());
    }
    const std::string folder = "ftp://tester:@host.example/%2Fhome/tester/pub/";
    // The addresses keep the colon after the user with nothing behind it, while the item read back
    // from the same record reports no password at all.
    EXPECT_THAT(names, ElementsAre(folder + "a.txt", folder + "b.txt", folder + "c.txt"));
    // The raw bytes are searched as well as the parsed fields, so a password left anywhere in a
    // record is noticed.
    EXPECT_FALSE(copied->data(kShortcutMimeType).contains("secret-word"));
    EXPECT_FALSE(copied->text().contains("secret-word"));

    // Nothing selected: the folder shown.
    CopySelectionToPasteboard(tw, {}, true, true);
    const std::vector<LudraShortcutPasteboardReading> shown = ShortcutRecordsOf(*clipboard->mimeData());
    ASSERT_EQ(shown.size(), 1u);
    // With no rows given there is one record, and its address is the folder's own, ending in a
    // slash.
    EXPECT_EQ(shown[0].codedFFname().name, folder);
}

TEST_F(DropAndCopyTest, TheSpaceBarPreviewsSelectedFilesOnly)
{
    tw->ludra_state = WindowState::IDLE;
    QTableView& table = window->Table();
    // Clears the recorded calls, presses the key and returns a copy of what that press caused, so
    // each check stands by itself.
    const auto space = [&](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        engine.calls.clear();
        QTest::keyClick(&table, Qt::Key_Space, modifiers);
        return engine.calls;
    };
    // Nothing selected: the first entry is selected, nothing previewed.
    window->SelectCodedIndexes({}, false);
    EXPECT_TRUE(space().empty());
    EXPECT_EQ(window->SelectedCodedIndexes().size(), 1u);

    window->SelectCodedIndexes({Coded("a.txt"), Coded("b.txt")}, false);
    // The recorded rows count from 1, so 1 is added to each coded index. Both files go out in one
    // call, not one call per file.
    EXPECT_THAT(space(), ElementsAre("selection 5 0x10 rows {" + std::to_string(Coded("a.txt") + 1) + "," +
                                     std::to_string(Coded("b.txt") + 1) + "}"));
    // A folder among the selection, Shift held or a busy window: no preview.
    window->SelectCodedIndexes({Coded("a.txt"), Coded("docs")}, false);
    EXPECT_TRUE(space().empty());
    // Back to a single file, which would be previewed by itself, so that Shift and then the busy
    // state are the only reasons left for no preview.
    window->SelectCodedIndexes({Coded("a.txt")}, false);
    EXPECT_TRUE(space(Qt::ShiftModifier).empty());
    tw->ludra_state = WindowState::GETTING_LIST;
    EXPECT_TRUE(space().empty());
    tw->ludra_state = WindowState::IDLE;
}

}  // namespace
