// Opening the files handed to the program: the kind each file's Finder type
// or extension picks, and how a file of no known kind or a failing file
// ends the call.
#include "core/finder_info.h"
#include "platform/property_list.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_collection_preferences.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "system/alias.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "ui/shell/open_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs OpenFiles on files made in a scratch folder and checks which action each one reaches, what
// the call returns and which alerts are recorded. The tests of dispatch and of stopping pass
// RecordingActions, which notes each call and can be told to fail by file name. Two tests pass
// ProgramDocumentActions instead, and the last of them installs RecordingShortcutWindows as the
// hook, so that the program's own decisions show up as a list of calls. A file of unknown kind
// makes OpenFiles return false and a failing one returns true with an alert; either way the files
// after it stay unopened.
class RecordingActions final : public DocumentActions {
public:
    std::vector<std::string> opened;  // "kind:name", in order
    std::set<std::string> failing;    // names whose action fails

    // The string argument is left untouched, so a failure made here carries a result code and no
    // text.
    int32_t OpenMirrorDocument(const fs::path& file, std::string&) override { return Record("mirror", file); }
    int32_t RunShortcutFile(const fs::path& file) override { return Record("commands", file); }
    int32_t OpenShortcutList(const fs::path& file) override { return Record("list", file); }
    int32_t OpenForeignShortcutList(const fs::path& file) override { return Record("foreign", file); }
    int32_t ResumePartialDownload(const fs::path& file) override { return Record("partial", file); }

private:
    int32_t Record(const char* kind, const fs::path& file)
    {
        // The call is noted before the failure is decided, so a failing file still appears in
        // opened. AFailingFileIsReportedAndStopsTheRestWithYes counts on that.
        opened.push_back(std::string(kind) + ":" + file.filename().string());
        return failing.count(file.filename().string()) != 0 ? -43 : 0;
    }
};

// Without a type the file gets no Finder info, and the extension alone has to decide its kind.
fs::path MakeFile(const fs::path& folder, const std::string& name, const char* type = nullptr)
{
    const fs::path file = folder / name;
    test_support::WriteFile(file, "contents\n");
    if (type != nullptr) {
        FinderInfoBytes info{};
        // The type fills the first four bytes and the rest stay zero: "LMrr" puts 'L', 'M', 'r'
        // and 'r' at 0 to 3. A type passed in must therefore have at least four characters.
        for (int at = 0; at < 4; ++at) info[at] = uint8_t(type[at]);
        EXPECT_EQ(SetFileFinderInfo(file, info), 0) << "the test folder takes no extended attributes";
    }
    return file;
}

class OpenFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        // Recorded alerts outlive a test, so they are cleared here and each test can count its own
        // from zero.
        test_support::ClearRecordedCalls();
        mFolder = test_support::MakeScratchFolder("documents");
    }
    fs::path mFolder;
};

TEST_F(OpenFilesTest, TheTypeWinsOverTheExtensionAndExtensionsIgnoreCase)
{
    struct Case {
        const char* name;
        const char* type;
        const char* opened;
    };
    // The first row has the extension of a list, which the third row shows opening as one, yet its
    // type LMrr sends it to the mirror action. "plain.txt" is opened only because of its type: the
    // next test shows that a .txt file without one has no kind.
    const Case cases[] = {
        {"list.ludraShortcuts", "LMrr", "mirror:list.ludraShortcuts"},
        {"SETTINGS.LUDRAMIRROR", nullptr, "mirror:SETTINGS.LUDRAMIRROR"},
        {"mine.ludrashortcuts", nullptr, "list:mine.ludrashortcuts"},
        {"plain.txt", "LLSX", "list:plain.txt"},
        {"old shortcut", "AURL", "commands:old shortcut"},
        // 'AURL' comes before the mirror extension.
        {"old.ludraMirror", "AURL", "commands:old.ludraMirror"},
        {"bookmarks", "ALST", "foreign:bookmarks"},
        {"legacy list", "LLST", "foreign:legacy list"},
        {"big.bin", "Ltmp", "partial:big.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so opened holds just the call this file caused.
        RecordingActions actions;
        EXPECT_TRUE(OpenFiles({MakeFile(mFolder, c.name, c.type)}, actions));
        EXPECT_EQ(actions.opened, std::vector<std::string>{c.opened});
    }
    EXPECT_TRUE(test_support::RecordedAlerts().empty());
}

TEST_F(OpenFilesTest, AnUnrecognisedFileEndsTheCallWithNo)
{
    RecordingActions actions;
    // The unknown file stands in the middle: the first shows that files before it are opened, the
    // third that those after it are not.
    const std::vector<fs::path> files = {MakeFile(mFolder, "first.ludraMirror"), MakeFile(mFolder, "notes.txt"),
                                         MakeFile(mFolder, "third.ludraMirror")};
    EXPECT_FALSE(OpenFiles(files, actions));
    EXPECT_EQ(actions.opened, std::vector<std::string>{"mirror:first.ludraMirror"});
    EXPECT_TRUE(test_support::RecordedAlerts().empty()) << "an unknown kind is not reported";
}

TEST_F(OpenFilesTest, AFailingFileIsReportedAndStopsTheRestWithYes)
{
    RecordingActions actions;
    actions.failing = {"second.ludraMirror"};
    const std::vector<fs::path> files = {MakeFile(mFolder, "first.ludraMirror"),
                                         MakeFile(mFolder, "second.ludraMirror"),
                                         MakeFile(mFolder, "third.ludraMirror")};
    EXPECT_TRUE(OpenFiles(files, actions));
    // The second file is listed because its action was called and failed; the third is missing
    // because the failure ended the run.
    EXPECT_EQ(actions.opened, (std::vector<std::string>{"mirror:first.ludraMirror", "mirror:second.ludraMirror"}));
    ASSERT_EQ(test_support::RecordedAlerts().size(), 1u);
}

TEST_F(OpenFilesTest, AMissingFileIsReportedAndOpensNothing)
{
    RecordingActions actions;
    // The list is built before OpenFiles runs, so "here.ludraMirror" exists by then and only the
    // first file is missing. Its extension names a known kind, yet no action is called for it, and
    // the good file after it is not reached either.
    EXPECT_TRUE(OpenFiles({mFolder / "gone.ludraMirror", MakeFile(mFolder, "here.ludraMirror")}, actions));
    EXPECT_TRUE(actions.opened.empty());
    EXPECT_EQ(test_support::RecordedAlerts().size(), 1u);
}

TEST_F(OpenFilesTest, AnotherClientsBookmarkListEndsInAnErrorReport)
{
    // The program's own actions: such a list is never read.
    EXPECT_TRUE(OpenFiles({MakeFile(mFolder, "bookmarks", "ALST")}, ProgramDocumentActions()));
    ASSERT_EQ(test_support::RecordedAlerts().size(), 1u);
    EXPECT_FALSE(test_support::RecordedAlerts()[0].message.empty());
}

// What the default shortcuts window and the shortcut-list documents were
// asked to do.
class RecordingShortcutWindows final : public ShortcutWindowsHook {
public:
    std::vector<std::string> calls;
    // Preloading, reloading if changed and making a new shortcut are accepted without a note, so
    // the exact comparisons of calls see only reloads, showing and opened lists.
    void PreloadDefaultShortcutsWindow() override {}
    bool DefaultShortcutsWindowExists() override { return true; }
    void ShowDefaultShortcutsWindow() override { calls.push_back("show"); }
    bool DefaultShortcutsWindowOnScreen() override { return false; }
    void ReloadDefaultShortcutsIfChanged() override {}
    int32_t ReloadDefaultShortcuts() override
    {
        // Noted together with "show" in one list, so that the order of the two can be checked.
        calls.push_back("reload");
        return 0;
    }
    void OpenShortcutListDocument(const fs::path& file) override { calls.push_back("document " + file.filename().string()); }
    void OpenUntitledShortcutList(const ShortcutCollectionSavedDataPtr&) override { calls.push_back("untitled"); }
    void NewShortcut() override {}
};

// Writes a list without shortcuts through the program's own saved-data classes, so that OpenFiles
// reads a real file. The two files made with it differ in the default flag, which decides whether
// the user is asked.
fs::path WriteShortcutList(const fs::path& file, bool isDefault)
{
    const auto list = boost::make_shared<ShortcutCollection>("Work");
    const auto preferences = boost::make_shared<ShortcutCollectionPreferences>();
    preferences->SetDefault(isDefault);
    const auto bytes = platform::WritePropertyList(*ShortcutCollectionSavedData::ToPropertyList(list, preferences),
                                                   platform::PropertyListFormat::Xml);
    test_support::WriteFile(file, std::string(bytes->begin(), bytes->end()));
    return file;
}

TEST_F(OpenFilesTest, ADefaultListAsksFirst)
{
    auto windows = std::make_shared<RecordingShortcutWindows>();
    // The test keeps its own pointer to the hook, to read and clear the calls between the three
    // parts.
    InstallShortcutWindowsHook(windows);
    const fs::path plain = WriteShortcutList(mFolder / "plain.ludraShortcuts", false);
    const fs::path mine = WriteShortcutList(mFolder / "mine.ludraShortcuts", true);

    // Not a default list: a document, no question.
    EXPECT_TRUE(OpenFiles({plain}, ProgramDocumentActions()));
    EXPECT_EQ(windows->calls, std::vector<std::string>{"document plain.ludraShortcuts"});
    EXPECT_TRUE(test_support::RecordedAlerts().empty());

    // A default list, Cancel: a document of its own.
    windows->calls.clear();
    // The answer is set beforehand because the question is asked and answered inside OpenFiles.
    test_support::AnswerOKCancelAlerts(false);
    EXPECT_TRUE(OpenFiles({mine}, ProgramDocumentActions()));
    // The plain list raised no alert, so this question is the first one recorded and stands at
    // index 0.
    ASSERT_EQ(test_support::RecordedAlerts().size(), 1u);
    EXPECT_EQ(test_support::RecordedAlerts()[0].message,
              "Do you want to use these shortcuts in your default Ludra shortcuts window?");
    EXPECT_EQ(windows->calls, std::vector<std::string>{"document mine.ludraShortcuts"});

    // OK: it becomes the default list, reloaded and shown.
    windows->calls.clear();
    test_support::AnswerOKCancelAlerts(true);
    EXPECT_TRUE(OpenFiles({mine}, ProgramDocumentActions()));
    // The reload has to come before the window is shown, and no "document" call may appear: the
    // list is taken over, not opened on its own as well.
    EXPECT_EQ(windows->calls, (std::vector<std::string>{"reload", "show"}));
    // Reads the preference back and resolves it to a file, which proves that the choice was stored
    // and not just shown.
    const std::optional<Utilities::FileRef> chosen = DefaultShortcutsFile.Get().Resolve();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(fs::path(chosen->GetPath()), mine);
    // The preference and the hook are shared by the whole process. An empty alias and a null hook
    // keep this test's file and recorder from reaching the tests that follow.
    DefaultShortcutsFile.Set(Utilities::Alias());
    InstallShortcutWindowsHook(nullptr);
}

}  // namespace
