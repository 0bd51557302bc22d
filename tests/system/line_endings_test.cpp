/*
 * Checks line-end conversion on text held in handles, whole and in chunks, and the helpers that
 * resize and copy such handles. The chunked checks pass one pending flag from call to call, so
 * that a carriage return ending one chunk can pair with a line feed starting the next. The final
 * call must be marked as last, or a return still waiting would be lost. Whole and chunked runs
 * share one table, so a cut has to give the same output as no cut.
 */
#include "system/line_endings.h"

#include "system/fork_io_handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The length comes from the handle, not from a terminator, so this also works after a conversion
// has changed the size.
std::string Contents(Handle handle)
{
    return std::string(*handle, static_cast<size_t>(GetHandleSize(handle)));
}

// Converts the text split into the chunks that the cut positions make,
// carrying the pending flag, and returns the concatenated output.
std::string ConvertInChunks(const std::string& text, int16_t style, const std::vector<size_t>& cuts)
{
    std::string output;
    bool pending = false;
    size_t start = 0;
    // One more chunk than there are cuts: "x\r" cut at 1 gives "x" and "\r". Cuts must ascend and
    // stay within the text, or end - start would not be a valid length.
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const size_t end = i < cuts.size() ? cuts[i] : text.size();
        Handle chunk = nullptr;
        EXPECT_EQ(newTempHandleWithData(text.data() + start, chunk, static_cast<long>(end - start)), 0);
        convertLineEndingsInHandle(chunk, style, pending, i == cuts.size());
        output += Contents(chunk);
        DisposeHandle(chunk);
        start = end;
    }
    EXPECT_FALSE(pending);
    return output;
}

struct LineEndCase {
    std::string text;
    std::string cr;    // style 1
    std::string lf;    // style 2
    std::string crlf;  // style 3
};

// A line feed pairs only with a return directly before it: "\r\r\n\n" is a return, a pair and a
// line feed, so three ends, while "\n\r" is two.
const LineEndCase kCases[] = {
    {"", "", "", ""},
    {"plain", "plain", "plain", "plain"},
    {"a\r\nb\rc", "a\rb\rc", "a\nb\nc", "a\r\nb\r\nc"},
    {"a\nb\n", "a\rb\r", "a\nb\n", "a\r\nb\r\n"},
    {"\r\r\n\n", "\r\r\r", "\n\n\n", "\r\n\r\n\r\n"},
    {"\n\r", "\r\r", "\n\n", "\r\n\r\n"},
    {"x\r", "x\r", "x\n", "x\r\n"},
    {"\r\n\r\n\r", "\r\r\r", "\n\n\n", "\r\n\r\n\r\n"},
};

TEST(LineEndings, EveryLineEndBecomesTheStyles)
{
    for (const LineEndCase& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(ConvertInChunks(c.text, kLineEndingCR, {}), c.cr);
        EXPECT_EQ(ConvertInChunks(c.text, kLineEndingLF, {}), c.lf);
        EXPECT_EQ(ConvertInChunks(c.text, kLineEndingCRLF, {}), c.crlf);
    }
}

TEST(LineEndings, ChunkBoundariesChangeNothing)
{
    for (const LineEndCase& c : kCases) {
        // Cuts at 0 and at the full size make an empty chunk. For "x\r" cut at 2, the last chunk
        // is empty but must still write the end that the first held back.
        for (size_t cut = 0; cut <= c.text.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " cut at " << cut);
            EXPECT_EQ(ConvertInChunks(c.text, kLineEndingCR, {cut}), c.cr);
            EXPECT_EQ(ConvertInChunks(c.text, kLineEndingLF, {cut}), c.lf);
            EXPECT_EQ(ConvertInChunks(c.text, kLineEndingCRLF, {cut}), c.crlf);
        }
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < c.text.size(); ++cut) everyByte.push_back(cut);
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " byte by byte");
        EXPECT_EQ(ConvertInChunks(c.text, kLineEndingCRLF, everyByte), c.crlf);
        EXPECT_EQ(ConvertInChunks(c.text, kLineEndingLF, everyByte), c.lf);
    }
}

TEST(LineEndings, CarriageReturnAtAChunkEndWaitsForTheNextChunk)
{
    Handle first = nullptr;
    ASSERT_EQ(newTempHandleWithData("a\r", first, 2), 0);
    bool pending = false;
    convertLineEndingsInHandle(first, kLineEndingCRLF, pending, false);
    EXPECT_TRUE(pending);
    EXPECT_EQ(Contents(first), "a");

    Handle second = nullptr;
    ASSERT_EQ(newTempHandleWithData("\nb", second, 2), 0);
    // The line feed completes the waiting return, so the pair gives one "\r\n" before the "b", not
    // two.
    convertLineEndingsInHandle(second, kLineEndingCRLF, pending, false);
    EXPECT_FALSE(pending);
    EXPECT_EQ(Contents(second), "\r\nb");
    DisposeHandle(first);
    DisposeHandle(second);
}

TEST(LineEndings, UnknownStyleLeavesTextAndFlagAlone)
{
    Handle text = nullptr;
    ASSERT_EQ(newTempHandleWithData("a\r\nb\r", text, 5), 0);
    // Starts as true so that a call that cleared the flag would show.
    bool pending = true;
    convertLineEndingsInHandle(text, 4, pending, false);
    EXPECT_TRUE(pending);
    EXPECT_EQ(Contents(text), "a\r\nb\r");
    DisposeHandle(text);
}

TEST(TemporaryHandles, GrowingAndCopyingKeepTheContents)
{
    Handle handle = nullptr;
    ASSERT_EQ(newTempHandleWithData("abc", handle, 3), 0);
    ASSERT_EQ(setHandleSizeRelocating(handle, 100000), 0);
    EXPECT_EQ(GetHandleSize(handle), 100000);
    EXPECT_EQ(std::string(*handle, 3), "abc");
    ASSERT_EQ(setHandleSizeRelocating(handle, 2), 0);
    EXPECT_EQ(Contents(handle), "ab");
    EXPECT_EQ(setHandleSizeRelocating(handle, -1), -50);
    EXPECT_EQ(setHandleSizeRelocating(nullptr, 1), -109);

    // copyToTempHandle overwrites its argument with the new handle, so the original is kept in its
    // own variable and both are disposed of.
    Handle copy = handle;
    ASSERT_EQ(copyToTempHandle(copy), 0);
    EXPECT_NE(copy, handle);
    EXPECT_EQ(Contents(copy), "ab");
    DisposeHandle(copy);
    DisposeHandle(handle);

    // Copying a null handle gives a real handle of size 0, which also has to be disposed of.
    Handle empty = nullptr;
    ASSERT_EQ(copyToTempHandle(empty), 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetHandleSize(empty), 0);
    DisposeHandle(empty);
}

}  // namespace
