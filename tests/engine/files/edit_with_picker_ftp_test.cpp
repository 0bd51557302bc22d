// Editing a remote text file whose type has no editor (the desktop has a
// scripted editor, but for no type): the engine asks through the editor
// picker, the chosen editor opens the copy, and each save, made by
// appending or by writing a new file and renaming it over the copy, goes
// back up once.
#include "edit_in_place_ftp.h"

namespace {

using namespace edit_in_place;

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.Scripted.desktop", "[Desktop Entry]\nType=Application\nName=Scripted Editor\n"
                                         "Exec=@RECORD@ scripted %F\n"},
    },
    ""));

TEST_F(EditInPlaceFtpTest, ThePickersEditorOpensTheCopyAndEverySaveGoesUpOnce)
{
    PutOnServer("notes.txt", "first version\n");
    StartEdit("notes.txt");
    ASSERT_EQ(picker->shown.size(), 1u) << "the type has no editor: the picker asks";
    EXPECT_EQ(picker->shown.front().types, std::vector<std::string>{"public.plain-text"});
    EXPECT_EQ(StorCount(), 0u);
    picker->shown.front().handler(
        Utilities::ApplicationRef(Utilities::FileRef(EntryPath("org.example.Scripted.desktop"), false)));
    ASSERT_TRUE(RunUntil([&] { return Resting(); }));
    const fs::path copy = OpenedCopy("scripted");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(ReadFile(copy), "first version\n");

    const double appended = SaveAndWaitForUpload([&] { RunCommand("echo appended >> '" + copy.string() + "'"); },
                                                 "notes.txt", "first version\nappended\n");
    const double renamed = SaveAndWaitForUpload(
        [&] {
            WriteFile(copy.parent_path() / ".notes.txt.new", "rewritten\n");
            fs::rename(copy.parent_path() / ".notes.txt.new", copy);
        },
        "notes.txt", "rewritten\n");
    RecordProperty("append_save_to_upload_seconds", std::to_string(appended));
    RecordProperty("rename_save_to_upload_seconds", std::to_string(renamed));
    std::printf("save to the end of the upload: %.2f s (append), %.2f s (rename over)\n", appended, renamed);
    WaitForAnUnchangedCheck(copy);
    EXPECT_EQ(StorCount(), 2u);
}

}  // namespace
