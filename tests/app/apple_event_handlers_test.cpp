// The event handlers as another process reaches them: what an address, its
// destination folders and a droplet ask of the engine (a recording command
// runner stands in for it), the droplet's settings from its attribute or
// its resource file, and the editor events' answers, held back while the
// program launches.
#include "app/apple_event_handlers.h"
#include "app/droplet_destination.h"
#include "core/text_encoding.h"
#include "core/transcript.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "prefs/text_encoding_preferences.h"
#include "support/headless_services.h"
#include "support/scoped_preference.h"
#include "support/test_home.h"
#include "system/apple_event_descriptor.h"
#include "ui/shell/launch_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds the flags with the engine's own encoder, so the checks hold whatever bits it uses. The
// format goes in as both of the first two arguments, and quit is the last; the six options between
// them are expected to be off for a droplet's upload.
uint64_t UploadFlags(int format, bool quit)
{
    return encode_upload_args(format, format, false, false, false, false, false, false, quit);
}

// An owned copy of one command. NameCommand hands over its address, names and files through
// pointers, so the runner copies what they point to and a test can look at it after the dispatch
// has ended.
struct RecordedCommand {
    int32_t command = 0;
    std::string address;
    std::vector<std::string> names;
    std::vector<int16_t> codes;
    // Empty when the command carried no file list at all, which the tests keep apart from a list
    // without entries.
    std::optional<std::vector<fs::path>> files;
    uint64_t flags = 0;
    bool fromEvent = false;
    bool queue = false;
};

class HandlersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner captures this fixture, and each test has a fixture of its own. TearDown
        // therefore installs the handlers again without the runner, or a later event would call
        // into a destroyed object.
        InstallAppleEventHandlers([this](const NameCommand& command) {
            RecordedCommand recorded;
            recorded.command = command.command;
            // A null address is recorded as an empty string.
            if (command.address != nullptr) recorded.address = command.address;
            if (command.names != nullptr) {
                // The name list counts from 1, so the loop includes Count() itself.
                for (int index = 1; index <= command.names->Count(); ++index) {
                    CodedFFname entry;
                    command.names->Get(index, entry);
                    recorded.names.emplace_back(entry.name);
                    recorded.codes.push_back(entry.code);
                }
            }
            if (command.files != nullptr) recorded.files = *command.files;
            recorded.flags = command.flags;
            recorded.fromEvent = command.from_event;
            recorded.queue = command.queue;
            commands.push_back(recorded);
            // The engine seems to succeed every time, so a nonzero error number in a reply doesn't
            // stem from the runner.
            return 0;
        });
    }
    void TearDown() override { InstallAppleEventHandlers(); }

    // The event's reply, when it has been answered.
    std::optional<AEDesc> Send(const AppleEventMessage& event)
    {
        // The callback writes to this local by reference, so Send suits only events that are
        // answered before Dispatch returns or not at all. The launch test, whose answers come
        // later, dispatches with callbacks of its own.
        std::optional<AEDesc> answer;
        AppleEventManager::Shared().Dispatch(event, [&answer](const AEDesc& reply) { answer = reply; });
        return answer;
    }
    // Gives 0 for a reply whose number is 0, for a reply without a number and for no reply. Tests
    // that expect 0 therefore also look at the recorded commands.
    static int32_t ErrorNumber(const std::optional<AEDesc>& reply)
    {
        int32_t number = 0;
        if (reply) {
            if (const AEDesc* found = reply->Find(keyErrorNumber)) GetDescInteger(*found, number);
        }
        return number;
    }

    std::vector<RecordedCommand> commands;
};

AppleEventMessage GetURL(const std::string& address)
{
    AppleEventMessage event;
    event.eventClass = kInternetEventClass;
    event.eventID = kAEGetURL;
    event.parameters.Put(keyDirectObject, AEDesc(typeUTF8Text, address));
    return event;
}

// Each entry holds the path as text and nothing here looks at the disk, so a test can also name a
// folder that doesn't exist.
AEDesc FileList(const std::vector<fs::path>& paths)
{
    AEDesc list = AEDesc::MakeList();
    for (const fs::path& path : paths) list.Append(AEDesc(typeFSRef, path.string()));
    return list;
}

TEST_F(HandlersTest, AddressesBecomeOneFolderOrFileCommand)
{
    // The server's encoding is Latin-1: bytes that are UTF-8 still read as UTF-8.
    test_support::ScopedPreference<unsigned int> latin1(PreferredEncoding, 0x0201);
    struct Case {
        std::string address;
        int32_t command;
        std::string location;
        std::string name;
    };
    const std::string longName(300, 'n');
    // A trailing slash means a folder and an empty name; otherwise the part after the last slash
    // is the name and the location keeps its slash. Escapes are decoded to bytes first: %C3%A9
    // gives C3 A9, which is valid UTF-8 and stays as it is, while a lone E9 is not, so it is read
    // as Latin-1 and comes out as C3 A9 too.
    const std::vector<Case> cases = {
        {"ftp://u:p@127.0.0.1:2121/pub/", cmd_ChangeFolder, "ftp://u:p@127.0.0.1:2121/pub/", ""},
        {"ftp://u:p@127.0.0.1:2121/pub/readme.txt", cmd_OpenOrGet, "ftp://u:p@127.0.0.1:2121/pub/", "readme.txt"},
        {"ftp://host.example/", cmd_ChangeFolder, "ftp://host.example/", ""},
        {"ftp://host.example/top.txt", cmd_OpenOrGet, "ftp://host.example/", "top.txt"},
        // No password, and an empty one, both reach the engine as none
        // ("user:@" in an address's text), so that the user is asked.
        {"sftp://u:@host.example/home/", cmd_ChangeFolder, "sftp://u:@host.example/home/", ""},
        {"sftp://u@host.example/home/", cmd_ChangeFolder, "sftp://u:@host.example/home/", ""},
        {"ftp://host.example/pub/%C3%A9t%C3%A9.txt", cmd_OpenOrGet, "ftp://host.example/pub/", "\xC3\xA9t\xC3\xA9.txt"},
        {"ftp://host.example/pub/caf%E9.txt", cmd_OpenOrGet, "ftp://host.example/pub/", "caf\xC3\xA9.txt"},
        // Longer than 255 bytes, and read whole.
        {"ftp://host.example/pub/" + longName, cmd_OpenOrGet, "ftp://host.example/pub/", longName},
    };
    for (const Case& c : cases) {
        // The runner appends, so the list is emptied for each case; the size check then proves
        // that one address gives exactly one command.
        commands.clear();
        EXPECT_EQ(ErrorNumber(Send(GetURL(c.address))), 0) << c.address;
        ASSERT_EQ(commands.size(), 1u) << c.address;
        EXPECT_EQ(commands[0].command, c.command) << c.address;
        EXPECT_EQ(commands[0].address, c.location) << c.address;
        // A folder command still carries a list of one entry, with an empty name, and not an empty
        // list.
        EXPECT_EQ(commands[0].names, std::vector<std::string>{c.name}) << c.address;
        EXPECT_FALSE(commands[0].files) << c.address;
        EXPECT_TRUE(commands[0].fromEvent) << c.address;
    }
}

TEST_F(HandlersTest, AddressesThatCannotBeOpenedWholeOpenNothing)
{
    // A missing colon, a bracket that is never closed, and a name of 512 bytes. The 300 byte name
    // of the test above is accepted, so the limit on names lies between the two.
    for (const std::string& address : {std::string("ftp//host.example/"), std::string("ftp://["),
                                       "ftp://host.example/pub/" + std::string(512, 'x')}) {
        EXPECT_EQ(ErrorNumber(Send(GetURL(address))), errAEEventNotHandled) << address.substr(0, 40);
    }
    AppleEventMessage other = GetURL("ftp://host.example/");
    // The address is one that opens in the test above, so only the changed event ID can be the
    // cause of the refusal.
    other.eventID = MakeDescType("OURL");
    EXPECT_EQ(ErrorNumber(Send(other)), errAEEventNotHandled);
    EXPECT_TRUE(commands.empty());
}

TEST_F(HandlersTest, DestinationFoldersReachTheDownload)
{
    const fs::path first = test_support::MakeScratchFolder("first");
    const fs::path second = test_support::MakeScratchFolder("second");
    AppleEventMessage event = GetURL("ftp://host.example/pub/readme.txt");
    event.parameters.Put(keyDestination, FileList({first, second}));
    EXPECT_EQ(ErrorNumber(Send(event)), 0);
    ASSERT_EQ(commands.size(), 1u);
    ASSERT_TRUE(commands[0].files);
    EXPECT_EQ(*commands[0].files, (std::vector<fs::path>{first, second}));

    // A destination that names no folder fails the event; nothing starts.
    AppleEventMessage broken = GetURL("ftp://host.example/pub/readme.txt");
    // The first folder is good and only the second is missing: one bad entry fails the whole
    // event, and no download starts into the folders that do exist.
    broken.parameters.Put(keyDestination, FileList({first, first / "gone"}));
    EXPECT_NE(ErrorNumber(Send(broken)), 0);
    // A descriptor of another type, an integer of four zero bytes, in place of the file list.
    broken.parameters.Put(keyDestination, AEDesc(typeSInt32, std::string(4, '\0')));
    EXPECT_NE(ErrorNumber(Send(broken)), 0);
    // The list is not emptied in between, so the one command is still that of the good event.
    EXPECT_EQ(commands.size(), 1u);
}

// A droplet in the build tree (tmpfs keeps no user attributes), with its
// settings in its attribute, set with setfattr.
class DropletTest : public HandlersTest {
protected:
    void SetUp() override
    {
        HandlersTest::SetUp();
        // LUDRA_BINARY_DIR must be set, as a path can't be made from a null pointer. The test's
        // name is part of the folder's, so tests that run at the same time in separate processes
        // don't delete each other's files.
        mFolder = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "test-attributes" /
                  (std::string("droplets-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that never reached TearDown may have left; a folder that isn't there
        // is no error.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        fs::remove_all(mFolder);
        HandlersTest::TearDown();
    }
    // Writes an empty file and puts the text in its attribute. The file's name is fixed, so a
    // second call within one test replaces the first droplet.
    fs::path Droplet(const std::string& text)
    {
        const fs::path droplet = mFolder / "Droplet";
        test_support::WriteFile(droplet, "");
        std::string hex;
        // setfattr reads a value that starts with 0x as hex, so line ends and other special bytes
        // pass the shell unchanged: "\n5" becomes 0A35. The byte must be unsigned, since a
        // negative char would be widened to eight digits and cut to "FF" by the buffer.
        for (const unsigned char byte : text) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", byte);
            hex += digits;
        }
        const auto set = test_support::RunCommand("setfattr -n user.com.ludralabs.Ludra.DropletShortcut.DestinationInfo"
                                                  " -v 0x" + hex + " '" + droplet.string() + "' 2>&1");
        // An EXPECT, because the ASSERT macros return without a value and can't be used in a
        // function that returns a path.
        EXPECT_EQ(set.status, 0) << set.output << " (the package attr provides setfattr)";
        return droplet;
    }
    AppleEventMessage Drop(const fs::path& droplet, const std::vector<fs::path>& items)
    {
        AppleEventMessage event;
        event.eventClass = kDropletEventClass;
        event.eventID = kAEDroplet;
        event.parameters.Put(keyDirectObject, AEDesc(typeFSRef, droplet.string()));
        // Without items the parameter is left out altogether, which is how opening the droplet
        // itself differs from dropping something on it.
        if (!items.empty()) event.parameters.Put(keyDroppedItems, FileList(items));
        return event;
    }
    fs::path Item(const std::string& name)
    {
        test_support::WriteFile(mFolder / name, name);
        return mFolder / name;
    }

    fs::path mFolder;
};

TEST(DropletDestinationText, FieldsAreReadAsFarAsTheyMatch)
{
    struct Case {
        std::string text;
        std::string destination;
        uint32_t format;
        bool quit;
    };
    const std::string address = "ftp://u@host.example/in/";
    // The destination runs to the first line end, runs of line ends between fields count as one,
    // and reading stops at the first field that doesn't match, leaving the defaults 9 and false.
    // So after "binary" or " 5" the following 1 is not taken as quit. 4294967296 is one more than
    // 32 bits hold and stops the reading in the same way. Any number but 0 means quit, as the 2
    // shows. A zero byte ends the text; its case gives the length 9 because the literal would
    // otherwise end there. A leading line end leaves the destination empty.
    const std::vector<Case> cases = {
        {address + "\n13\n1\n", address, 13, true},
        {address + "\r\n13\r\n1\r\n", address, 13, true},
        {address + "\n\n\r\n13\n\n0\n\n", address, 13, false},
        {address, address, 9, false},
        {address + "\n5", address, 5, false},
        {address + "\nbinary\n1\n", address, 9, false},
        {address + "\n 5\n1\n", address, 9, false},
        {address + "\n7\n2", address, 7, true},
        {address + "\n4294967296\n1\n", address, 9, false},
        {address + "\n3\n1\n" + std::string("\0ignored\n", 9), address, 3, true},
        {"\n" + address + "\n13\n1\n", "", 9, false},
    };
    for (const Case& c : cases) {
        const DropletDestination fields = ParseDropletDestination(c.text);
        EXPECT_EQ(fields.destination, c.destination) << c.text;
        EXPECT_EQ(fields.format, c.format) << c.text;
        EXPECT_EQ(fields.quit, c.quit) << c.text;
    }
}

TEST_F(DropletTest, DroppedItemsUploadInNameOrderWithTheDropletsFormat)
{
    const fs::path droplet = Droplet("ftp://u:p@127.0.0.1:2121/in/\n13\n1\n");
    EXPECT_EQ(ErrorNumber(Send(Drop(droplet, {Item("b"), Item("A"), Item("c")}))), 0);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, cmd_Put);
    EXPECT_EQ(commands[0].address, "ftp://u:p@127.0.0.1:2121/in/");
    // The files travel in their own list, so the name list holds just one entry with an empty
    // name.
    EXPECT_EQ(commands[0].codes, std::vector<int16_t>{1});
    EXPECT_EQ(commands[0].names, std::vector<std::string>{""});
    ASSERT_TRUE(commands[0].files);
    // Last to first: the uploader takes them from the end, so A, b, c go up
    // in that order (the end-to-end check sees it on the server).
    EXPECT_EQ(*commands[0].files, (std::vector<fs::path>{mFolder / "c", mFolder / "b", mFolder / "A"}));
    EXPECT_TRUE(commands[0].queue);
    // Unlike an address, a droplet's upload is not marked as coming from an event, but it is
    // marked for the queue.
    EXPECT_FALSE(commands[0].fromEvent);
    EXPECT_EQ(commands[0].flags, UploadFlags(13, true));
}

TEST_F(DropletTest, AFormatThatIsNoUploadFormatBecomesAutomatic)
{
    const fs::path droplet = Droplet("ftp://host.example/in/\n33\n0\n");
    // Emptied first, so that the message found below can only come from this drop.
    test_support::ClearTextWindow(GetTranscriptWindow());
    EXPECT_EQ(ErrorNumber(Send(Drop(droplet, {Item("one")}))), 0);
    ASSERT_EQ(commands.size(), 1u);
    // The drop is not refused: 33 is replaced by 9, the same format a droplet gets when it names
    // none.
    EXPECT_EQ(commands[0].flags, UploadFlags(9, false));
    const std::string transcript = test_support::TextWindowState(GetTranscriptWindow())->text;
    EXPECT_NE(transcript.find("Droplet upload format 33 is not one of 1 to 14"), std::string::npos) << transcript;
}

TEST_F(DropletTest, OpeningADropletOpensItsFolder)
{
    EXPECT_EQ(ErrorNumber(Send(Drop(Droplet("ftp://host.example/in/\n13\n1\n"), {}))), 0);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, cmd_ChangeFolder);
    EXPECT_EQ(commands[0].address, "ftp://host.example/in/");
    EXPECT_FALSE(commands[0].files);
    // The droplet's format 13 and its quit setting belong to uploads; opening the folder passes
    // neither on.
    EXPECT_EQ(commands[0].flags, 0u);
}

TEST_F(DropletTest, SettingsComeFromTheResourceFileOfAnOlderDroplet)
{
    const fs::path droplet = mFolder / "Older droplet";
    // This droplet is a folder without the attribute, and its settings lie in destination.txt
    // directly inside, in the same line format.
    fs::create_directories(droplet);
    test_support::WriteFile(droplet / "destination.txt", "ftp://older.example/in/\n5\n0\n");
    EXPECT_EQ(ErrorNumber(Send(Drop(droplet, {Item("x")}))), 0);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].address, "ftp://older.example/in/");
    EXPECT_EQ(commands[0].flags, UploadFlags(5, false));
}

TEST_F(DropletTest, DropletsWithoutAUsableDestinationStartNothing)
{
    // No settings at all; a destination line that is empty.
    const fs::path bare = mFolder / "Bare";
    test_support::WriteFile(bare, "");
    // The two failures have different numbers: -43 when no settings are found, -50 when there are
    // settings but their destination is empty. In the second case the leading line end closes the
    // first line at once, and the address on the next line is not used instead.
    EXPECT_EQ(ErrorNumber(Send(Drop(bare, {Item("x")}))), -43);
    EXPECT_EQ(ErrorNumber(Send(Drop(Droplet("\nftp://host.example/in/\n5\n"), {Item("x")}))), -50);
    EXPECT_NE(ErrorNumber(Send(Drop(mFolder / "gone", {}))), 0);
    EXPECT_TRUE(commands.empty());
}

// The array reference takes only literals of four characters and their terminator, so an ID of the
// wrong length doesn't compile.
AppleEventMessage EditorEvent(const char (&id)[5], const fs::path& file)
{
    AppleEventMessage event;
    event.eventClass = kExternalEditorEventClass;
    event.eventID = MakeDescType(id);
    event.parameters.Put(keyDirectObject, AEDesc(typeFSRef, file.string()));
    return event;
}

TEST_F(HandlersTest, EditorEventsDuringLaunchAreAnsweredAfterItInOrder)
{
    const fs::path folder = test_support::MakeScratchFolder("edited");
    test_support::WriteFile(folder / "one.txt", "1");
    test_support::WriteFile(folder / "two.txt", "2");
    SetApplicationLaunching(true);
    // Declared outside the loop because the callbacks keep a reference to it and run only when the
    // events are resumed; each takes its own copy of the name.
    std::vector<std::pair<std::string, int32_t>> answers;
    const std::vector<AppleEventMessage> events = {EditorEvent("FMod", folder / "one.txt"),
                                                   EditorEvent("FCls", folder / "two.txt"),
                                                   EditorEvent("FSav", folder / "one.txt")};
    const std::vector<std::string> names = {"FMod", "FCls", "FSav"};
    for (size_t at = 0; at < events.size(); ++at) {
        AppleEventManager::Shared().Dispatch(events[at], [&answers, name = names[at]](const AEDesc& reply) {
            int32_t number = 0;
            if (const AEDesc* found = reply.Find(keyErrorNumber)) GetDescInteger(*found, number);
            answers.emplace_back(name, number);
        });
    }
    EXPECT_TRUE(answers.empty());
    // The flag must be cleared before the events are resumed, as the handlers would otherwise
    // still see a launch and hold them back again.
    SetApplicationLaunching(false);
    AppleEventManager::Shared().ResumePostponedAppleEvents(true);
    // None of the files is being edited: a save is an error, a close is not.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"FMod", -1728}, {"FCls", 0}, {"FSav", errAEEventNotHandled}};
    EXPECT_EQ(answers, expected);
    EXPECT_TRUE(commands.empty());
}

}  // namespace
