// Editing a remote text file whose type has an editor, the desktop's
// default for text/plain (a scripted entry): the copy opens in it without
// asking, and a save goes back up once.
#include "edit_in_place_ftp.h"

namespace {

using namespace edit_in_place;

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(TextWriterDesktop());

TEST_F(EditInPlaceFtpTest, TheTypesEditorOpensTheCopyWithoutAsking)
{
    PutOnServer("notes.txt", "first version\n");
    StartEdit("notes.txt");
    ASSERT_TRUE(RunUntil([&] { return Resting(); }));
    EXPECT_TRUE(picker->shown.empty());
    const fs::path copy = OpenedCopy("writer");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.filename(), "notes.txt");
    EXPECT_EQ(ReadFile(copy), "first version\n");

    const double seconds = SaveAndWaitForUpload([&] { RunCommand("echo appended >> '" + copy.string() + "'"); },
                                                "notes.txt", "first version\nappended\n");
    RecordProperty("save_to_upload_seconds", std::to_string(seconds));
    std::printf("save to the end of the upload: %.2f s\n", seconds);
    WaitForAnUnchangedCheck(copy);
    EXPECT_EQ(StorCount(), 1u);
}

}  // namespace
