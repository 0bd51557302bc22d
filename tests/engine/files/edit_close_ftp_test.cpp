// An editor that is done with a copy (it closed the file, or saved it
// elsewhere) against vsftpd: the copy and its record stay until the last
// save has reached the server, and after a failed upload the copy stays
// where the transcript says. At Quit every session ends: the copies whose
// saves went up go, the others stay and the user is told where.
#include "edit_in_place_ftp.h"

namespace {

using namespace edit_in_place;

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(TextWriterDesktop());

class EditCloseFtpTest : public EditInPlaceFtpTest {
protected:
    // The copy of the server's notes.txt, open in the editor.
    fs::path EditNotes(const std::string& name = "notes.txt")
    {
        PutOnServer(name, "first version\n");
        StartEdit(name);
        EXPECT_TRUE(RunUntil([&] { return Resting(); }));
        const fs::path copy = OpenedCopy("writer");
        EXPECT_TRUE(has_edit_record(copy));
        return copy;
    }
    std::string Transcript() const
    {
        return TextWindowState(GetTranscriptWindow()).value_or(HeadlessTextWindowState{}).text;
    }
};

TEST_F(EditCloseFtpTest, AnUnchangedCopyIsForgottenAtOnceWithoutAnUpload)
{
    const fs::path copy = EditNotes();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(UploadFileBeingEdited(copy, true), 0);
    close_edit_record(copy);
    EXPECT_FALSE(has_edit_record(copy));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(StorCount(), 0u);
}

TEST_F(EditCloseFtpTest, ASaveNotYetSentGoesUpBeforeTheCopyIsForgotten)
{
    const fs::path copy = EditNotes();
    ASSERT_FALSE(copy.empty());
    WriteFile(copy, "second version\n");
    close_edit_record(copy);
    EXPECT_TRUE(fs::exists(copy)) << "kept while its save goes up";
    ASSERT_TRUE(RunUntil([&] { return !has_edit_record(copy) && Resting(); })) << Transcript();
    EXPECT_EQ(ReadFile(server->userRoot() / "notes.txt"), "second version\n");
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(StorCount(), 1u);
}

TEST_F(EditCloseFtpTest, AClosedCopyWaitsForTheUploadUnderWay)
{
    const fs::path copy = EditNotes();
    ASSERT_FALSE(copy.empty());
    WriteFile(copy, "saved by the editor\n");
    ASSERT_EQ(UploadFileBeingEdited(copy, true), 0);
    // Saved once more while that upload runs, then closed.
    WriteFile(copy, "saved by the editor, twice\n");
    ASSERT_EQ(UploadFileBeingEdited(copy, true), 0);
    close_edit_record(copy);
    EXPECT_TRUE(has_edit_record(copy));
    EXPECT_TRUE(fs::exists(copy));
    ASSERT_TRUE(RunUntil([&] { return !has_edit_record(copy) && Resting(); })) << Transcript();
    EXPECT_EQ(ReadFile(server->userRoot() / "notes.txt"), "saved by the editor, twice\n");
    EXPECT_FALSE(fs::exists(copy));
}

TEST_F(EditCloseFtpTest, AfterAFailedUploadTheCopyStaysAndTheTranscriptSaysWhere)
{
    const fs::path copy = EditNotes();
    ASSERT_FALSE(copy.empty());
    server->stop();
    WriteFile(copy, "not sent\n");
    ClearTextWindow(GetTranscriptWindow());
    close_edit_record(copy);
    ASSERT_TRUE(RunUntil([&] { return !has_edit_record(copy) && Resting(); })) << Transcript();
    EXPECT_EQ(ReadFile(copy), "not sent\n");
    EXPECT_NE(Transcript().find("the edited copy stays at " + copy.string()), std::string::npos) << Transcript();
}

TEST_F(EditCloseFtpTest, AtQuitASentCopyGoesAndCopiesWithUnsentSavesStayAndAreNamed)
{
    const fs::path sent = EditNotes("sent.txt");
    ASSERT_FALSE(sent.empty());
    SaveAndWaitForUpload([&] { WriteFile(sent, "sent\n"); }, "sent.txt", "sent\n");
    const fs::path unnoticed = EditNotes("unnoticed.txt");
    const fs::path failed = EditNotes("failed.txt");
    ASSERT_FALSE(unnoticed.empty());
    ASSERT_FALSE(failed.empty());
    // A save whose upload fails...
    server->stop();
    WriteFile(failed, "not sent\n");
    ASSERT_EQ(UploadFileBeingEdited(failed, true), 0);
    EXPECT_FALSE(Resting()) << "its upload started";
    ASSERT_TRUE(RunUntil([&] { return Resting(); })) << Transcript();
    // ...and one made just before Quit, not yet seen.
    WriteFile(unnoticed, "saved last\n");
    ClearRecordedCalls();

    const std::vector<KeptEditCopy> kept = end_edit_sessions(true);
    EXPECT_FALSE(fs::exists(sent));
    EXPECT_FALSE(fs::exists(sent.parent_path())) << "its temporary folder goes too";
    EXPECT_EQ(ReadFile(failed), "not sent\n");
    EXPECT_EQ(ReadFile(unnoticed), "saved last\n");
    ASSERT_EQ(kept.size(), 2u);
    for (const fs::path& copy : {sent, failed, unnoticed}) EXPECT_FALSE(has_edit_record(copy));
    const std::vector<RecordedAlert>& alerts = RecordedAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Changes to edited files were not uploaded");
    const std::string places = alerts[0].explanation.value_or("");
    EXPECT_NE(places.find("failed.txt: " + failed.string()), std::string::npos) << places;
    EXPECT_NE(places.find("unnoticed.txt: " + unnoticed.string()), std::string::npos) << places;
    EXPECT_EQ(places.find("sent.txt: "), std::string::npos) << places;
}

}  // namespace
