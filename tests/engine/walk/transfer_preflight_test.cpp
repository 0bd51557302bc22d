// The queue between the counting and the transfer pass: which folders it
// drops before the transfer pass, what it counts, and where it inserts.
#include "engine/walk/transfer_preflight.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

CodedFFname Entry(const char* name, int16_t code, int64_t size = 0)
{
    CodedFFname entry;
    entry.SetName(name);
    entry.code = code;
    entry.size = size;
    return entry;
}

// Steps written as text: "A" folder start, "A1"/"A2" with mark 1 or 2,
// "/" folder end, "f" file to transfer, "u" up-to-date file, "xf"/"xd"
// deletions of a file or folder.
TransferSpecPtr Step(const std::string& text)
{
    if (text == "/") return MakeFolderEndTransferSpec();
    if (text == "f") return MakeFileTransferSpec(Entry("f", DOC_FF_CODE, 10));
    if (text == "u") {
        TransferSpecPtr step = MakeFileTransferSpec(Entry("u", DOC_FF_CODE, 7));
        step->SetUpToDate(true, 0, false);
        return step;
    }
    if (text == "xf") return MakeDeleteTransferSpec("x", false, 0);
    if (text == "xd") return MakeDeleteTransferSpec("x", true, 0);
    TransferSpecPtr step = MakeFolderTransferSpec(Entry(text.substr(0, 1).c_str(), FOLDER_FF_CODE), "/path");
    if (text.size() > 1 && text[1] == '1') step->SetFolderMark1();
    if (text.size() > 1 && text[1] == '2') step->SetFolderMark2();
    return step;
}

std::string Describe(const TransferPreflight& queue)
{
    std::string text;
    for (const TransferSpecPtr& step : queue.Items()) {
        if (!text.empty()) text += ' ';
        if (step->IsFolderEnd()) {
            text += '/';
        } else if (step->IsDeletion()) {
            text += step->IsFolderDeletion() ? "xd" : "xf";
        } else if (step->IsUpToDateFile()) {
            text += 'u';
        } else if (step->IsFile()) {
            text += 'f';
        } else {
            text += step->GetName();
            if (step->IsFolderStartWithMark1()) text += '1';
            if (step->IsFolderStartWithMark2Only()) text += '2';
        }
    }
    return text;
}

TransferPreflight Queue(const std::vector<std::string>& steps)
{
    TransferPreflight queue;
    queue.Reset();
    for (const std::string& step : steps) queue.Append(Step(step));
    return queue;
}

TEST(TransferPreflight, FoldersWithNothingToDoAreDroppedInsideOut)
{
    const struct {
        std::vector<std::string> steps;
        std::string kept;
    } cases[] = {
        {{"A", "u", "/"}, ""},
        {{"A1", "u", "/"}, "A1 u /"},
        {{"A2", "u", "/"}, "A2 u /"},
        {{"A", "B", "u", "/", "u", "/"}, ""},
        {{"A", "f", "/"}, "A f /"},
        {{"A", "/"}, ""},
        {{"/"}, "/"},
        {{"A", "xf", "/"}, "A xf /"},
        {{"A", "B", "u", "/", "f", "/"}, "A f /"},
        {{"u", "A", "u", "/", "f"}, "u f"},
    };
    for (const auto& test : cases) {
        std::string steps;
        for (const auto& step : test.steps) steps += step + ' ';
        SCOPED_TRACE(steps);
        TransferPreflight queue = Queue(test.steps);
        queue.RemoveUpToDateFolders();
        EXPECT_EQ(Describe(queue), test.kept);
    }
}

TEST(TransferPreflight, RecountCountsOnlyWhatIsToBeDone)
{
    TransferPreflight queue = Queue({"A", "f", "u", "xd", "xf", "xf", "B1", "f", "/", "/"});
    EXPECT_EQ(queue.FileCount(), 0u);  // counts mean something only after Recount
    queue.Recount();
    EXPECT_EQ(queue.FileCount(), 2u);
    EXPECT_EQ(queue.ByteCount(), 20u);
    EXPECT_EQ(queue.FolderCount(), 2u);
    EXPECT_EQ(queue.FileDeletionCount(), 2u);
    EXPECT_EQ(queue.FolderDeletionCount(), 1u);
    EXPECT_EQ(queue.Size(), 10);
}

TEST(TransferPreflight, InsertBeforeLastLandsInsideTheFolder)
{
    TransferPreflight queue = Queue({"/"});
    queue.InsertBeforeLast(Step("xf"));
    EXPECT_EQ(Describe(queue), "xf /");
    queue.InsertBeforeLast(Step("xd"));
    EXPECT_EQ(Describe(queue), "xf xd /");

    TransferPreflight empty;
    EXPECT_THROW(empty.InsertBeforeLast(Step("xf")), std::logic_error);
    EXPECT_FALSE(empty.PopFront());
    EXPECT_FALSE(empty.Last());
}

TEST(TransferPreflight, StepsComeOutInOrderAndStayAlive)
{
    TransferPreflight queue = Queue({"A", "f", "/"});
    TransferSpecPtr first = queue.PopFront();
    queue.Clear();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsFolderStart());
    EXPECT_EQ(queue.Size(), 0);
    EXPECT_FALSE(queue.PopFront());
}

}  // namespace
