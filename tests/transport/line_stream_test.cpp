/*
 * Exercises CLineStream over a ScriptedStream whose arrivals each test queues by hand, so line
 * splitting is checked against exact chunk boundaries. A call to next() asks Getline for one line
 * and returns its result and text together; the tests then compare these with the reads, writes
 * and wakes the stream recorded. Queue arrivals before calling next(), because an unfinished line
 * comes back as kLineNotComplete.
 */
#include "scripted_stream.h"

#include "transport/line_stream.h"

#include <gtest/gtest.h>

using transport_test::ScriptedStream;

namespace {

struct Lines {
    // Declared before lines, which is built from this pointer. CLineStream disposes of the stream,
    // so nothing here deletes it.
    ScriptedStream* stream = new ScriptedStream;
    CLineStream lines{stream};

    std::pair<DomainError, std::string> next(size_t size = 4096)
    {
        std::string line(size, '\0');
        const DomainError result = lines.Getline(line.data(), size);
        // An unfinished line gives empty text whatever the buffer holds; a cut line keeps its
        // text, up to the terminating zero.
        line.resize(result == kLineNotComplete ? 0 : std::strlen(line.c_str()));
        return {result, line};
    }
};

}  // namespace

TEST(LineStream, LinesEndInLineFeedOrCarriageReturnLineFeed)
{
    const std::pair<const char*, const char*> cases[] = {
        {"220 Ready\r\n", "220 Ready"},
        {"220 Ready\n", "220 Ready"},
        {"220 a\rb\r\n", "220 a\rb"},  // a lone CR belongs to the line
        {"\r\n", ""},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(bytes);
        Lines l;
        l.stream->arrivals.push_back(bytes);
        EXPECT_EQ(l.next(), std::make_pair(DomainError(), std::string(text)));
        EXPECT_EQ(l.next().first, kLineNotComplete);
    }
}

TEST(LineStream, SplitLinesWaitForTheirEndAndAFinalCarriageReturnIsNoEnd)
{
    Lines l;
    l.stream->arrivals = {"220 Re"};
    EXPECT_EQ(l.next().first, kLineNotComplete);
    l.stream->arrivals = {"ady\r"};
    EXPECT_EQ(l.next().first, kLineNotComplete);
    l.stream->arrivals = {"\n"};
    EXPECT_EQ(l.next(), std::make_pair(DomainError(), std::string("220 Ready")));
}

TEST(LineStream, TwoLinesInOneReadWakeTheOwnerForTheSecond)
{
    Lines l;
    l.stream->arrivals = {"150 Opening\r\n226 Done\r\n"};
    EXPECT_EQ(l.next().second, "150 Opening");
    // The second line is already buffered, so no new arrival would announce it; the owner has to
    // be woken instead.
    EXPECT_EQ(l.stream->wakes, 1);
    const size_t reads = l.stream->readSizes.size();
    EXPECT_EQ(l.next().second, "226 Done");
    EXPECT_EQ(l.stream->readSizes.size(), reads);  // taken without a new read
    EXPECT_EQ(l.stream->wakes, 1);
}

TEST(LineStream, LongLinesAreCutAndTheNextLineFollows)
{
    struct Case {
        std::string line;
        size_t destination;
        // Length of the text expected back: a destination of 100 leaves 99 characters beside the
        // terminating zero.
        size_t cutTo;
    };
    const Case cases[] = {
        {std::string(300, 'a'), 100, 99},
        {std::string(2047, 'b'), 4096, 2047},  // fits with LF alone...
        {std::string(5000, 'c'), 4096, 2048},  // longer than the buffer: cut, the rest dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        Lines l;
        const bool fits = c.line.size() == c.cutTo;
        // Delivered in pieces the way the network does.
        const std::string bytes = c.line + (c.line.size() == 2047 ? "\n" : "\r\n") + "200 next\r\n";
        // The 5000-byte case totals 5012 bytes with its ending and the next line, so it comes as
        // three pieces of 1460 and one of 632.
        for (size_t at = 0; at < bytes.size(); at += 1460) l.stream->arrivals.push_back(bytes.substr(at, 1460));
        std::pair<DomainError, std::string> first;
        // The bound turns a line that never completes into a failure rather than a hang.
        for (int polls = 0; polls < 20; ++polls) {
            first = l.next(c.destination);
            if (first.first != kLineNotComplete) break;
        }
        EXPECT_EQ(first.first, fits ? DomainError() : kLineTooLong);
        EXPECT_EQ(first.second, c.line.substr(0, c.cutTo));
        std::pair<DomainError, std::string> second;
        for (int polls = 0; polls < 20; ++polls) {
            second = l.next();
            if (second.first != kLineNotComplete) break;
        }
        EXPECT_EQ(second, std::make_pair(DomainError(), std::string("200 next")));
    }
}

TEST(LineStream, AFullLineOfCarriageReturnLineFeedDoesNotFitTheBuffer)
{
    // 2047 bytes and CR LF make 2049, one more than the 2048 that fitted with LF alone. The CR is
    // not part of the cut text.
    Lines l;
    l.stream->arrivals = {std::string(2047, 'd') + "\r\n"};
    const auto [result, line] = l.next();
    EXPECT_EQ(result, kLineTooLong);
    EXPECT_EQ(line.size(), 2047u);
    l.stream->arrivals.push_back("200 ok\r\n");
    EXPECT_EQ(l.next().second, "200 ok");
}

TEST(LineStream, PutlineWritesTheLineAndCarriageReturnLineFeedAtOnce)
{
    Lines l;
    EXPECT_FALSE(l.lines.Putline("NOOP"));
    const std::string longLine(400, 'L');
    EXPECT_FALSE(l.lines.Putline(longLine.c_str()));
    // One entry per line: an ending written separately would add entries.
    EXPECT_EQ(l.stream->writes, (std::vector<std::string>{"NOOP\r\n", longLine + "\r\n"}));
}

TEST(LineStream, DestructionDisposesOfTheStream)
{
    int disposed = 0;
    {
        auto* stream = new ScriptedStream;
        stream->disposed = &disposed;
        CLineStream lines(stream);
    }
    EXPECT_EQ(disposed, 1);
}
