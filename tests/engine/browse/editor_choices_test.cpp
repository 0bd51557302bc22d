// Which editor an edit command uses: the type's editor as the desktop
// gives it (fixture entries, text/plain's default), asked only when a
// name's type has none, through the editor picker, whose choice then runs
// the edit; the picker's quiet default runs nothing. No editor is ever
// started: the file types' opening is recorded.
#include "engine/browse/editor_choices.h"
#include "engine/browse/name_dialogs.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/services/desktop_file_types.h"
#include "engine/services/editor_picker_services.h"
#include "engine/window/transfer_window.h"
#include "platform/desktop_fixture.h"
#include "support/engine/engine_window_test.h"
#include "types/standard_types.h"
#include "types/type_registry.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace test_support;

namespace {

// Registered while statics are initialised, so the fixture desktop is in place before the first
// test; GoogleTest owns the object from then on. Writer is the default for text/plain. Other names
// no type, so it becomes an editor only when a test chooses it by hand.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.Writer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Writer\n"
                                       "Exec=@RECORD@ writer %F\nMimeType=text/plain;\n"},
        {"org.example.Other.desktop", "[Desktop Entry]\nType=Application\nName=Other Editor\n"
                                      "Exec=@RECORD@ other %F\n"},
    },
    "[Default Applications]\ntext/plain=org.example.Writer.desktop\n"));

// Editors are told apart by the path of their desktop entry, not by their program, so the tests
// compare with this path.
std::string Entry(const std::string& id)
{
    return (DesktopFixture::ApplicationsFolder() / id).string();
}

// The desktop's editors, with the opening recorded instead of run.
class RecordingDesktopTypes : public DesktopFileTypeServices {
public:
    // Only the opening is replaced. Looking up a type's editor still goes through the real desktop
    // code and the fixture's entries.
    int32_t OpenWithEditor(const std::filesystem::path&, const std::filesystem::path& editor, bool,
                           const std::string&) override
    {
        opened.push_back(editor);
        return 0;
    }
    std::vector<std::filesystem::path> opened;
};

// One picker sheet as it was asked for. The handler is kept so that a test can look at the window
// while the picker is up and give the answer later.
struct PickerRequest {
    std::vector<std::string> types;
    bool single = false;
    // Empty when the caller offered no default, as when the types' editors differ.
    std::optional<std::string> defaultEditor;
    EditorPickerServices::Handler handler;
};

// Stands in for the picker sheets and returns at once without answering, so a command waits just
// as it would with a sheet on screen.
class RecordingPicker : public EditorPickerServices {
public:
    void ShowEditorPickerSheet(TransferWindow*, const std::vector<AbstractType>& types, bool single,
                               const std::optional<Utilities::ApplicationRef>& defaultEditor, Handler handler) override
    {
        PickerRequest request;
        // The types arrive by reference, so their identifiers are copied for use after the call
        // has returned.
        for (const AbstractType& type : types) request.types.push_back(type.GetIdentifier());
        request.single = single;
        if (defaultEditor) request.defaultEditor = defaultEditor->GetFile().GetPath();
        request.handler = std::move(handler);
        shown.push_back(std::move(request));
    }
    void ChooseEditorApplication(TransferWindow*, Handler handler) override { chooser = std::move(handler); }
    std::vector<PickerRequest> shown;
    Handler chooser;
};

// Builds a list in the order given, with every entry coded as a document, so no name is taken for
// a folder.
CodedFFnameList Names(std::initializer_list<const char*> names)
{
    CodedFFnameList list;
    for (const char* name : names) {
        CodedFFname entry;
        entry.SetName(name);
        entry.code = DOC_FF_CODE;
        list.Append(entry);
    }
    return list;
}

class EditorChoicesTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        // Has to run first, since the window that the tests act on comes from the base fixture.
        EngineWindowTest::SetUp();
        // Drops what the type registry has cached, so that an answer found through other services
        // does not stand in for the ones installed next.
        AbstractType::Registry::FlushCaches();
        auto types = std::make_unique<RecordingDesktopTypes>();
        InstallFileTypeServices(std::move(types));
        auto picker = std::make_unique<RecordingPicker>();
        // Both pointers are taken before the move empties the unique_ptr. They point into the
        // installed picker and are good only as long as it stays installed.
        shown = &picker->shown;
        recorder = picker.get();
        InstallEditorPickerServices(std::move(picker));
    }
    void TearDown() override
    {
        InstallEditorPickerServices(nullptr);
        InstallFileTypeServices(nullptr);
        EngineWindowTest::TearDown();
    }
    void Edit(const CodedFFnameList& names)
    {
        // The flag asks for each type's own editor, so the picker comes up only when some name's
        // type has none.
        run_names_command(cmd_Edit, tw, nullptr, {}, names, cmd_flag::edit_with_type_editor, false, nullptr);
    }
    std::vector<PickerRequest>* shown = nullptr;
    RecordingPicker* recorder = nullptr;
};

TEST_F(EditorChoicesTest, ANameWhoseTypeHasTheDesktopsEditorIsEditedWithoutAsking)
{
    // Checks the fixture itself first, so that a wrong desktop setup is not mistaken for a fault
    // in the command.
    EXPECT_EQ(GetFileTypeServices().EditorFor("notes.txt"), std::filesystem::path(Entry("org.example.Writer.desktop")));
    Edit(Names({"notes.txt", "more.txt"}));
    EXPECT_TRUE(shown->empty());
    EXPECT_EQ(tw->last_cmd, uint32_t(cmd_Edit));
}

TEST_F(EditorChoicesTest, ANameWithoutAnEditorShowsThePickerWhoseChoiceRunsTheEdit)
{
    // Only the second name lacks an editor, but the picker is asked about both types, since its
    // one choice then edits both files.
    Edit(Names({"notes.txt", "data.zzqx"}));
    ASSERT_EQ(shown->size(), 1u);
    const PickerRequest& request = shown->front();
    ASSERT_EQ(request.types.size(), 2u);
    EXPECT_FALSE(request.single);
    EXPECT_FALSE(request.defaultEditor) << "the two types' editors differ";
    EXPECT_NE(tw->last_cmd, uint32_t(cmd_Edit)) << "nothing runs while the picker is up";

    const Utilities::ApplicationRef chosen(Utilities::FileRef(Entry("org.example.Other.desktop"), false));
    // Calling the handler plays the part of the user's choice. The edit runs inside this call, so
    // no loop pass is needed before the checks.
    request.handler(chosen);
    EXPECT_EQ(tw->last_cmd, uint32_t(cmd_Edit));
    // The chosen application travels with the command in the window's annex. The assertion guards
    // the pointers that the next line follows.
    ASSERT_TRUE(tw->mAnnex && tw->mAnnex->application);
    EXPECT_EQ(tw->mAnnex->application->GetFile().GetPath(), Entry("org.example.Other.desktop"));
}

TEST_F(EditorChoicesTest, OneRepeatedTypeIsASingleTypeWithItsSharedEditorAsDefault)
{
    // With the type's editor every name has one: the picker comes only for
    // the edit-with command, which names no editor flag.
    do_fname_command_dlog(cmd_Edit, tw, nullptr, {}, 0, Names({"a.txt", "b.txt"}));
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_TRUE(shown->front().single);
    EXPECT_EQ(shown->front().defaultEditor, Entry("org.example.Writer.desktop"));
}

// Edit With > Other…: the application chosen in the panel edits the rows.
TEST_F(EditorChoicesTest, AOneOffEditorFromThePanelEditsTheRows)
{
    // Empties the list so that the name appended below is row 1, the row handed to
    // choose_editor_application.
    tw->file_list->RemoveAll();
    CodedFFname entry;
    ASSERT_TRUE(Names({"notes.txt"}).Get(1, entry));
    tw->file_list->Append(entry);
    choose_editor_application(tw, nullptr, {1});
    ASSERT_TRUE(recorder->chooser);
    // Opening the panel must not start the edit; only the answer does.
    EXPECT_NE(tw->last_cmd, uint32_t(cmd_Edit));
    recorder->chooser(Utilities::ApplicationRef(Utilities::FileRef(Entry("org.example.Other.desktop"), false)));
    EXPECT_EQ(tw->last_cmd, uint32_t(cmd_Edit));
    ASSERT_TRUE(tw->mAnnex && tw->mAnnex->application);
    EXPECT_EQ(tw->mAnnex->application->GetFile().GetPath(), Entry("org.example.Other.desktop"));
}

TEST_F(EditorChoicesTest, ThePickersQuietDefaultRunsNothing)
{
    // Puts the default picker back in place of the recorder, so shown and recorder must not be
    // used from here on.
    InstallEditorPickerServices(nullptr);
    // This type has no editor, so the edit depends on the picker, and with no answer it never
    // starts.
    Edit(Names({"data.zzqx"}));
    EXPECT_NE(tw->last_cmd, uint32_t(cmd_Edit));
}

TEST_F(EditorChoicesTest, TheEditSheetsAnswerRunsTheTypedNameWithItsEditorOrThePicker)
{
    // No names are given, so the command has to ask for one with a text sheet.
    do_fname_command_dlog(cmd_Edit, tw, nullptr, {}, cmd_flag::name_dialog_shown, CodedFFnameList());
    ASSERT_EQ(EngineCallsStartingWith("AskTextSheet"), std::vector<std::string>{"AskTextSheet Edit file:"});
    ASSERT_TRUE(fakes.glue->textAnswer);
    fakes.glue->textAnswer("unknown.zzqx");
    ASSERT_EQ(shown->size(), 1u) << "no editor for the typed name's type";
    EXPECT_TRUE(shown->front().single);
    // The same sheet answer is used again, now with a name whose type has an editor: the picker
    // count stays at 1 and the edit runs at once.
    fakes.glue->textAnswer("typed.txt");
    EXPECT_EQ(shown->size(), 1u);
    EXPECT_EQ(tw->last_cmd, uint32_t(cmd_Edit));
}

}  // namespace
