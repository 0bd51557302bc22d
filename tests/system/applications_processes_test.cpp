// Processes by signature, opening files with fixture applications that
// record their arguments (platform/desktop_fixture.h), the editor event, the
// program's bundle, the default web browser and help pages, in a resource
// folder of the test's own.
#include "system/applications_processes.h"

#include "core/error.h"
#include "core/text_encoding_settings.h"
#include "core/transcript.h"
#include "platform/desktop_fixture.h"
#include "support/child_signal_state.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "system/apple_event_descriptor.h"
#include "system/application_lookup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Utilities;
using test_support::DesktopFixture;

namespace {

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Editor\n"
                                       "Exec=@RECORD@ editor %F\nMimeType=text/plain;\n"},
        {"org.example.Browser.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Browser\n"
                                        "Exec=@RECORD@ browser %U\nMimeType=x-scheme-handler/https;\n"},
    },
    "[Default Applications]\nx-scheme-handler/https=org.example.Browser.desktop\n"));

// The program's resource folder: an Info.plist and one help page.
class ResourceFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        const fs::path folder = test_support::TestHome() / "resources";
        test_support::WriteFile(folder / "Info.plist",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                "<key>CFBundleIdentifier</key><string>com.ludralabs.Ludra</string>"
                                "</dict></plist>\n");
        test_support::WriteFile(folder / "help" / "Proxies.html", "<html><body>Proxies</body></html>\n");
        ::setenv("LUDRA_RESOURCE_DIR", folder.c_str(), 1);
        // The transcript's window keeps its text in memory for the tests to read.
        test_support::InstallHeadlessServices();
    }
};
const auto* const kResources = ::testing::AddGlobalTestEnvironment(new ResourceFolder);

ApplicationRef Entry(const std::string& id)
{
    return ApplicationRef(FileRef((DesktopFixture::ApplicationsFolder() / id).string(), false));
}

FileRef Download(const std::string& name)
{
    const fs::path path = test_support::MakeScratchFolder("downloads") / name;
    test_support::WriteFile(path, "downloaded\n");
    return FileRef(path.string(), false);
}

std::string TranscriptText()
{
    const auto state = test_support::TextWindowState(GetTranscriptWindow());
    return state ? state->text : std::string();
}

class RecordingTransport : public AppleEventTransport {
public:
    void Send(const ApplicationRef& application, const AppleEvent& event) override
    {
        sent.emplace_back(application.GetName(), event);
    }
    std::vector<std::pair<std::string, AppleEvent>> sent;
};

std::string TextOfListItem(const AppleEvent& event, AEKeyword keyword)
{
    const AEDesc* list = event.parameters.Find(keyword);
    if (!list || !list->IsList() || list->Count() != 1) return "<not a list of one>";
    return list->Item(1)->Data();
}

TEST(FindProcess, KnowsOnlyTheProgramItself)
{
    struct Case {
        const char* what;
        OSType signature;
        OSType type;
        bool found;
    };
    const Case cases[] = {
        {"no signature", 0, 0, false},
        {"unknown signature", 0x3F3F3F3F, 0, false},
        {"the program, any application type", kLudraSignature, 0, true},
        {"the program as an application", kLudraSignature, kProcessTypeApplication, true},
        {"the program as a background application", kLudraSignature, kProcessTypeBackground, false},
        {"the file manager", kFinderSignature, kFinderProcessType, false},
        {"a browser by signature", 0x4D4F5A42 /* 'MOZB' */, kProcessTypeApplication, false},
    };
    struct stat own {};
    ASSERT_EQ(::stat("/proc/self/exe", &own), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessSerialNumber process;
        uint64_t mode = 99;
        ASSERT_EQ(findProcess(c.signature, c.type, &process, &mode), c.found);
        ASSERT_EQ(findProcess(c.signature, c.type, nullptr, nullptr), c.found);
        if (!c.found) continue;
        // Another copy of this test program may be the one found.
        struct stat found {};
        ASSERT_EQ(::stat(("/proc/" + std::to_string(process.pid) + "/exe").c_str(), &found), 0);
        EXPECT_EQ(found.st_ino, own.st_ino);
        EXPECT_EQ(mode, 0u);
    }
    ProcessSerialNumber process;
    EXPECT_TRUE(findProcessBySignature(kLudraSignature, &process));
    EXPECT_GT(process.pid, 0);
    EXPECT_FALSE(findProcessBySignature(kFinderSignature, &process));
    EXPECT_FALSE(findProcessBySignature(0x3F3F3F3F, nullptr));
}

TEST(OpenFileWithApp, HandsTheFileNameOverVerbatim)
{
    const FileRef file = Download("it's a \"test\" $(touch pwned) `id`; x.txt");
    EXPECT_EQ(openFileWithApp64(Entry("org.example.Editor.desktop"), false, "ftp://host/x", file), 0);
    const auto arguments = DesktopFixture::TakeArguments("editor");
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, std::vector<std::string>{file.GetPath()});
    EXPECT_FALSE(fs::exists("pwned"));
}

// A program without a desktop entry starts with nothing blocked and no
// signal ignored, though this program blocks the quit signals as the
// program does and ignores those a background start ignores.
TEST(OpenFileWithApp, AProgramStartsWithNoSignalBlockedOrIgnored)
{
    const test_support::IgnoredAsInTheBackground background;
    const fs::path reporter = test_support::MakeSignalReporter(test_support::MakeScratchFolder("programs"));
    // The file handed over is where the program writes its report.
    const FileRef file = Download("signals.report");
    EXPECT_EQ(openFileWithApp64(ApplicationRef(FileRef(reporter.string(), false)), false, "", file), 0);
    const std::optional<test_support::ChildSignalState> state = test_support::WaitForSignalReport(file.GetPath());
    ASSERT_TRUE(state) << "no report from the program";
    EXPECT_EQ(state->blocked, 0u) << std::hex << "blocked: 0x" << state->blocked;
    EXPECT_EQ(state->ignored, 0u) << std::hex << "ignored: 0x" << state->ignored;
}

TEST(OpenFileWithApp, GoneApplicationIsNotFoundAndNotLogged)
{
    const fs::path entry = DesktopFixture::ApplicationsFolder() / "org.example.Gone.desktop";
    test_support::WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Gone\nExec=/bin/true %F\n");
    const ApplicationRef application(FileRef(entry.string(), false));
    fs::remove(entry);
    const std::string before = TranscriptText();
    EXPECT_EQ(openFileWithApp64(application, true, "ftp://host/x", Download("a.txt")), kLSApplicationNotFoundErr);
    EXPECT_EQ(TranscriptText(), before);
}

TEST(OpenFileWithApp, FailedLaunchIsLoggedWithItsStatus)
{
    // A program without a desktop entry that cannot be run.
    const fs::path program = test_support::MakeScratchFolder("programs") / "not-runnable";
    test_support::WriteFile(program, "not a program\n");
    ::chmod(program.c_str(), 0644);
    const FileRef file = Download("b.txt");
    const int32_t status = openFileWithApp64(ApplicationRef(FileRef(program.string(), false)), false, "", file);
    EXPECT_NE(status, 0);
    const std::string expected =
        "openFileWithApp64(" + file.GetPath() + ", " + program.string() + ", 0) returns error ";
    EXPECT_NE(TranscriptText().find(expected), std::string::npos) << TranscriptText();
}

TEST(OpenFileWithApp, EditorEventTellsWhomToReportToWithoutThePassword)
{
    auto transport = std::make_shared<RecordingTransport>();
    InstallAppleEventTransport(transport);
    const FileRef file = Download("edited file.txt");
    EXPECT_EQ(openFileWithApp64(Entry("org.example.Editor.desktop"), true, "ftp://bob:s3cret@ftp.example.com/a b",
                                file),
              0);
    InstallAppleEventTransport(nullptr);
    ASSERT_TRUE(DesktopFixture::TakeArguments("editor"));

    ASSERT_EQ(transport->sent.size(), 1u);
    const auto& [editor, event] = transport->sent.front();
    EXPECT_EQ(editor, "Fixture Editor");
    EXPECT_EQ(event.eventClass, MakeDescType("aevt"));
    EXPECT_EQ(event.eventID, MakeDescType("odoc"));
    EXPECT_EQ(event.returnID, -1);
    EXPECT_EQ(event.transactionID, 0);

    const AEDesc* direct = event.parameters.Find(keyDirectObject);
    ASSERT_TRUE(direct && direct->IsList() && direct->Count() == 1);
    EXPECT_EQ(direct->Item(1)->Type(), typeFileURL);
    EXPECT_EQ(direct->Item(1)->Data(), file.GetURLString());

    const AEDesc* encoding = event.parameters.Find(keyEditorTextEncoding);
    ASSERT_TRUE(encoding);
    EXPECT_EQ(encoding->Type(), typeUInt32);
    int32_t value = 0;
    EXPECT_EQ(GetDescInteger(*encoding, value), 0);
    EXPECT_EQ(uint32_t(value), CurrentPreferredEncoding().value());

    const AEDesc* sender = event.parameters.Find(keyEditorSender);
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->Type(), typeType);
    EXPECT_EQ(sender->Data().size(), 4u);
    AEDesc expectedSender;
    CreateLongDesc(kLudraSignature, typeType, expectedSender);
    EXPECT_EQ(*sender, expectedSender);

    EXPECT_EQ(event.parameters.Find(keyEditorRemoteAddress)->Item(1)->Type(), typeChar);
    EXPECT_EQ(TextOfListItem(event, keyEditorRemoteAddress), "ftp://bob@ftp.example.com/a b");
    EXPECT_EQ(TextOfListItem(event, keyEditorFileToken), file.GetPath());
}

TEST(OpenFileWithApp, WithoutATransportTheFileStillOpens)
{
    const FileRef file = Download("c.txt");
    EXPECT_EQ(openFileWithApp64(Entry("org.example.Editor.desktop"), true, "ftp://host/c.txt", file), 0);
    EXPECT_TRUE(DesktopFixture::TakeArguments("editor"));
}

TEST(OpenDocumentsEvent, RemoteAddressNeverCarriesAPassword)
{
    const FileRef file = Download("d.txt");
    const std::pair<const char*, const char*> cases[] = {
        {"ftp://bob:secret@host/path", "ftp://bob@host/path"},
        {"ftp://:secret@host/", "ftp://host/"},
        {"ftp://bob:p@ss@host:21/x", "ftp://bob@host:21/x"},
        {"sftp://bob@host/x:y@z", "sftp://bob@host/x:y@z"},
        {"ftp://host/x", "ftp://host/x"},
    };
    for (const auto& [given, sent] : cases) {
        SCOPED_TRACE(given);
        const LaunchConfiguration configuration = makeOpenDocumentsEvent(given, file);
        ASSERT_TRUE(configuration.appleEvent);
        EXPECT_EQ(TextOfListItem(*configuration.appleEvent, keyEditorRemoteAddress), sent);
    }
}

TEST(OwnBundle, IsTheProgramsResourceFolder)
{
    EXPECT_EQ(ownBundle().identifier(), "com.ludralabs.Ludra");
    EXPECT_EQ(ownBundleWithInfoKey("CFBundleIdentifier"), &ownBundle());
    EXPECT_EQ(ownBundleWithInfoKey("com.ludralabs.Ludra.NoSuchKey"), nullptr);
}

TEST(DefaultWebBrowser, IsTheHandlerOfWebAddresses)
{
    const auto browser = defaultWebBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->GetName(), "Fixture Browser");
}

TEST(ShowHelpAnchor, OpensThePageInTheBrowser)
{
    showHelpAnchor("Proxies");
    const auto arguments = DesktopFixture::TakeArguments("browser");
    ASSERT_TRUE(arguments);
    ASSERT_EQ(arguments->size(), 1u);
    EXPECT_EQ(fs::path(arguments->front()).filename(), "Proxies.html");
}

TEST(ShowHelpAnchor, MissingOrEscapingPageIsAClearFailure)
{
    for (const char* anchor : {"NoSuchPage", "../Info", ""}) {
        SCOPED_TRACE(anchor);
        try {
            showHelpAnchor(anchor);
            ADD_FAILURE() << "a missing page must raise";
        } catch (const Error& error) {
            EXPECT_NE(error.GetMessage().find("help page"), std::string::npos) << error.what();
        }
    }
}

}  // namespace
