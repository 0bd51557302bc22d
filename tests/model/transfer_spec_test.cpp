/*
 * Covers the lookup of transfer modes and the steps of a transfer: files, folder starts and ends,
 * and deletions. Steps come from the Make functions, and ExpectKinds compares all six predicates
 * at once, so a step that also answers to a wrong kind is caught. Further tests change a step
 * through its marks or its up-to-date state, and turn steps into the CodedFFname entry that
 * describes their current item.
 */
#include "types/transfer_mode.h"
#include "model/transfer_spec.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

CodedFFname Entry(const std::string& name, int16_t code, int64_t size = 10, int64_t date = 99)
{
    CodedFFname entry;
    std::strncpy(entry.name, name.c_str(), sizeof entry.name - 1);
    entry.code = code;
    entry.size = size;
    entry.ldate = date;
    return entry;
}

// The rows below fill these by position, so reordering the members would silently change what they
// expect. A deletion sets two of them: the general one and the one for a file or a folder.
struct Kinds {
    bool file, deletion, fileDeletion, folderDeletion, folderStart, folderEnd;
};

void ExpectKinds(const TransferSpec& spec, Kinds kinds)
{
    EXPECT_EQ(spec.IsFile(), kinds.file);
    EXPECT_EQ(spec.IsDeletion(), kinds.deletion);
    EXPECT_EQ(spec.IsFileDeletion(), kinds.fileDeletion);
    EXPECT_EQ(spec.IsFolderDeletion(), kinds.folderDeletion);
    EXPECT_EQ(spec.IsFolderStart(), kinds.folderStart);
    EXPECT_EQ(spec.IsFolderEnd(), kinds.folderEnd);
}

}  // namespace

TEST(TransferMode, LookupsByIdentifierAndCode)
{
    EXPECT_EQ(TransferMode::WithCode(0).GetIdentifier(), "AutomaticFromLudra4");
    // Code 0 is a mode of its own and not equal to the automatic one, whose code is 1, although
    // both give the same four-character code.
    EXPECT_NE(TransferMode::WithCode(0), TransferModeAutomatic);
    EXPECT_EQ(TransferMode::WithCode(0).GetFourCharCode(), TransferModeAutomatic.GetFourCharCode());
    // Lookups return the shared mode object itself, hence the comparison of addresses.
    EXPECT_EQ(&TransferMode::WithCode(2), &TransferModeText);
    EXPECT_EQ(&TransferMode::WithIdentifier("Binary"), &TransferModeBinary);
    EXPECT_EQ(TransferModeAutomatic.GetCode(), 1u);
    EXPECT_EQ(GetTransferModes().size(), 4u);

    // Identifiers are matched with case, and an unknown identifier or code throws instead of
    // falling back to a default mode.
    EXPECT_THROW(TransferMode::WithIdentifier("automatic"), std::logic_error);
    EXPECT_THROW(TransferMode::WithCode(4), std::logic_error);
}

TEST(TransferSpec, KindsOfSteps)
{
    struct Case {
        const char* what;
        TransferSpecPtr spec;
        Kinds kinds;
    };
    const Case cases[] = {
        {"file", MakeFileTransferSpec(Entry("a", DOC_FF_CODE)), {true, false, false, false, false, false}},
        {"folder start", MakeFolderTransferSpec(Entry("d", FOLDER_FF_CODE), "ignored"),
         {false, false, false, false, true, false}},
        {"folder end", MakeFolderEndTransferSpec(), {false, false, false, false, false, true}},
        {"remote folder deletion", MakeDeleteTransferSpec("d", true, 5), {false, true, false, true, false, false}},
        {"remote file deletion", MakeDeleteTransferSpec("f", false, 5), {false, true, true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectKinds(*c.spec, c.kinds);
    }

    const auto local = Utilities::FileRef(test_support::TestHome().string(), false);
    // The flag false makes this a file deletion. Its entry has an empty name, unlike the remote
    // deletions, which are made from a name.
    const auto localDeletion = MakeLocalDeleteTransferSpec(local, false, 7);
    ExpectKinds(*localDeletion, {false, true, true, false, false, false});
    const CodedFFname current = localDeletion->ToCodedFFname();
    EXPECT_EQ(current.code, DOC_FF_CODE);
    EXPECT_STREQ(current.name, "");
    EXPECT_EQ(MakeDeleteTransferSpec("d", true, 5)->ToCodedFFname().code, FOLDER_FF_CODE);
    EXPECT_EQ(MakeDeleteTransferSpec("d", true, 5)->GetSize(), 0);

    const auto upload = MakeUploadFolderTransferSpec("up", true, local, local, 3);
    EXPECT_TRUE(upload->IsFolderStart());
    // Stops the test if the second reference is absent, since the next line dereferences it.
    ASSERT_TRUE(upload->GetSecondReference());
    EXPECT_TRUE(Utilities::SameFSRef(*upload->GetSecondReference(), local));
}

TEST(TransferSpec, MarksAndUpToDateFiles)
{
    const auto folder = MakeFolderTransferSpec(Entry("d", FOLDER_FF_CODE), "");
    folder->SetFolderMark1();
    EXPECT_TRUE(folder->IsFolderStartWithMark1());
    // The second mark takes over from the first: after both calls the step no longer counts as
    // having mark 1, and the check for mark 2 only succeeds.
    folder->SetFolderMark2();
    EXPECT_FALSE(folder->IsFolderStartWithMark1());
    EXPECT_TRUE(folder->IsFolderStartWithMark2Only());

    const auto file = MakeFileTransferSpec(Entry("f", DOC_FF_CODE));
    EXPECT_TRUE(file->IsFileToTransfer());
    // Being up to date takes the file out of those still to transfer; the two predicates must not
    // both hold.
    file->SetUpToDate(true, 12, false);
    EXPECT_TRUE(file->IsUpToDateFile());
    EXPECT_FALSE(file->IsFileToTransfer());
}

TEST(TransferSpec, CurrentItemOfAStep)
{
    const auto file = MakeFileTransferSpec(Entry("report.txt", DOC_FF_CODE, 1234, 5678));
    const CodedFFname entry = file->ToCodedFFname();
    EXPECT_STREQ(entry.name, "report.txt");
    EXPECT_EQ(entry.size, 1234);
    EXPECT_EQ(entry.ldate, 5678);
    EXPECT_EQ(entry.code, DOC_FF_CODE);
    EXPECT_EQ(entry.ownerindex, 0u);

    const auto longName = MakeDeleteTransferSpec(std::string(600, 'n'), false, 0);
    // Names longer than the entry can hold are cut, not refused: 600 characters become 511 and a
    // terminator.
    EXPECT_EQ(std::strlen(longName->ToCodedFFname().name), 511u);

    // A step of the wrong kind of entry is logged and made anyway.
    const auto odd = MakeFileTransferSpec(Entry("dir", FOLDER_FF_CODE));
    // The function that made the step decides its kind, not the folder code in the entry.
    EXPECT_TRUE(odd->IsFile());
    EXPECT_EQ(odd->GetName(), "dir");
}
