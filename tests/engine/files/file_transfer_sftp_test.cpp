// Files moved through a transfer window's steps over SFTP (OpenSSH's
// sftp-server as the ssh child): downloads and uploads byte for byte, a
// download that replaces a local file, a stalled server, a resumed download
// after the session died, a text view and an edit whose saves go back up.
#include "engine/commands/command_flags.h"
#include "engine/commands/command_start.h"
#include "engine/commands/command_steps.h"
#include "engine/commands/commands.h"
#include "engine/files/edit_records.h"
#include "engine/window/engine_clock.h"
#include "engine/files/file_transfer_steps.h"
#include "engine/services/file_type_services.h"
#include "engine/services/quick_look_services.h"
#include "engine/services/suspended_events.h"
#include "system/apple_event_descriptor.h"
#include "engine/window/poll_step.h"
#include "engine/window/step_families.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "engine/files/window_transfer_data.h"
#include "peers/sshd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "protocol/sftp/sftp.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/sftp_window.h"
#include "support/headless_services.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <csignal>
#include <random>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

namespace {

// The same size and seed give the same bytes on each run, so a failure can be repeated. Size 0
// gives an empty string, which is why the first byte is set only after the check.
std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = char(generator());
    // No decoder takes the data for one of its formats.
    if (!bytes.empty()) bytes[0] = 'x';
    return bytes;
}

// The path goes to the shell in single quotes, so it must not contain one itself. A missing file
// gives no digest, so the tests assert that a file exists before they compare digests.
std::string Sha256(const fs::path& file)
{
    return RunCommand("sha256sum '" + file.string() + "' | cut -d' ' -f1").output;
}

// An editor that saves by writing a new file and renaming it over the copy.
class ScriptedEditorTypes : public FileTypeServices {
public:
    explicit ScriptedEditorTypes(fs::path editor) : mEditor(std::move(editor)) {}
    // Answers with the same editor whatever the name, so an edit finds one without asking.
    std::optional<fs::path> EditorFor(const std::string&) override { return mEditor; }
    // Starts no program: it notes the copy and reports success with 0. The test then plays the
    // editor by changing the copy on disk, so the path given to the constructor is never run from
    // here.
    int32_t OpenWithEditor(const fs::path& file, const fs::path&, bool, const std::string&) override
    {
        opened.push_back(file);
        return 0;
    }
    std::vector<fs::path> opened;

private:
    fs::path mEditor;
};

// The preview panel's cache and panel, as the window library keeps them.
class RecordingQuickLook : public QuickLookServices {
public:
    // The address alone is the key and both numbers are ignored, so a second look at the same
    // address hits whatever they are. A miss returns nullopt, which leaves the engine to fetch the
    // file.
    std::optional<fs::path> FindItem(const std::string& address, int64_t, int64_t) override
    {
        auto found = cache.find(address);
        if (found == cache.end()) return std::nullopt;
        return found->second;
    }
    void AddItem(const std::string& address, int64_t, int64_t, const fs::path& file) override { cache[address] = file; }
    // One entry is added per call, so the size of shown counts how often the panel was opened.
    void OpenQuickLook(const std::vector<fs::path>& files) override { shown.push_back(files); }
    std::map<std::string, fs::path> cache;
    std::vector<std::vector<fs::path>> shown;
};

// Each case puts files straight into root, the folder the server works on, starts a step on the
// window and runs the main loop until the window rests. Results are then read from root and local
// on disk, without going through the protocol again.
class SftpWindowTest : public EngineWindowTest {
protected:
    SftpWindowTest() : EngineWindowTest(false) {}

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        // The engine here runs sftp-server without ssh, which a reconnection
        // could not make again: failures are reported, not retried.
        DisableAutoRetry.Set(true);
        root = MakeScratchFolder("server");
        local = MakeScratchFolder("local");
        Connect();
    }
    void TearDown() override
    {
        // Edit records, installed services and preferences are shared by the whole test program.
        // They are put back here because TearDown also runs after a failed ASSERT, for example
        // when the stall case stops while StallTimeout is still 1.
        clear_edit_records_for_testing();
        InstallFileTypeServices(nullptr);
        InstallQuickLookServices(nullptr);
        StallTimeout.Set(60);
        DisableAutoRetry.Set(false);
        EngineWindowTest::TearDown();
    }

    // The session is a child process made from the server command, so nothing has to listen on the
    // address and port given. It can be called again on the same window once a session has died,
    // as the resume case does.
    void Connect()
    {
        ASSERT_TRUE(ConnectSftpWindow(tw, test_peers::SftpServerCommand(root), "tester", "127.0.0.1", 22));
    }

    // Runs the window until it rests; false when it never does.
    bool RunUntilResting(std::chrono::seconds limit = std::chrono::seconds(60))
    {
        // IDLE is rest with the session alive, the other two are rest without it, so callers check
        // the state afterwards. A window still in IDLE satisfies this at once: the start must have
        // moved the state before the loop is run.
        return platform::RunLoop::Main().runUntil(
            [&] { return tw->ludra_state == IDLE || tw->ludra_state == NOT_CONNECTED || tw->ludra_state == IDLE_DISC; },
            limit);
    }

    void StartGet(const std::string& name, int64_t size) { StartWindowGet(tw, name, size, local); }
    int32_t StartPut(const fs::path& file, const std::string& remoteName) { return StartWindowPut(tw, file, remoteName); }

    fs::path root;
    fs::path local;
};

TEST_F(SftpWindowTest, DownloadsAndUploadsAreByteExact)
{
    // Empty, one byte, then one below, exactly at and one above 131072 (2 to the 17th). The last
    // size is 22 times 131072 plus 116433, so a long transfer ends in a partly filled block.
    for (size_t size : {size_t(0), size_t(1), size_t(131071), size_t(131072), size_t(131073), size_t(3'000'017)}) {
        SCOPED_TRACE(size);
        const std::string name = "file-" + std::to_string(size);
        WriteFile(root / name, RandomBytes(size, unsigned(size)));
        StartGet(name, int64_t(size));
        ASSERT_TRUE(RunUntilResting());
        EXPECT_EQ(tw->ludra_state, IDLE);
        ASSERT_TRUE(fs::exists(local / name));
        EXPECT_EQ(Sha256(local / name), Sha256(root / name));

        const fs::path outgoing = local / ("up-" + name);
        // The other seed makes the upload differ from the file just downloaded, so mixing up the
        // two would show. Sizes 0 and 1 are the exceptions: the first byte is always x, so there
        // both contents are equal.
        WriteFile(outgoing, RandomBytes(size, unsigned(size) + 7));
        ASSERT_EQ(StartPut(outgoing, "put-" + name), 0);
        ASSERT_TRUE(RunUntilResting());
        EXPECT_EQ(tw->ludra_state, IDLE);
        ASSERT_TRUE(fs::exists(root / ("put-" + name)));
        EXPECT_EQ(Sha256(root / ("put-" + name)), Sha256(outgoing));
        EXPECT_EQ(tw->cur_name.size, int64_t(size));
    }
}

TEST_F(SftpWindowTest, MissingFileIsReportedAndTheConnectionStays)
{
    StartGet("missing", 10);
    ASSERT_TRUE(RunUntilResting());
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_TRUE(tw->protocol);
    EXPECT_FALSE(EngineCallsStartingWith("ErrorSheet 24102").empty());
    // A refused download must not leave an empty or partial file under the name.
    EXPECT_FALSE(fs::exists(local / "missing"));
}

TEST_F(SftpWindowTest, FailedDownloadOverAnExistingFileKeepsIt)
{
    OverwriteFiles.Set(true);
    WriteFile(local / "kept", "the local file");
    WriteFile(root / "kept", RandomBytes(20'000'000, 3));
    // Large enough that the kill, sent once more than 1,000,000 bytes have arrived, falls well
    // inside the transfer.
    StartGet("kept", 20'000'000);
    // The session dies while the file arrives.
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return tw->xfer_bytes > 1'000'000; }, std::chrono::seconds(30)));
    const pid_t child = tw->protocol->ftp_child_pid();
    // A pid of 0 would make kill signal the test's own process group, and -1 nearly every process
    // of the user, so this must stop the case before the signal is sent.
    ASSERT_GT(child, 0);
    kill(child, SIGKILL);
    ASSERT_TRUE(RunUntilResting());
    // The old text must be there in full, so arriving data may not be written over the existing
    // file before the download is complete.
    EXPECT_EQ(ReadFile(local / "kept"), "the local file");
    OverwriteFiles.Set(false);
}

TEST_F(SftpWindowTest, ResumesAfterTheSessionDied)
{
    const std::string bytes = RandomBytes(24'000'000, 5);
    WriteFile(root / "big.bin", bytes);
    StartGet("big.bin", int64_t(bytes.size()));
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return tw->xfer_bytes > 2'000'000; }, std::chrono::seconds(30)));
    kill(tw->protocol->ftp_child_pid(), SIGKILL);
    ASSERT_TRUE(RunUntilResting());
    // With automatic retries off, the dead session must leave the window disconnected. The partial
    // file stays under its final name, and the resume below continues from it.
    ASSERT_NE(tw->ludra_state, IDLE);
    ASSERT_TRUE(fs::exists(local / "big.bin"));
    const int64_t partial = int64_t(fs::file_size(local / "big.bin"));
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, int64_t(bytes.size()));

    Connect();
    CodedFFname entry;
    entry.SetName("big.bin");
    tw->namelist = std::make_shared<CodedFFnameList>();
    tw->namelist->Append(entry);
    // For a resume the local path is the partial file itself, not a folder to download into. The
    // remote names, local paths and command must all be set before do_command_now reads them.
    tw->local_files = {local / "big.bin"};
    tw->cur_cmd = cmd_ResumeGet;
    ASSERT_EQ(do_command_now(tw), 0);
    ASSERT_TRUE(RunUntilResting());
    EXPECT_EQ(tw->ludra_state, IDLE);
    // The digest covers the whole file, so a resume from a wrong offset, with bytes lost or
    // repeated at the join, fails here.
    EXPECT_EQ(Sha256(local / "big.bin"), Sha256(root / "big.bin"));
}

TEST_F(SftpWindowTest, StalledServerEndsTheDownload)
{
    StallTimeout.Set(1);
    WriteFile(root / "slow.bin", RandomBytes(40'000'000, 9));
    StartGet("slow.bin", 40'000'000);
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return tw->xfer_bytes > 1'000'000; }, std::chrono::seconds(30)));
    const pid_t child = tw->protocol->ftp_child_pid();
    // A stopped process keeps its pipes open, so the engine sees neither an end of file nor an
    // exit. Only the stall timeout can end this download.
    kill(child, SIGSTOP);
    const bool rested = RunUntilResting(std::chrono::seconds(20));
    // The child is continued before the result is asserted, so a failed case does not leave a
    // stopped process behind.
    kill(child, SIGCONT);
    ASSERT_TRUE(rested);
    EXPECT_LT(tw->xfer_bytes, 40'000'000);
    EXPECT_FALSE(EngineCallsStartingWith("TransferStatusUI::EndFileXfer -30036").empty());
}

TEST_F(SftpWindowTest, TextViewFoldsLineEndsAndShowsTheFinalCarriageReturn)
{
    InstallHeadlessServices();
    // Line ends of every kind at many offsets, so that some CR LF pairs
    // straddle the chunks; the file ends in a lone CR.
    std::string file;
    std::string shown;
    for (int line = 0; line < 40000; ++line) {
        const std::string text(size_t(line % 13), char('a' + line % 26));
        const char* ends[] = {"\r\n", "\n", "\r"};
        file += text + ends[line % 3];
        shown += text + "\r";
    }
    // A CR at the very end could be the first half of a pair, so a reader that holds it back to
    // see what follows must still deliver it when the file ends.
    file += "last\r";
    shown += "last\r";
    WriteFile(root / "lines.txt", file);
    tw->cur_name = CodedFFname();
    tw->cur_name.SetName("lines.txt");
    tw->last_cmd = cmd_View;
    tw->cmd_flags = cmd_flag::no_quick_look;
    set_state(tw, VIEW_FILE_START);
    poll_soon(tw);
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return tw->ludra_state != VIEW_FILE_START; },
                                                   std::chrono::seconds(10)));
    // Taken once the start step is over and before the window rests; the finished text is looked
    // up by this reference afterwards.
    const TextWindowRef window = tw->view_window;
    ASSERT_TRUE(RunUntilResting());
    EXPECT_EQ(tw->ludra_state, IDLE);
    const std::optional<HeadlessTextWindowState> state = TextWindowState(window);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->visible);
    EXPECT_EQ(state->text.size(), shown.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both texts of 279,999
    // characters; the size check above gives a readable first hint.
    EXPECT_TRUE(state->text == shown);
}

TEST_F(SftpWindowTest, EditorSavingByRenameUploadsOncePerSave)
{
    WriteFile(root / "notes.txt", "first version\n");
    auto types = std::make_unique<ScriptedEditorTypes>("/bin/true");
    // The installed services own the object from the next line on; this pointer serves to read
    // what was recorded while they stay installed.
    ScriptedEditorTypes* editor = types.get();
    InstallFileTypeServices(std::move(types));
    tw->cur_name = CodedFFname();
    tw->cur_name.SetName("notes.txt");
    tw->cur_name.code = DOC_FF_CODE;
    tw->last_cmd = cmd_Edit;
    tw->cmd_flags = 0x2;
    set_state(tw, EDIT_START);
    poll_soon(tw);
    ASSERT_TRUE(RunUntilResting());
    ASSERT_EQ(editor->opened.size(), 1u);
    const fs::path copy = editor->opened.front();
    EXPECT_EQ(ReadFile(copy), "first version\n");

    // Downloads end with the same call, so a save is judged by the growth of this count and not by
    // its value.
    auto uploads = [&] { return EngineCallsStartingWith("TransferStatusUI::EndFileXfer 0").size(); };
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        const size_t before = uploads();
        const std::string text = "saved " + std::to_string(save) + " times\n";
        WriteFile(copy.parent_path() / ".notes.txt.new", text);
        // The rename puts a different file under the copy's name, so watching the file first
        // opened is not enough. The second round shows that saves are still noticed after the copy
        // has been replaced once.
        fs::rename(copy.parent_path() / ".notes.txt.new", copy);
        ASSERT_TRUE(platform::RunLoop::Main().runUntil(
            [&] { return ReadFile(root / "notes.txt") == text && tw->ludra_state == IDLE; }, std::chrono::seconds(20)));
        // Late change reports find nothing new to send.
        platform::RunLoop::Main().runUntil([] { return false; }, std::chrono::milliseconds(2500));
        // A second upload of the same save during the quiet wait would make this before + 2.
        EXPECT_EQ(uploads(), before + 1);
    }
}

// A preview (view flag 0x4) downloads the file once into the cache, shows
// it in the panel, takes it from the cache the next time, and never opens
// an editor or uploads the copy, whatever is done to it.
TEST_F(SftpWindowTest, PreviewIsCachedShownAndNeverUploaded)
{
    WriteFile(root / "photo.jpg", "pixels");
    auto types = std::make_unique<ScriptedEditorTypes>("/bin/true");
    ScriptedEditorTypes* editor = types.get();
    InstallFileTypeServices(std::move(types));
    auto panel = std::make_unique<RecordingQuickLook>();
    RecordingQuickLook* quickLook = panel.get();
    InstallQuickLookServices(std::move(panel));
    for (size_t view = 1; view <= 2; ++view) {
        SCOPED_TRACE(view);
        tw->cur_name = CodedFFname();
        tw->cur_name.SetName("photo.jpg");
        tw->cur_name.code = DOC_FF_CODE;
        tw->cur_name.size = 6;
        tw->last_cmd = cmd_View;
        tw->cmd_flags = cmd_flag::view_quick_look;
        tw->mAnnex->downloaded_files.clear();
        // The recorded calls are cleared for each view, while the panel's list is not. The
        // transfers counted below are therefore 1 for the first view and 0 for the cached second,
        // and shown grows from 1 to 2.
        EngineCalls().clear();
        set_state(tw, EDIT_START);
        poll_soon(tw);
        ASSERT_TRUE(RunUntilResting());
        EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
        ASSERT_EQ(quickLook->shown.size(), view);
        ASSERT_EQ(quickLook->shown.back().size(), 1u);
        EXPECT_EQ(ReadFile(quickLook->shown.back().front()), "pixels");
        EXPECT_EQ(EngineCallsStartingWith("TransferStatusUI::EndFileXfer 0").size(), view == 1 ? 1u : 0u);
    }
    EXPECT_TRUE(editor->opened.empty());
    const fs::path copy = quickLook->shown.back().front();
    WriteFile(copy, "changed by a viewer");
    // A result of 0 does not by itself tell that nothing was sent, so the window's state and the
    // server's file are checked as well.
    EXPECT_EQ(UploadFileBeingEdited(copy, false), 0);
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_EQ(ReadFile(root / "photo.jpg"), "pixels");
}

// Scripted requests with a reply each; the resumptions in order.
class ReplyingEvents : public SuspendedAppleEvents {
public:
    // An unknown id gets an empty reply created for it. Map entries do not move, so a pointer
    // handed out for one request stays valid when another is added.
    AEDesc* SuspendedEventReply(uint64_t id) override { return &replies[id]; }
    void ResumeSuspendedAppleEvent(uint64_t id, int32_t code) override { resumed.emplace_back(id, code); }
    // The file names the reply lists, in order.
    std::vector<std::string> Files(uint64_t id)
    {
        std::vector<std::string> names;
        // The four dashes are the Apple event key of the direct object. A reply without it gives
        // an empty list, and items are counted from 1.
        const AEDesc* files = replies[id].Find(MakeDescType("----"));
        for (size_t index = 1; files != nullptr && index <= files->Count(); ++index)
            names.push_back(fs::path(files->Item(index)->Data()).filename().string());
        return names;
    }
    std::map<uint64_t, AEDesc> replies;
    std::vector<std::pair<uint64_t, int32_t>> resumed;
};

// A scripted request's reply lists what its download brought in, one file
// or a folder's files, and is answered once the window is idle.
TEST_F(SftpWindowTest, ScriptedDownloadsAnswerWithTheirFiles)
{
    InstallCommandSteps(std::make_unique<CommandSteps>());
    auto recorder = std::make_unique<ReplyingEvents>();
    ReplyingEvents* events = recorder.get();
    InstallSuspendedAppleEvents(std::move(recorder));
    WriteFile(root / "one.txt", "one");
    WriteFile(root / "tree" / "a.txt", "a");
    WriteFile(root / "tree" / "b.txt", "b");

    events->replies[1] = AEDesc::MakeRecord(MakeDescType("aevt"));
    tw->mAnnex->downloaded_files.clear();
    StartGet("one.txt", 3);
    // Set before the loop runs, so the request is already attached to the window when it becomes
    // idle and the answer is due.
    tw->suspended_event = 1;
    ASSERT_TRUE(RunUntilResting());
    EXPECT_EQ(events->Files(1), (std::vector<std::string>{"one.txt"}));

    events->replies[2] = AEDesc::MakeRecord(MakeDescType("aevt"));
    CodedFFname folder;
    folder.SetName("tree");
    tw->namelist = std::make_shared<CodedFFnameList>();
    tw->namelist->Append(folder);
    tw->local_files = {local};
    tw->cur_cmd = cmd_Get;
    tw->cmd_flags = 0;
    tw->suspended_event = 2;
    ASSERT_EQ(do_command_now(tw), 0);
    ASSERT_TRUE(RunUntilResting());
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    // The folder itself is not listed, and one.txt from the first request must not appear again.
    EXPECT_EQ(events->Files(2), (std::vector<std::string>{"a.txt", "b.txt"}));
    // Comparing the whole list shows that both requests were answered once, in order and with code
    // 0.
    EXPECT_EQ(events->resumed, (std::vector<std::pair<uint64_t, int32_t>>{{1, 0}, {2, 0}}));
    // TearDown does not remove this recorder, so the case does; events must not be used after
    // this.
    InstallSuspendedAppleEvents(nullptr);
}

}  // namespace
