// A copy between two windows, with both servers scripted: the handshake by
// states, the direct path and its refusals, the relay with its line-end
// conversion and chunk hand-over, a skipped file's clean-up, and the fall
// back to the relay when the servers cannot reach each other.
#include "engine/window/poll_step.h"
#include "engine/copy/server_to_server_steps.h"
#include "engine/window/window_states.h"
#include "prefs/preference_loading.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

using namespace test_support;
using namespace WindowState;

namespace {

// The same code is scripted for two different refusals. Given to set_port, it is expected to clear
// the destination protocol's ServerToServerAllowed(); given to xfer, it is expected to turn
// fancy_transfers_enabled() off.
constexpr DomainError kRefused{kErrorDomainMacOS, -30000};

// One side of the pair: records its calls as "<label> <operation>", answers
// from its script (none: success), serves a file in chunks and keeps what it
// is sent.
class PairProtocol : public ScriptedProtocol {
public:
    explicit PairProtocol(std::string label) : mLabel(std::move(label)) {}

    DomainError ftp_set_mode(bool binary, bool) override { return Next(binary ? "set_mode binary" : "set_mode text"); }
    DomainError ftp_pasv(uint32_t* address, uint16_t* port) override
    {
        *address = 0x7F000001;
        *port = 4242;
        return Next("pasv");
    }
    DomainError ftp_set_port(unsigned long address, uint16_t port) override
    {
        return Next("set_port " + std::to_string(address) + ":" + std::to_string(port));
    }
    DomainError ftp_xfer(bool retrieve, const char* name, bool, char* reply, size_t size) override
    {
        // The reply is written only for a store, and only if a test has set uniqueName. In other
        // cases the caller's buffer stays as it was.
        if (!retrieve && !uniqueName.empty()) std::snprintf(reply, size, "%s", uniqueName.c_str());
        return Next(std::string(retrieve ? "xfer retrieve " : "xfer store ") + name);
    }
    // length works both ways: it brings in the room in the buffer and takes out the bytes
    // delivered. With a 300000-byte file and chunkSize 100000, and a buffer at least that large,
    // three calls answer in progress, in progress, none. An empty file ends on the first call with
    // a count of 0.
    DomainError ftp_retrieve(const char* name, bool, bool, char* buffer, int64_t, int64_t* length, int64_t* total,
                             int64_t*, bool*, bool direct) override
    {
        // served must not exceed file.size(), because the unsigned subtraction would wrap. A test
        // that puts in a shorter file has to reset served as well.
        const size_t count = std::min({size_t(*length), chunkSize, file.size() - served});
        std::memcpy(buffer, file.data() + served, count);
        served += count;
        *length = int64_t(count);
        *total = int64_t(file.size());
        // The script is asked after the chunk has been copied and counted, so a scripted error
        // still uses up those bytes, and a retry would go on behind them.
        const DomainError scripted = Next(std::string("retrieve ") + name + (direct ? " direct" : ""));
        if (scripted != kDomainErrorNone) return scripted;
        return served < file.size() ? kDomainErrorInProgress : kDomainErrorNone;
    }
    DomainError ftp_store_setup(const char* name, bool binary, bool, bool unique, bool, int64_t, int64_t*) override
    {
        return Next(std::string("store_setup ") + name + (binary ? " binary" : " text") + (unique ? " unique" : ""));
    }
    // Left out of the call log, so the exact call lists in the tests don't depend on how often the
    // engine asks.
    bool ftp_can_send() override { return true; }
    DomainError ftp_store(const char* data, int64_t count, int32_t, bool last, char*, int, int32_t*, int64_t,
                          int64_t*) override
    {
        // The bytes are kept even when the script then refuses the call. The log holds just the
        // count and the last flag, so content has to be checked through stored.
        stored.append(data, size_t(count));
        return Next(std::string("store ") + std::to_string(count) + (last ? " last" : ""));
    }
    DomainError ftp_abort() override { return Next("abort"); }
    DomainError ftp_delete(const char* name) override { return Next(std::string("delete ") + name); }

    // The key is the whole word, so "store" and "store_setup" have separate queues. An answer is
    // used once: a single entry refuses the first call, and later ones succeed.
    std::map<std::string, std::deque<DomainError>> script;  // by the operation's first word
    std::string file;
    // At this value the room in the caller's buffer and the rest of the file alone decide the size
    // of a chunk.
    size_t chunkSize = SIZE_MAX;
    size_t served = 0;
    std::string stored;
    std::string uniqueName;

private:
    // The call is logged before its answer is looked up, so refused calls appear in the lists too.
    // An operation without arguments, such as "pasv", has no space; find then gives npos and the
    // whole string becomes the key.
    DomainError Next(const std::string& call)
    {
        EngineCalls().push_back(mLabel + " " + call);
        auto& queue = script[call.substr(0, call.find(' '))];
        if (queue.empty()) return kDomainErrorNone;
        const DomainError answer = queue.front();
        queue.pop_front();
        return answer;
    }
    std::string mLabel;
};

class ServerToServer : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        FancyTransfers.Set(true);
        // An earlier case's fall-back to the relay turned them off for the run.
        ResetFancyTransfersForTesting();
        source = tw;
        destination = OpenTestWindow();
        ConnectTestWindow(destination);
        sourceProtocol = Attach(source, "src");
        destinationProtocol = Attach(destination, "dst");
        source->partner = destination;
        destination->partner = source;
        SetTextField(destination->hostname, "192.0.2.1");  // another server: not the same folder
        // Work left over from connecting runs now, and the log is cleared after it, so that a
        // test's lists begin with the copy itself.
        RunPendingWork();
        EngineCalls().clear();
    }
    void TearDown() override
    {
        // Both links are cut before the destination closes, so the source doesn't keep a pointer
        // to a closed window. The source is the base fixture's tw and isn't closed here.
        source->partner = destination->partner = nullptr;
        CloseTestWindow(destination);
        EngineWindowTest::TearDown();
    }
    // The window owns the protocol. The returned pointer is taken before the move and is valid
    // only while the window keeps this protocol. The callbacks are set last, because that call
    // gets just the window and has to find the new protocol in it.
    static PairProtocol* Attach(TransferWindow* window, const char* label)
    {
        auto protocol = std::make_unique<PairProtocol>(label);
        PairProtocol* raw = protocol.get();
        raw->SetServerToServerAllowed(true);
        window->protocol = std::move(protocol);
        set_protocol_callbacks(window);
        return raw;
    }
    // Copies one file, as the source's walk hands it over, until both
    // windows rest again.
    void CopyOneFile(const char* name = "notes.txt")
    {
        CodedFFname entry;
        entry.SetName(name);
        entry.code = 3;
        entry.size = -1;
        source->namelist = std::make_shared<CodedFFnameList>();
        source->namelist->Append(entry);
        // The destination is put into its waiting state first, so that the source finds its
        // partner ready when it starts.
        set_state(destination, XFER_PUT_WAITING);
        set_state(source, XFER_GET_START);
        // The limit of 50 rounds turns a handshake that gets stuck into a failure showing both
        // states, instead of a test that hangs. ASSERT_TRUE leaves only this helper, so the
        // expectations of the calling test still run afterwards.
        for (int turn = 0; turn < 50 && !Resting(); ++turn) RunPendingWork();
        ASSERT_TRUE(Resting()) << source->ludra_state << " " << destination->ludra_state;
    }
    // Fetching a listing or the working directory counts as rest, since it comes after the copy,
    // and so does aborting. Both windows must rest at once: an idle source with a destination
    // still storing keeps the loop going.
    bool Resting() const
    {
        const auto rests = [](int16_t state) {
            return state == IDLE || state == GETTING_LIST || state == GETTING_WD || state == ABORTING;
        };
        return rests(source->ludra_state) && rests(destination->ludra_state);
    }
    // An SFTP source: its engine never takes part in a direct exchange.
    void SourceIsSFTP()
    {
        source->connection_type = 3;
        // Attach allowed the direct exchange, so this has to run after SetUp and before
        // CopyOneFile. Denying it on the source alone is enough to get the relay.
        sourceProtocol->SetServerToServerAllowed(false);
    }
    // Keeps the order within one side, but drops how the calls of the two sides interleave.
    std::vector<std::string> Calls(const std::string& label) { return EngineCallsStartingWith(label + " "); }

    TransferWindow* source = nullptr;
    TransferWindow* destination = nullptr;
    PairProtocol* sourceProtocol = nullptr;
    PairProtocol* destinationProtocol = nullptr;
};

TEST_F(ServerToServer, DirectCopyRelaysNothing)
{
    source->download_mode = "Binary";
    CopyOneFile();
    EXPECT_EQ(Calls("src"), (std::vector<std::string>{"src set_mode binary", "src pasv", "src xfer retrieve notes.txt"}));
    EXPECT_EQ(Calls("dst"), (std::vector<std::string>{"dst set_mode binary", "dst set_port 2130706433:4242",
                                                      "dst xfer store notes.txt"}));
    EXPECT_EQ(destination->relayed_bytes, 0);
    // A finished copy unlinks both windows. A test that copies a second file must therefore set
    // both partner pointers again.
    EXPECT_EQ(destination->partner, nullptr);
    EXPECT_EQ(source->partner, nullptr);
    EXPECT_TRUE(destinationProtocol->ServerToServerAllowed());
}

TEST_F(ServerToServer, ARefusedPortRelaysThisFileAndTheNext)
{
    source->download_mode = "Binary";
    // There is one refusal in the queue, so a second set_port would succeed. If the next file
    // still goes by the relay, that is due to the cleared permission and not to another refusal.
    destinationProtocol->script["set_port"] = {kRefused};
    sourceProtocol->file = std::string(300000, 'b');
    sourceProtocol->chunkSize = 100000;
    CopyOneFile();
    EXPECT_FALSE(destinationProtocol->ServerToServerAllowed());
    EXPECT_EQ(destinationProtocol->stored, sourceProtocol->file);
    EXPECT_EQ(destination->relayed_bytes, 300000);
    // The entry was handed over with size -1, so 300000 is a size learnt during the copy.
    EXPECT_EQ(destination->cur_name.size, 300000);
    EXPECT_EQ(Calls("dst").back(), "dst store 100000 last");

    // The next file takes the relay at once.
    source->partner = destination;
    destination->partner = source;
    EngineCalls().clear();
    // Without this reset the second copy would find served equal to the file's size and deliver 0
    // bytes.
    sourceProtocol->served = 0;
    destinationProtocol->stored.clear();
    CopyOneFile();
    // With store_setup as the very first call, the direct handshake was not even tried: no
    // set_mode and no set_port come before it.
    EXPECT_EQ(Calls("dst").front(), "dst store_setup notes.txt binary");
    EXPECT_EQ(destinationProtocol->stored.size(), 300000u);
}

TEST_F(ServerToServer, TextFromSFTPToFTPGetsCRLFAcrossChunks)
{
    source->download_mode = "Text";
    SourceIsSFTP();
    sourceProtocol->file = "one\ntwo\r\nthree\r";
    sourceProtocol->chunkSize = 8;  // "one\ntwo\r" then "\nthree\r": a CR LF split between chunks
    CopyOneFile();
    // A lone LF and the lone CR at the end each become CR LF, while the pair split between the
    // chunks stays one line end. Converting each chunk by itself would give "two" a second line
    // end.
    EXPECT_EQ(destinationProtocol->stored, "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(Calls("dst").front(), "dst store_setup notes.txt text");
}

TEST_F(ServerToServer, ACopyIntoItsOwnFolderGetsTheServersUniqueName)
{
    // Undoes the different hostname from SetUp, so that source and destination count as the same
    // folder on one server.
    SetTextField(destination->hostname, "127.0.0.1");
    source->download_mode = "Binary";
    // The scripted name reaches the engine only through the reply of "xfer store", so the expected
    // cur_name also shows that the direct path was taken.
    destinationProtocol->uniqueName = "notes.txt.1";
    CopyOneFile();
    EXPECT_TRUE(destination->store_unique);
    EXPECT_STREQ(destination->cur_name.name, "notes.txt.1");
}

TEST_F(ServerToServer, ASkippedFileIsAbortedAndItsEmptyFileDeleted)
{
    sourceProtocol->SetServerType(11);  // Windows_NT refuses the Finder's files in subfolders
    source->dir_stack_top = 1;
    sourceProtocol->SetServerToServerAllowed(false);
    sourceProtocol->serverMessage = "550 The system cannot find the file specified.";
    sourceProtocol->script["retrieve"] = {DomainError{kErrorDomainMacOS, -30004}};
    CopyOneFile(".DS_Store");
    // store_setup comes before the source's refusal is known, so the destination has to abort the
    // store and then delete what the setup left there. No store call may come between.
    EXPECT_EQ(Calls("dst"), (std::vector<std::string>{"dst store_setup .DS_Store binary", "dst abort",
                                                      "dst delete .DS_Store"}));
    EXPECT_TRUE(destinationProtocol->stored.empty());
    source->dir_stack_top = 0;
}

TEST_F(ServerToServer, AFailedStoreEndsTheCopyOnBothWindows)
{
    SourceIsSFTP();
    sourceProtocol->file = "data";
    // The failure happens on the receiving side, yet the source must be released too. stored isn't
    // checked, because the scripted protocol keeps the bytes of a refused store.
    destinationProtocol->script["store"] = {DomainError{kErrorDomainMacOS, -30007}};
    CopyOneFile();
    EXPECT_EQ(source->partner, nullptr);
    EXPECT_EQ(destination->partner, nullptr);
    EXPECT_FALSE(EngineCallsStartingWith("ErrorSheet").empty());
}

// The program-wide switch stays off for the rest of the run.
TEST_F(ServerToServer, ZzServersThatCannotReachEachOtherFallBackToTheRelay)
{
    source->download_mode = "Binary";
    // set_port succeeds here and the refusal comes one step later, when the data connection is to
    // be opened. At that point the source has already answered pasv.
    destinationProtocol->script["xfer"] = {kRefused};
    destinationProtocol->serverMessage = "425 Can't open data connection.";
    sourceProtocol->file = "payload";
    CopyOneFile();
    EXPECT_FALSE(fancy_transfers_enabled());
    EXPECT_EQ(destinationProtocol->stored, "payload");
    // The file is finally read by a retrieve with the direct flag set, and the source's protocol
    // still holds the address from its pasv answer. On failure the calls of both sides are printed
    // in their common order.
    EXPECT_EQ(Calls("src").back(), "src retrieve notes.txt direct") << testing::PrintToString(EngineCalls());
    EXPECT_EQ(sourceProtocol->DataAddress(), 0x7F000001u);
}

}  // namespace
