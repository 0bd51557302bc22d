/*
 * Looks up, resolves and launches desktop applications against a small set of entries that a
 * global test environment installs before the first test. The lookups go by id, by file, by scheme
 * and by URI, and the results are compared mostly as ids. The tests share the installed entries
 * and the default list beside them, so an added entry can change both the expected count and the
 * expected defaults. A launch ends in the recorder script, whose record shows the arguments the
 * program really received.
 */
#include "platform/desktop_apps.h"

#include "platform/desktop_fixture.h"
#include "platform/value.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;
using test_support::DesktopFixture;

namespace {

// The shipped entry, installed as it is but for its command.
std::string ShippedEntry()
{
    const fs::path root = test_support::SourceFolder();
    const fs::path source = root / "resources" / "ludra.desktop";
    std::string text = test_support::ReadFile(source);
    const std::string command = "Exec=ludra %U";
    const size_t at = text.find(command);
    // The tag after the recorder's command is the record's name, so this entry would record under
    // "ludra". If the resource spells its Exec line in another way, the text is returned unchanged
    // and keeps the real command.
    if (at != std::string::npos) text.replace(at, command.size(), "Exec=@RECORD@ ludra %U");
    return text;
}

// Registered during static initialisation, so ShippedEntry() reads the resource then, while
// SetUp() writes the entries only when the tests start. GoogleTest owns the environment and
// deletes it. Editor, Viewer, nested and ludra are usable; Link, Hidden and Missing are there to
// be refused.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Editor\n"
                                       "Name[de]=Fixture-Bearbeiter\nExec=@RECORD@ editor %F\n"
                                       "MimeType=text/plain;\nX-Ludra-Creator=FxEd\n"},
        {"org.example.Viewer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Viewer\n"
                                       "Exec=@RECORD@ viewer %U\nMimeType=x-scheme-handler/ftp;\n"},
        {"sub/nested.desktop", "[Desktop Entry]\nType=Application\nName=Nested\nExec=@RECORD@ nested %u\n"},
        {"org.example.Link.desktop", "[Desktop Entry]\nType=Link\nName=A Link\nURL=https://example.com/\n"},
        {"org.example.Hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n"
                                       "Exec=@RECORD@ hidden\n"},
        {"org.example.Missing.desktop", "[Desktop Entry]\nType=Application\nName=Missing Program\n"
                                        "Exec=/nonexistent/program %F\n"},
        {"ludra.desktop", ShippedEntry()},
    },
    "[Default Applications]\ntext/plain=org.example.Editor.desktop\n"
    "x-scheme-handler/ftp=org.example.Viewer.desktop\n"));

// The placeholder differs from an empty id, so a missing application is not mistaken for one that
// was read from outside the applications folder.
std::string IdOf(const std::optional<DesktopApp>& app)
{
    return app ? app->id : "(no application)";
}

// The result is dereferenced at once, so the path must be one that FromFilePath() accepts.
std::string FileURI(const fs::path& path)
{
    return Url::FromFilePath(path.string())->text();
}

TEST(DesktopApps, EntriesAreNamedByTheIdTheirPlaceGives)
{
    auto editor = DesktopAppWithId("org.example.Editor.desktop");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->id, "org.example.Editor.desktop");
    EXPECT_EQ(editor->file, DesktopFixture::ApplicationsFolder() / "org.example.Editor.desktop");
    EXPECT_EQ(editor->name, "Fixture Editor");
    EXPECT_EQ(editor->creator, "FxEd");
    // The localized key stays in the map under its full spelling, brackets included, beside the
    // plain name.
    EXPECT_EQ(editor->keys["Name[de]"], "Fixture-Bearbeiter");

    // The slash in "sub/nested.desktop" becomes a dash in the id. Lookup by id and reading by path
    // have to agree on it.
    auto nested = DesktopAppWithId("sub-nested.desktop");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->id, "sub-nested.desktop");
    EXPECT_EQ(IdOf(DesktopAppFromFile(DesktopFixture::ApplicationsFolder() / "sub" / "nested.desktop")),
              "sub-nested.desktop");

    // The same entry elsewhere is an application without an id.
    const auto copy = test_support::MakeScratchFolder() / "org.example.Editor.desktop";
    // The installed text already has the recorder's path filled in, so the copy differs from the
    // entry in its place alone.
    fs::copy_file(editor->file, copy);
    auto elsewhere = DesktopAppFromFile(copy);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->id, "");
    EXPECT_EQ(elsewhere->name, "Fixture Editor");

    // Each id fails for its own reason: the type is Link, the entry is hidden, its program does
    // not exist, no such entry is installed, and the id is empty.
    for (const char* id : {"org.example.Link.desktop", "org.example.Hidden.desktop", "org.example.Missing.desktop",
                           "org.example.None.desktop", ""}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(DesktopAppWithId(id));
    }
    std::vector<std::string> ids;
    for (const auto& app : AllDesktopApps()) ids.push_back(app.id);
    // Seven entries are installed; without Link, Hidden and Missing four remain.
    EXPECT_EQ(ids.size(), 4u);
}

TEST(DesktopApps, ShippedEntryHandlesTheThreeSchemesAndCarriesTheCreator)
{
    auto ludra = DesktopAppWithId("ludra.desktop");
    ASSERT_TRUE(ludra);
    EXPECT_EQ(ludra->name, "Ludra");
    // The creator and the types below come from the shipped resource, so a change there has to be
    // repeated here.
    EXPECT_EQ(ludra->creator, "LdRa");
    EXPECT_EQ(ludra->keys["MimeType"], "x-scheme-handler/ftp;x-scheme-handler/ftps;x-scheme-handler/sftp;"
                                       "application/x-ludra-mirror;application/x-ludra-shortcuts;");
    // It alone declares sftp and ftps; ftp has a chosen default.
    EXPECT_EQ(IdOf(DefaultDesktopAppForScheme("sftp")), "ludra.desktop");
    EXPECT_EQ(IdOf(DefaultDesktopAppForScheme("ftps")), "ludra.desktop");
    // Viewer and ludra both declare ftp, so the line in the default list is what decides between
    // them.
    EXPECT_EQ(IdOf(DefaultDesktopAppForScheme("ftp")), "org.example.Viewer.desktop");
}

TEST(DesktopApps, DefaultApplicationOfAnAddressComesFromItsSchemeOrItsFilesType)
{
    const auto folder = test_support::MakeScratchFolder();
    test_support::WriteFile(folder / "notes.txt", "plain text\n");

    struct Case {
        std::string uri;
        DesktopStatus status;
        std::string id;
    };
    // The two failures differ: missing.txt was never written, which gives NoSuchFile, while gopher
    // is declared by no entry, which gives NotFound.
    const Case cases[] = {
        {"ftp://ftp.example.com/pub/", DesktopStatus::Ok, "org.example.Viewer.desktop"},
        {"sftp://host/", DesktopStatus::Ok, "ludra.desktop"},
        {FileURI(folder / "notes.txt"), DesktopStatus::Ok, "org.example.Editor.desktop"},
        {FileURI(folder / "missing.txt"), DesktopStatus::NoSuchFile, ""},
        {"gopher://gopher.example.com/", DesktopStatus::NotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        std::optional<DesktopApp> app;
        EXPECT_EQ(DefaultDesktopAppForURI(c.uri, app).status, c.status);
        // An application left empty compares as "", which is what the failing rows hold.
        EXPECT_EQ(app ? app->id : "", c.id);
    }
    EXPECT_EQ(OpenURI("gopher://gopher.example.com/").status, DesktopStatus::NotFound);
}

TEST(DesktopApps, LaunchedApplicationGetsEachFileAsOneArgumentUntouched)
{
    const auto folder = test_support::MakeScratchFolder();
    // Each name would be changed by a different mistake: splitting at blanks, stripping quotes,
    // running a substitution, or ending at a newline. The last holds a literal "%41", which a
    // second round of unescaping would turn into "A".
    const std::vector<std::string> names = {
        "two  blanks.txt", "it's \"quoted\".txt", "$(touch pwned).txt", "`touch pwned`; rm -rf x | y & z.txt",
        "new\nline.txt", "caf\xC3\xA9 %41.txt",
    };
    std::vector<std::string> uris;
    std::vector<std::string> paths;
    for (const auto& name : names) {
        test_support::WriteFile(folder / name, "x");
        paths.push_back((folder / name).string());
        uris.push_back(FileURI(folder / name));
    }
    auto editor = DesktopAppWithId("org.example.Editor.desktop");
    ASSERT_TRUE(editor);
    // The editor's Exec line uses %F, which takes all files in one start, so six URIs make one
    // record of six arguments.
    ASSERT_TRUE(LaunchDesktopApp(*editor, uris).ok());

    // Waiting for the record also makes sure that the program has run before the checks for
    // "pwned" below.
    EXPECT_EQ(DesktopFixture::TakeArguments("editor"), paths);
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    // A shell run by the launch could have worked in the test's current folder instead of the
    // scratch folder.
    EXPECT_FALSE(fs::exists("pwned"));
}

}  // namespace
