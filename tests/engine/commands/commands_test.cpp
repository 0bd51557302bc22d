// The command set: the option word's encoders and decoder, the dispatcher's
// choice of address, security and window, the window's queue, and the first
// state every command enters.
#include "engine/commands/command_flags.h"
#include "engine/commands/command_queue.h"
#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/location_for_address.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace test_support;

namespace {

// The user tester comes with the password "pw", so no command built on this address stops at the
// password question. A null options pointer gives the address no security wishes of its own.
ItemAccessSpecConstPtr Address(const IProtocol& protocol, const std::string& path,
                               SecurityOptionsOptionalPtr options = nullptr, const std::string& host = "127.0.0.1",
                               uint16_t port = 21)
{
    auto spec = boost::make_shared<RemoteItemSpec>(protocol, host, port, "tester", std::string("pw"), path, options);
    return boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
}

// Order matters to the callers: rename and move read the list as a pair, the present name first
// and the new one second. An empty initializer gives an empty list, which is not the same request
// as passing no list at all.
CodedFFnameList Names(std::initializer_list<const char*> names)
{
    CodedFFnameList list;
    for (const char* name : names) {
        CodedFFname entry;
        entry.code = 3;
        SetTextField(entry.name, name);
        list.Append(entry);
    }
    return list;
}

// The encoder refuses contradictory options with a std::logic_error whose text quotes the broken
// rule, so the rule strings here have to match the conditions written in the encoder.
TEST(CommandFlags, DownloadEncoderChecksItsRules)
{
    // Mirror and destructive together fill bits 13 and 14 (0x2000 + 0x4000 = 0x6000). The last
    // flag alone, in the next check, is bit 19.
    EXPECT_EQ(encode_download_args(true, true, false, false, false), 0x6000u);
    EXPECT_EQ(encode_download_args(false, false, false, false, true), 0x80000u);
    struct Case {
        bool mirror, destructive, doubleClick, get, gurl;
        const char* rule;
    };
    // Each row breaks exactly one of the four rules, so the message cannot be that of another rule
    // which happened to be tested first. The first row, for example, is destructive without mirror
    // and has every other flag off.
    const Case broken[] = {
        {false, true, false, false, false, "!(!mirror and destructive)"},
        {true, false, true, false, false, "!(mirror and double_click_dnld)"},
        {false, false, true, true, false, "!(double_click_dnld and get_dnld)"},
        {false, false, false, true, true, "!(get_dnld and gurl_dnld)"},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.rule);
        try {
            encode_download_args(c.mirror, c.destructive, c.doubleClick, c.get, c.gurl);
            // Reached only when the encoder returns normally. GoogleTest records this failure
            // without throwing, so the catch below does not swallow it.
            ADD_FAILURE() << "no assertion";
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.rule), std::string::npos) << error.what();
        }
    }
}

TEST(CommandFlags, UploadWordRoundTripsThroughTheDecoder)
{
    // With every flag false the word holds the formats alone. It has two bits set, 29 and 22,
    // while 33 and 4 have three between them, so the two numbers are not both stored bit for bit.
    EXPECT_EQ(encode_upload_args(33, 4, false, false, false, false, false, false, false), 0x20400000u);
    const uint64_t word = encode_upload_args(2, 5, true, true, false, true, false, true, true);
    // Each flag starts as the opposite of what the word says: strays and parent as true, the
    // others as false. A flag the decoder forgot to write would therefore fail the checks below.
    int16_t text = 0, binary = 0;
    bool unique = false, mirror = false, strays = true, removeTemp = false, parent = true, resume = false,
         quit = false;
    decode_upload_args(nullptr, word,
                       {&text, &binary, &unique, &mirror, &strays, &removeTemp, &parent, &resume, &quit});
    EXPECT_EQ(text, 2);
    EXPECT_EQ(binary, 5);
    EXPECT_TRUE(unique && mirror && removeTemp && resume && quit);
    EXPECT_FALSE(strays || parent);

    // Format fields of 0 take the preference when there is no window.
    DefaultBinaryUploadFormat.Set(7);
    // Only the two format pointers are passed, so the decoder has to cope with a caller that
    // leaves out the flags. Both fields of the word 0 come back as 7, the text format too,
    // although it is the binary preference that was set.
    decode_upload_args(nullptr, 0, {&text, &binary});
    EXPECT_EQ(text, 7);
    EXPECT_EQ(binary, 7);
}

class CommandTest : public EngineWindowTest {
protected:
    // Sends the command straight to the fixture's window without asking for it to be queued. The
    // default path equals the folder the cases store in work_dir, so the command can begin its own
    // steps with no folder change; another path makes it wait for one.
    int32_t Run(int32_t command, const CodedFFnameList* names = nullptr, const std::string& path = "/home/tester")
    {
        CommandRequest request;
        request.command = command;
        request.window = tw;
        request.item = Address(IProtocol::FTP, path);
        request.names = names;
        return do_command(request);
    }
};

// In a new user's home the download folder is the desktop's Downloads
// folder, which the get makes: no folder is asked for and no error shown.
TEST_F(CommandTest, AGetIntoTheDefaultFolderMakesDownloadsAndAsksNothing)
{
    // HOME has to be set, as a path cannot be made from a null pointer, and it has to name a home
    // meant for the tests, since the Downloads folder in it is deleted with its contents.
    const std::filesystem::path downloads = std::filesystem::path(std::getenv("HOME")) / "Downloads";
    // A repeated run finds the folder an earlier one made.
    std::filesystem::remove_all(downloads);
    UseDownloadFolder.Set(true);
    // The case is about the fallback, so it stops here if a download folder has already been
    // chosen in the preferences.
    ASSERT_TRUE(DownloadFolder.Get().IsEmpty()) << "no Downloads folder yet";
    set_state(tw, WindowState::IDLE);
    tw->work_dir_valid = true;
    SetTextField(tw->work_dir, "/home/tester");
    const CodedFFnameList names = Names({"a"});
    EXPECT_EQ(Run(cmd_Get, &names), 0);
    // A get that still needs a folder from the user enters GET_NO_CHNG_DIR_ASK_FOLDER instead, as
    // the table of first states below expects.
    EXPECT_EQ(tw->ludra_state, WindowState::RGET_START);
    EXPECT_TRUE(std::filesystem::is_directory(downloads));
    // Compares the folders themselves and not their spelling, so a home reached through a symbolic
    // link still matches.
    EXPECT_TRUE(std::filesystem::equivalent(tw->local_folder, downloads));
    EXPECT_FALSE(Called("ReportCommandError"));
}

TEST_F(CommandTest, NoAddressFailsWithoutOpeningAWindow)
{
    CommandRequest request;
    request.command = cmd_Refresh;
    TransferWindow* chosen = nullptr;
    request.chosen_window = &chosen;
    EXPECT_EQ(do_command(request), -50);
    EXPECT_EQ(chosen, nullptr);
}

TEST_F(CommandTest, SftpRefusesRawCommandsSearchAndEncryption)
{
    // The address decides, not the window: tw is a plain FTP window, and the same three commands
    // are accepted there with an FTP address in the next case. The refusal has to come before the
    // window is chosen or its connection type is touched.
    for (int32_t command : {cmd_SendCommand, cmd_Search, cmd_SetEncryption}) {
        SCOPED_TRACE(command);
        CommandRequest request;
        request.command = command;
        request.window = tw;
        request.item = Address(IProtocol::SFTP, "/", nullptr, "127.0.0.1", 22);
        TransferWindow* chosen = nullptr;
        request.chosen_window = &chosen;
        EXPECT_EQ(do_command(request), -50);
        EXPECT_EQ(chosen, nullptr);
        EXPECT_EQ(tw->connection_type, 0);
    }
}

TEST_F(CommandTest, CommandsInTheShownFolderEnterTheirFirstState)
{
    // The arrays behind the initializer lists live as long as cases itself. A Case copied out of
    // the table would only point into them and must not outlive it.
    struct Case {
        int32_t command;
        std::initializer_list<const char*> names;
        int16_t state;
    };
    const Case cases[] = {
        {cmd_Refresh, {}, WindowState::GETTING_WD},
        {cmd_ParentFolder, {}, WindowState::CHANGING_DIR_UP},
        {cmd_ChangeFolder, {"docs"}, WindowState::CHANGING_DIR},
        {cmd_ChangeFolder, {}, WindowState::GETTING_WD},
        {cmd_OpenOrGet, {"a.txt"}, WindowState::GET_CHGING_DIR},
        {cmd_Rename, {"a", "b"}, WindowState::RENAMING_FILE},
        {cmd_Move, {"a", "sub/a"}, WindowState::MOVING_FILE},
        {cmd_Delete, {"a"}, WindowState::RDEL_START},
        {cmd_MakeFolder, {"new"}, WindowState::MAKING_DIR},
        {cmd_SendCommand, {"SITE HELP"}, WindowState::QUOTE_CMD},
        {cmd_Search, {"x"}, WindowState::SITE_INDEX_CMD},
        {cmd_Edit, {"a.txt"}, WindowState::EDIT_START},
        {cmd_GetInfo, {"a"}, WindowState::RINFO_START},
        {cmd_SetPermissions, {"a"}, WindowState::SETTING_PERMS},
        {cmd_Get, {"a"}, WindowState::GET_NO_CHNG_DIR_ASK_FOLDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Every command leaves the window in a working state, and a busy window takes no further
        // command, so each round puts it back to rest. The folder is set to the one Run uses, and
        // the name is emptied so that none is carried over from the round before.
        set_state(tw, WindowState::IDLE);
        tw->work_dir_valid = true;
        SetTextField(tw->work_dir, "/home/tester");
        tw->cur_name = CodedFFname();
        const CodedFFnameList names = Names(c.names);
        EXPECT_EQ(Run(c.command, &names), 0);
        EXPECT_EQ(tw->ludra_state, c.state);
        // cur_cmd holds a command only while it waits for something else, such as a folder change.
        // Once the command has entered its own first state it is 0, and last_cmd alone tells what
        // is running.
        EXPECT_EQ(tw->cur_cmd, 0u);
        EXPECT_EQ(tw->last_cmd, uint32_t(c.command));
    }
    // Protection already as wished (off): nothing to switch.
    set_state(tw, WindowState::IDLE);
    tw->work_dir_valid = true;
    EXPECT_EQ(Run(cmd_SetEncryption), 0);
    EXPECT_NE(tw->ludra_state, WindowState::DISABLING_ENCRYPTION);

    set_state(tw, WindowState::IDLE);
    tw->work_dir_valid = true;
    const CodedFFnameList pair = Names({"a", "b"});
    Run(cmd_Rename, &pair);
    EXPECT_STREQ(tw->cur_name.name, "a");
    EXPECT_STREQ(tw->new_name, "b");
    // The failure text is made when the command starts, from both names, before the server has
    // answered anything.
    EXPECT_EQ(tw->failure_description, "Ludra could not rename \"a\" to \"b\"");
}

TEST_F(CommandTest, RenamePairsOfOneNameEndAtOnceSuccessfully)
{
    bool succeeded = false;
    CommandRequest request;
    request.command = cmd_Rename;
    request.window = tw;
    request.item = Address(IProtocol::FTP, "/home/tester");
    const CodedFFnameList names = Names({"a", "a"});
    request.names = &names;
    // The callback has to run inside do_command: renaming "a" to "a" leaves nothing to ask the
    // server, so no later step would come to call it.
    request.success = [&](TransferWindow*) { succeeded = true; };
    EXPECT_EQ(do_command(request), 0);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
}

TEST_F(CommandTest, CommandsThatCannotStartLeaveTheWindowIdle)
{
    // Run passes no name list here, so the two puts and the resumed get have nothing to work on.
    // Refusing must also leave cur_cmd at 0, or the window would look as if a command were still
    // waiting in it.
    for (int32_t command : {22, int32_t(cmd_Put), int32_t(cmd_PutAs), int32_t(cmd_ResumeGet)}) {
        SCOPED_TRACE(command);
        set_state(tw, WindowState::IDLE);
        EXPECT_EQ(Run(command), -50);
        EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
        EXPECT_EQ(tw->cur_cmd, 0u);
    }
}

TEST_F(CommandTest, AnotherFolderIsOpenedFirstAndTheCommandWaits)
{
    const CodedFFnameList names = Names({"x"});
    EXPECT_EQ(Run(cmd_MakeFolder, &names, "/srv/other"), 0);
    EXPECT_EQ(tw->ludra_state, WindowState::CHANGING_DIR_HOMEREL);
    // During the folder change cur_name carries the folder to open, not the command's own name
    // "x". With the folder already open, the same command enters MAKING_DIR at once.
    EXPECT_STREQ(tw->cur_name.name, "/srv/other");
    EXPECT_EQ(tw->cur_cmd, uint32_t(cmd_MakeFolder));
}

TEST_F(CommandTest, ABusyWindowIsLeftAloneAndNoOtherWindowCanOpen)
{
    set_state(tw, WindowState::GET_RETRIEVING);
    // Gives the window a known last command, so that the final check can show that the refused
    // refresh was not recorded over it.
    tw->last_cmd = cmd_Get;
    EXPECT_EQ(Run(cmd_Refresh), -108);  // no window library: no new window
    EXPECT_EQ(tw->ludra_state, WindowState::GET_RETRIEVING);
    EXPECT_EQ(tw->last_cmd, uint32_t(cmd_Get));
}

TEST_F(CommandTest, AWeakerWindowNeverLowersTheAddressSecurity)
{
    // The window speaks plain FTP; the address asks for TLS.
    auto tls = boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Private);
    CommandRequest request;
    request.command = cmd_Refresh;
    request.window = tw;
    request.item = Address(IProtocol::FTPS, "/", tls);
    request.queue = true;
    TransferWindow* chosen = nullptr;
    request.chosen_window = &chosen;
    // The second window has to be open before do_command runs, because the dispatcher cannot open
    // one in this suite. It is then the only window that can take on the address's TLS, and the
    // one passed in the request is skipped.
    TransferWindow* other = OpenTestWindow();
    EXPECT_EQ(do_command(request), 0);
    EXPECT_EQ(chosen, other);
    EXPECT_EQ(other->connection_type, 4);
    EXPECT_TRUE(other->encrypt_traffic);
    EXPECT_EQ(tw->connection_type, 0);
    CloseTestWindow(other);
}

// A name entry's legacy pair is what a resume record, a mirror document or a
// droplet kept of the connection's security beside its address: the command
// runs with the stronger of the two, or not at all.
TEST_F(CommandTest, AKeptPairNeverRunsWithLessThanItSays)
{
    using Auth = LegacyConnectionType;
    auto tlsClear = boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Clear);
    auto tlsPrivate = boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Private);
    // Method and data protection are combined separately. A TLS address with private data and a
    // TLS pair with encrypt 0 stay encrypted, and so do a clear address and a pair with encrypt 1.
    // TLS against SSH has no stronger side, so that row expects an error, and its last two values
    // are not compared.
    struct Case {
        const char* what;
        const IProtocol& protocol;
        SecurityOptionsOptionalPtr options;
        Auth kept;
        uint8_t encrypt;
        int32_t status;
        int32_t connection;
        bool encrypted;
    } cases[] = {
        {"plain address, TLS pair (an older resume record)", IProtocol::FTP, nullptr, Auth::tls, 1, 0, 4, true},
        {"plain address, GSSAPI pair", IProtocol::FTP, nullptr, Auth::gssapi, 1, 0, 1, true},
        {"plain address, TLS pair with clear data", IProtocol::FTP, nullptr, Auth::tls, 0, 0, 4, false},
        {"plain address, SSH pair", IProtocol::FTP, nullptr, Auth::ssh, 1, 0, 3, true},
        {"TLS address, plain pair", IProtocol::FTPS, tlsPrivate, Auth::plain, 0, 0, 4, true},
        {"TLS address, weaker TLS pair", IProtocol::FTPS, tlsPrivate, Auth::tls, 0, 0, 4, true},
        {"TLS address, stronger TLS pair", IProtocol::FTPS, tlsClear, Auth::tls, 1, 0, 4, true},
        {"TLS address with clear data, SSH pair", IProtocol::FTPS, tlsClear, Auth::ssh, 1,
         kDomainErrorSecurityNotKept.GetCode(), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodedFFname entry;
        entry.code = 3;
        SetTextField(entry.name, "big.bin");
        entry.authentication = uint8_t(c.kept);
        entry.encrypt = c.encrypt;
        CodedFFnameList names;
        names.Append(entry);
        CommandRequest request;
        request.command = cmd_Get;
        // No window is named in the request, so the dispatcher has to find one that can meet the
        // combined security. The one opened for this row is there to be found.
        request.item = Address(c.protocol, "/home/tester/", c.options);
        request.names = &names;
        request.queue = true;
        TransferWindow* chosen = nullptr;
        request.chosen_window = &chosen;
        TransferWindow* other = OpenTestWindow();
        EXPECT_EQ(do_command(request), c.status);
        if (c.status != 0) {
            EXPECT_EQ(chosen, nullptr) << "no window takes it";
        } else if (chosen != nullptr) {
            EXPECT_EQ(chosen->connection_type, c.connection);
            EXPECT_EQ(chosen->encrypt_traffic, c.encrypted);
            // The command was only queued. It is taken out before the window closes, so that
            // nothing of this row is left to run.
            clear_queued_commands(chosen);
        } else {
            ADD_FAILURE() << "no window took the command";
        }
        CloseTestWindow(other);
    }
}

TEST_F(CommandTest, QueuedCommandsRunInOrderAndKeepTheirOwnNames)
{
    CodedFFnameList names = Names({"first"});
    CommandRequest request;
    request.command = cmd_MakeFolder;
    request.window = tw;
    request.item = Address(IProtocol::FTP, "/home/tester");
    request.names = &names;
    request.queue = true;
    EXPECT_EQ(do_command(request), 0);
    // The list that the first request pointed to is overwritten while that request is still in the
    // queue. The queue must therefore hold its own copy of the names, or both folders would be
    // called "second".
    names = Names({"second"});
    EXPECT_EQ(do_command(request), 0);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);  // nothing started yet
    // Waiting commands count as busy even though the window's state is IDLE, so a caller cannot
    // judge by the state alone whether the window is free.
    EXPECT_TRUE(IsTransferWindowBusy(tw));

    RunNextQueuedCommand(tw);
    EXPECT_EQ(tw->ludra_state, WindowState::MAKING_DIR);
    EXPECT_STREQ(tw->cur_name.name, "first");
    // Stands in for the command finishing. Each call of RunNextQueuedCommand starts one command,
    // and the next may follow once the window rests again.
    set_state(tw, WindowState::IDLE);
    RunNextQueuedCommand(tw);
    EXPECT_STREQ(tw->cur_name.name, "second");
    set_state(tw, WindowState::IDLE);
    // Both commands have been taken by now, so this call meets an empty queue and has to leave the
    // window free.
    RunNextQueuedCommand(tw);
    EXPECT_FALSE(IsTransferWindowBusy(tw));
}

TEST_F(CommandTest, AQueuedCommandThatCannotStartIsReported)
{
    CommandRequest request;
    request.command = 22;
    request.window = tw;
    request.item = Address(IProtocol::FTP, "/home/tester");
    request.queue = true;
    // Queuing succeeds even for a command that is refused with -50 when run directly. The refusal
    // only shows when its turn comes, and by then no caller is left to receive the status, so it
    // has to be reported to the user and to the transfer's status display.
    ASSERT_EQ(do_command(request), 0);
    RunNextQueuedCommand(tw);
    EXPECT_TRUE(Called("ReportCommandError -50"));
    EXPECT_TRUE(Called("TransferStatusUI::EndTransfer -50"));
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
}

// An address that names a user and no password (or an empty one) asks for
// the password before connecting, as a typed address does; one with a
// password, or an anonymous one, connects at once.
class CommandAddressTest : public EngineWindowTest {
protected:
    // Passing false leaves the window unconnected, so the command has to start a login first,
    // which is where the password question is decided.
    CommandAddressTest() : EngineWindowTest(false) {}
};

TEST_F(CommandAddressTest, AUserWithoutAPasswordIsAskedForIt)
{
    const struct {
        const char* address;
        bool asks;
    } cases[] = {
        {"ftp://tester@127.0.0.1/home/tester/", true},
        {"ftp://tester:@127.0.0.1/home/tester/", true},
        {"ftp://tester:pw@127.0.0.1/home/tester/", false},
        {"ftp://127.0.0.1/pub/", false},
        {"ftp://anonymous@127.0.0.1/pub/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CommandRequest request;
        request.command = cmd_Refresh;
        request.window = tw;
        request.item = LocationForAddress(c.address);
        EXPECT_EQ(do_command(request), 0);
        EXPECT_EQ(tw->ludra_state, c.asks ? WindowState::CONNECTING_ASK_PASS_FIRST : WindowState::CONNECTING);
        EXPECT_EQ(Called("AskPasswordSheet"), c.asks);
        // The round leaves its window in the middle of a login, so the next one gets a fresh
        // window. The recorded calls are emptied as well, or a password sheet from an earlier
        // address would count for this one.
        CloseTestWindow(tw);
        tw = OpenTestWindow();
        EngineCalls().clear();
    }
}

}  // namespace
