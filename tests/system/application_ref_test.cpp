// Applications, their look-ups and the default handlers, on fixture desktop
// entries in the test home (platform/desktop_fixture.h).
#include "system/application_lookup.h"
#include "system/application_ref.h"

#include "core/error.h"
#include "platform/bundle.h"
#include "platform/desktop_fixture.h"
#include "platform/value.h"
#include "support/test_home.h"
#include "system/fork.h"
#include "platform/xattr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Utilities;
using test_support::DesktopFixture;

namespace {

// The fixture's own default applications.
constexpr const char* kMimeappsList = "[Default Applications]\ntext/plain=org.example.Editor.desktop\n";

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Editor\n"
                                       "Exec=@RECORD@ editor %F\nMimeType=text/plain;\nX-Ludra-Creator=FxEd\n"},
        {"org.example.Viewer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Viewer\n"
                                       "Exec=@RECORD@ viewer %U\n"
                                       "MimeType=x-scheme-handler/ftp;x-scheme-handler/ftps;\n"},
        {"org.example.Old.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Old\nExec=@RECORD@ old\n"
                                    "X-Ludra-Creator=OldE\n"},
        {"org.example.New.desktop", "[Desktop Entry]\nType=Application\nName=Fixture New\nExec=@RECORD@ new\n"
                                    "X-Ludra-Creator=OldE\n"},
        {"org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Gone\nExec=@RECORD@ gone\n"
                                     "X-Ludra-Creator=GonE\n"},
    },
    kMimeappsList));

constexpr OSType kEditorCreator = 0x46784564;  // 'FxEd'
constexpr OSType kUnknownCreator = 0x3F3F3F3F;  // '????'

fs::path EntryFile(const std::string& id)
{
    return DesktopFixture::ApplicationsFolder() / id;
}

ApplicationRef Application(const fs::path& file)
{
    return ApplicationRef(FileRef(file.string(), false));
}

// A program that has no desktop entry: a copy of the recorder.
fs::path PlainProgram(const std::string& name)
{
    const fs::path program = test_support::MakeScratchFolder(name) / name;
    fs::copy_file(DesktopFixture::RecorderPath(), program);
    return program;
}

std::string FileOf(const std::optional<ApplicationRef>& application)
{
    return application ? application->GetFile().GetPath() : "(no application)";
}

int32_t CodeOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const OSError& error) {
        return error.GetCode();
    }
    return 0;
}

std::string FileURI(const fs::path& path)
{
    return platform::Url::FromFilePath(path.string())->text();
}

std::string DefaultByXdgMime(const std::string& type)
{
    auto result = test_support::RunCommand("xdg-mime query default " + type + " 2>&1");
    EXPECT_EQ(result.status, 0) << "xdg-mime is missing: apt-get install xdg-utils\n" << result.output;
    while (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    return result.output;
}

TEST(ApplicationRef, DesktopEntryIsABundleNamedByItsIdAndName)
{
    const auto editor = Application(EntryFile("org.example.Editor.desktop"));
    EXPECT_EQ(editor.GetCreator(), kEditorCreator);
    EXPECT_EQ(editor.GetName(), "Fixture Editor");
    EXPECT_EQ(editor.GetBundleIdentifier(), "org.example.Editor.desktop");
    EXPECT_TRUE(editor.GetBundle());
    // A desktop entry states no version of its application.
    EXPECT_EQ(editor.GetVersion(), "Fixture Editor");
    const auto info = editor.GetInfoDictionary();
    ASSERT_TRUE(info);
    const std::pair<const char*, const char*> expected[] = {
        {"CFBundleIdentifier", "org.example.Editor.desktop"},
        {"CFBundleName", "Fixture Editor"},
        {"MimeType", "text/plain;"},
    };
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        auto text = platform::As<platform::String>(info->find(key));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->utf8(), value);
    }
}

TEST(ApplicationRef, ProgramWithoutEntryIsNoBundleAndIsOnlyRead)
{
    const fs::path program = PlainProgram("tool");
    FileRef(program.string(), false).SetCreatorAndType(0x52637264 /* 'Rcrd' */, 0x4150504C /* 'APPL' */);
    const std::string before = test_support::ReadFile(program);
    const auto modified = fs::last_write_time(program);

    const auto tool = Application(program);
    EXPECT_EQ(tool.GetCreator(), OSType(0x52637264));
    EXPECT_EQ(tool.GetName(), "tool");
    EXPECT_EQ(tool.GetBundleIdentifier(), "");
    EXPECT_FALSE(tool.GetBundle());
    EXPECT_EQ(tool.GetVersion(), "tool");
    EXPECT_FALSE(tool.GetInfoDictionary());

    // Asking about another program never gives it a resource fork.
    std::string fork;
    EXPECT_NE(platform::ReadExtendedAttribute(program.string(), kResourceForkAttribute, fork), 0);
    EXPECT_FALSE(fs::exists(program.parent_path() / "._tool"));
    EXPECT_EQ(test_support::ReadFile(program), before);
    EXPECT_EQ(fs::last_write_time(program), modified);
}

TEST(ApplicationRef, OnlyTheNameIsRememberedOnceTheFileIsGone)
{
    const fs::path folder = test_support::MakeScratchFolder();
    fs::copy_file(EntryFile("org.example.Editor.desktop"), folder / "asked.desktop");
    fs::copy_file(EntryFile("org.example.Editor.desktop"), folder / "unasked.desktop");
    const auto asked = Application(folder / "asked.desktop");
    const auto unasked = Application(folder / "unasked.desktop");
    EXPECT_EQ(asked.GetName(), "Fixture Editor");
    fs::remove(folder / "asked.desktop");
    fs::remove(folder / "unasked.desktop");

    EXPECT_EQ(asked.GetName(), "Fixture Editor");
    EXPECT_EQ(asked.GetVersion(), "Fixture Editor");
    EXPECT_EQ(asked.GetBundleIdentifier(), "");
    EXPECT_FALSE(asked.GetInfoDictionary());
    EXPECT_EQ(unasked.GetName(), "");
    EXPECT_EQ(unasked.GetVersion(), "");
}

TEST(ApplicationRef, SameApplicationByCreatorCodeElseByBundleIdentifier)
{
    const fs::path folder = test_support::MakeScratchFolder();
    fs::copy_file(EntryFile("org.example.Editor.desktop"), folder / "editor twin.desktop");
    const auto editor = Application(EntryFile("org.example.Editor.desktop"));
    const auto editorTwin = Application(folder / "editor twin.desktop");  // same creator, no id
    const auto viewer = Application(EntryFile("org.example.Viewer.desktop"));
    const auto viewerAgain = Application(EntryFile("org.example.Viewer.desktop"));
    const auto gone = Application(EntryFile("org.example.Gone.desktop"));
    const auto tool = Application(PlainProgram("plain"));  // creator 0, no id

    struct Case {
        const char* what;
        const ApplicationRef& a;
        const ApplicationRef& b;
        bool same;
    };
    const Case cases[] = {
        {"same creator, different ids", editor, editorTwin, true},
        {"same creator, the other way", editorTwin, editor, true},
        {"no creator, same id", viewer, viewerAgain, true},
        {"different creators and ids", viewer, gone, false},
        {"no creator and no id, even itself", tool, tool, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.IsSameApplication(c.b), c.same);
    }
}

TEST(FindApplication, TriesEverythingGivenThenCreatorThenIdentifierThenName)
{
    const std::string editor = EntryFile("org.example.Editor.desktop").string();
    const std::string viewer = EntryFile("org.example.Viewer.desktop").string();
    struct Case {
        OSType creator;
        std::optional<std::string> identifier;
        std::optional<std::string> name;
        std::string found;
    };
    const std::string none = "(no application)";
    const Case cases[] = {
        {0, std::nullopt, std::nullopt, none},
        {kUnknownCreator, std::nullopt, std::nullopt, none},
        {0, std::string(), std::string(), none},
        {kUnknownCreator, "org.example.Editor.desktop", std::nullopt, editor},
        {0, std::nullopt, "Fixture Viewer", viewer},
        {kEditorCreator, std::nullopt, std::nullopt, editor},
        {kEditorCreator, "org.example.Editor.desktop", "Fixture Editor", editor},
        // Nothing has all three: the creator code alone comes first.
        {kEditorCreator, "org.example.Viewer.desktop", "Fixture Viewer", editor},
        {0x5A5A5A5A, "org.example.Viewer.desktop", "Fixture Editor", viewer},
        {0x5A5A5A5A, "org.example.None.desktop", "Fixture Editor", editor},
        {0x5A5A5A5A, "org.example.None.desktop", "No Such Name", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.creator << " " << c.identifier.value_or("-") << " "
                                        << c.name.value_or("-"));
        EXPECT_EQ(FileOf(FindApplication(c.creator, c.identifier, c.name)), c.found);
    }
}

TEST(FindApplication, FindsTheRunningProgramByItsOwnCreatorCode)
{
    // No desktop entry of the program is installed here.
    const auto found = FindApplication(kLudraSignature, std::nullopt, std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(found->GetFile().GetPath(), platform::ExecutablePath()));
    EXPECT_EQ(found->GetBundleIdentifier(), "");
}

TEST(LazyApplicationRef, KeepsWhatItWasGivenUntilItFindsTheApplication)
{
    EXPECT_FALSE(LazyApplicationRef(0).GetCreator());
    EXPECT_EQ(LazyApplicationRef(kEditorCreator).GetCreator(), kEditorCreator);

    LazyApplicationRef byIdentifier(0, std::string("org.example.Viewer.desktop"), std::nullopt);
    EXPECT_EQ(byIdentifier.GetBundleIdentifier(), std::string("org.example.Viewer.desktop"));
    EXPECT_FALSE(byIdentifier.GetName());
    EXPECT_EQ(FileOf(byIdentifier.Resolve()), EntryFile("org.example.Viewer.desktop").string());
    EXPECT_EQ(byIdentifier.GetName(), std::string("Fixture Viewer"));

    // An application without a bundle identifier reports an empty one.
    LazyApplicationRef plain(Application(PlainProgram("lazy")));
    ASSERT_TRUE(plain.Resolve());
    EXPECT_EQ(plain.GetBundleIdentifier(), std::string());
    EXPECT_FALSE(plain.GetCreator());
}

TEST(LazyApplicationRef, SearchesAgainWhenItsApplicationIsDeleted)
{
    LazyApplicationRef old(Application(EntryFile("org.example.Old.desktop")));
    LazyApplicationRef gone(Application(EntryFile("org.example.Gone.desktop")));
    ASSERT_TRUE(old.GetCreator());
    ASSERT_TRUE(gone.GetCreator());
    ASSERT_TRUE(gone.GetName());
    const std::string oldEntry = test_support::ReadFile(EntryFile("org.example.Old.desktop"));
    const std::string goneEntry = test_support::ReadFile(EntryFile("org.example.Gone.desktop"));
    fs::remove(EntryFile("org.example.Old.desktop"));
    fs::remove(EntryFile("org.example.Gone.desktop"));

    // Another application with the same creator code takes its place...
    EXPECT_EQ(FileOf(old.Resolve()), EntryFile("org.example.New.desktop").string());
    // ...or nothing does, and the next call looks again.
    EXPECT_FALSE(gone.Resolve());
    EXPECT_FALSE(gone.Resolve());
    // What it learnt of the application stays.
    EXPECT_EQ(gone.GetName(), std::string("Fixture Gone"));

    // Back for the tests that follow.
    test_support::WriteFile(EntryFile("org.example.Old.desktop"), oldEntry);
    test_support::WriteFile(EntryFile("org.example.Gone.desktop"), goneEntry);
}

TEST(DefaultHandlers, FtpAndFtpsHandlerIsSetAndReadBack)
{
    // The handlers an earlier case or run chose go.
    test_support::WriteFile(DesktopFixture::ConfigFolder() / "mimeapps.list", kMimeappsList);
    EXPECT_TRUE(DesktopFixture::WaitForDesktop(
        [] { return FileOf(DefaultFTPHandler()) == EntryFile("org.example.Viewer.desktop").string(); }))
        << FileOf(DefaultFTPHandler());

    MakeDefaultFTPHandler(Application(EntryFile("org.example.Editor.desktop")));
    EXPECT_EQ(FileOf(DefaultFTPHandler()), EntryFile("org.example.Editor.desktop").string());
    EXPECT_EQ(FileOf(DefaultHandlerForURLScheme("ftps")), EntryFile("org.example.Editor.desktop").string());
    EXPECT_EQ(DefaultByXdgMime("x-scheme-handler/ftps"), "org.example.Editor.desktop");
    EXPECT_EQ(DefaultByXdgMime("x-scheme-handler/ftp"), "org.example.Editor.desktop");

    // The ftp handler is read from "ftp" alone.
    SetDefaultHandlerForURLScheme("ftps", Application(EntryFile("org.example.Viewer.desktop")));
    EXPECT_EQ(DefaultByXdgMime("x-scheme-handler/ftps"), "org.example.Viewer.desktop");
    EXPECT_EQ(FileOf(DefaultFTPHandler()), EntryFile("org.example.Editor.desktop").string());

    EXPECT_FALSE(DefaultHandlerForURLScheme("gopher"));
}

TEST(DefaultHandlers, SftpHandlerIsSetAndReadBackOnItsOwn)
{
    const std::string ftpBefore = FileOf(DefaultFTPHandler());
    MakeDefaultSFTPHandler(Application(EntryFile("org.example.Viewer.desktop")));
    EXPECT_EQ(FileOf(DefaultSFTPHandler()), EntryFile("org.example.Viewer.desktop").string());
    EXPECT_EQ(DefaultByXdgMime("x-scheme-handler/sftp"), "org.example.Viewer.desktop");
    MakeDefaultSFTPHandler(Application(EntryFile("org.example.Editor.desktop")));
    EXPECT_EQ(FileOf(DefaultSFTPHandler()), EntryFile("org.example.Editor.desktop").string());
    EXPECT_EQ(FileOf(DefaultFTPHandler()), ftpBefore) << "ftp addresses keep their handler";
}

TEST(ApplicationForInfo, CreatorThenExtensionThenType)
{
    const std::string editor = EntryFile("org.example.Editor.desktop").string();
    constexpr OSType kText = 0x54455854;  // 'TEXT'
    const struct {
        OSType type;
        OSType creator;
        std::optional<std::string> extension;
        std::string application;
    } cases[] = {
        {0, 0, std::nullopt, "(no application)"},  // nothing to go by
        {0, 0, std::string(), "(no application)"},
        {0, kEditorCreator, std::nullopt, editor},
        {0, kUnknownCreator, std::string("txt"), editor},  // text/plain's default
        {kText, 0, std::nullopt, editor},
        {0x5A5A5A5A, 0, std::string("ludra-no-such-extension"), "(no application)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension.value_or("(none)") + " " + std::to_string(c.creator));
        EXPECT_EQ(FileOf(ApplicationForInfo(c.type, c.creator, c.extension, kLSRolesAll)), c.application);
    }
    EXPECT_EQ(FileOf(FindApplicationWithCreator(kEditorCreator)), editor);
    EXPECT_FALSE(FindApplicationWithCreator(kUnknownCreator));
}

TEST(ApplicationsForURL, EveryApplicationThatOpensTheAddressDefaultFirst)
{
    const auto files = [](const std::vector<ApplicationRef>& applications) {
        std::vector<std::string> paths;
        for (const auto& application : applications) paths.push_back(application.GetFile().GetPath());
        return paths;
    };
    const fs::path text = test_support::MakeScratchFolder() / "notes.txt";
    test_support::WriteFile(text, "text\n");
    const auto forFile = files(ApplicationsForURL(FileURI(text), kLSRolesViewer));
    ASSERT_FALSE(forFile.empty());
    EXPECT_EQ(forFile.front(), EntryFile("org.example.Editor.desktop").string());

    SetDefaultHandlerForURLScheme("ftps", Application(EntryFile("org.example.Viewer.desktop")));
    const auto forScheme = files(ApplicationsForURL("ftps://", kLSRolesViewer));
    ASSERT_FALSE(forScheme.empty());
    EXPECT_EQ(forScheme.front(), EntryFile("org.example.Viewer.desktop").string());

    EXPECT_TRUE(ApplicationsForURL("not an address", kLSRolesAll).empty());
    EXPECT_TRUE(ApplicationsForURL(FileURI(text.string() + ".gone"), kLSRolesAll).empty());
}

TEST(ApplicationsForMimeType, AskedByTypeWithoutAnyFileDefaultFirst)
{
    const std::vector<ApplicationRef> forText = ApplicationsForMimeType("text/plain", kLSRolesAll);
    ASSERT_FALSE(forText.empty());
    EXPECT_EQ(forText.front().GetFile().GetPath(), EntryFile("org.example.Editor.desktop").string());
    EXPECT_TRUE(ApplicationsForMimeType("application/x-nothing-opens-this", kLSRolesAll).empty());
}

TEST(ApplicationAcceptsMimeType, TheTypeOrOneOfItsParents)
{
    const ApplicationRef editor = Application(EntryFile("org.example.Editor.desktop"));
    struct Case {
        const char* mimeType;
        bool accepted;
    };
    const Case cases[] = {
        {"text/plain", true},
        {"text/x-csrc", true},  // C source is a kind of plain text
        {"image/png", false},
        {"application/octet-stream", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mimeType);
        EXPECT_EQ(ApplicationAcceptsMimeType(editor, c.mimeType, kLSRolesEditor), c.accepted);
    }
    // An entry without a MimeType= list, and a program without an entry.
    EXPECT_FALSE(ApplicationAcceptsMimeType(Application(EntryFile("org.example.Old.desktop")), "text/plain",
                                            kLSRolesAll));
    EXPECT_FALSE(ApplicationAcceptsMimeType(Application(PlainProgram("plain-editor")), "text/plain", kLSRolesAll));
}

TEST(GetApplication, TheApplicationThatOpensTheItemOrNone)
{
    const fs::path folder = test_support::MakeScratchFolder();
    test_support::WriteFile(folder / "notes.txt", "text\n");
    test_support::WriteFile(folder / "data.ludra-no-such-type", std::string("\0\1\2", 3));
    const auto application = FileRef((folder / "notes.txt").string(), false).GetApplication(kLSRolesAll);
    ASSERT_TRUE(application);
    EXPECT_EQ(application->GetPath(), EntryFile("org.example.Editor.desktop").string());
    EXPECT_FALSE(FileRef((folder / "data.ludra-no-such-type").string(), false).GetApplication(kLSRolesAll))
        << "no application claims it, and nothing is raised";
}

TEST(DefaultHandlers, ProgramWithoutBundleIdentifierCannotBecomeAHandler)
{
    const fs::path mimeapps = DesktopFixture::ConfigFolder() / "mimeapps.list";
    const std::string before = test_support::ReadFile(mimeapps);
    const auto tool = Application(PlainProgram("handler"));
    EXPECT_EQ(CodeOf([&] { MakeDefaultFTPHandler(tool); }), kLSNotAnApplicationErr);
    EXPECT_EQ(test_support::ReadFile(mimeapps), before);
}

TEST(OpenURL, OpenedFileReachesItsApplicationVerbatim)
{
    const fs::path file = test_support::MakeScratchFolder() / "it's a \"test\" $(touch pwned) `touch pwned` & ; |.txt";
    test_support::WriteFile(file, "text\n");
    OpenURL(FileURI(file));
    EXPECT_EQ(DesktopFixture::TakeArguments("editor"), std::vector<std::string>{file.string()});
    EXPECT_FALSE(fs::exists(file.parent_path() / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST(OpenURL, AddressHandedToAnotherApplicationCarriesNoPassword)
{
    SetDefaultHandlerForURLScheme("ftp", Application(EntryFile("org.example.Viewer.desktop")));
    struct Case {
        std::string address;
        std::string handedOn;
    };
    const Case cases[] = {
        {"ftp://ann:secret@ftp.example.com/pub/", "ftp://ann@ftp.example.com/pub/"},
        {"ftp://ann:se@cret@ftp.example.com:2121/", "ftp://ann@ftp.example.com:2121/"},
        {"ftp://:secret@ftp.example.com/", "ftp://ftp.example.com/"},
        {"ftp://ann@ftp.example.com/a:b@c", "ftp://ann@ftp.example.com/a:b@c"},
        {"ftp://ftp.example.com/file;type=i", "ftp://ftp.example.com/file;type=i"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        OpenURL(c.address);
        EXPECT_EQ(DesktopFixture::TakeArguments("viewer"), std::vector<std::string>{c.handedOn});
    }
}

TEST(OpenURL, RefusesTextThatIsNoAddressAndReportsWhatIsMissing)
{
    const fs::path missing = test_support::MakeScratchFolder() / "missing.txt";
    struct Case {
        std::string address;
        int32_t code;
    };
    const Case cases[] = {
        {"ftp://ftp.example.com/with space", kLSMalformedAddressErr},
        {"no address", kLSMalformedAddressErr},
        {"gopher://gopher.example.com/", kLSApplicationNotFoundErr},
        {FileURI(missing), -43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(CodeOf([&] { OpenURL(c.address); }), c.code);
    }
    EXPECT_EQ(CodeOf([] { DefaultApplicationForURL("not an address", kLSRolesViewer); }), kLSMalformedAddressErr);
    EXPECT_EQ(CodeOf([&] { DefaultApplicationForURL(FileURI(missing), kLSRolesViewer); }), -43);
    EXPECT_FALSE(DefaultApplicationForURL("gopher://gopher.example.com/", kLSRolesViewer));
    EXPECT_EQ(FileOf(DefaultApplicationForURL("ftps://ftp.example.com/", kLSRolesViewer)),
              EntryFile("org.example.Viewer.desktop").string());
}

}  // namespace
