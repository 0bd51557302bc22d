#include "transport/read_stream.h"
#include "transport/write_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = SharedBuffer<unsigned char>;

// A read stream whose arrivals the test makes.
class TestReadStream : public ReadStream<unsigned char> {
public:
    int defers = 0;
    void Arrive(const std::string& bytes)
    {
        mBuffer.append(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        DataAvailable();
    }
    void End() { EndEncountered(); }

protected:
    void DeferContinuation() override { ++defers; }
};

std::string Text(Bytes::const_iterator from, Bytes::const_iterator to) { return std::string(from, to); }

// A write stream that takes at most `room` bytes per write call.
class TestWriteStream : public WriteStream<unsigned char> {
public:
    size_t room = 3;
    std::string written;
    bool closed = false;
    void Open() { WriteStream::Open([] {}); StreamOpened(); }
    void Writable() { StreamWritable(); }

protected:
    void WriteImpl(Buffer b, BufferIterator from, WriteImplContinuation c) override
    {
        if (from == b.end()) {
            closed = true;
            c(b.end());
            return;
        }
        const size_t n = std::min<size_t>(room, static_cast<size_t>(b.end() - from));
        written.append(from, from + n);
        c(from + n);
    }
    void OpenImpl() override {}
    void DeferContinuation() override {}
};

}  // namespace

TEST(ReadStream, UnconsumedBytesStayForTheNextContinuationWhichSeesOnlyWhatIsNew)
{
    TestReadStream stream;
    std::vector<std::string> seen;
    // The first continuation takes two bytes of "abcd" and leaves the rest.
    stream.Read([&](Bytes buffer, Bytes::const_iterator from) {
        seen.push_back(Text(buffer.begin(), buffer.end()) + "|" + Text(from, buffer.end()));
        return buffer.begin() + 2;
    });
    EXPECT_EQ(stream.defers, 1);
    stream.Arrive("abcd");
    // Nothing new is buffered, so the next one waits; then "ef" arrives.
    stream.Read([&](Bytes buffer, Bytes::const_iterator from) {
        seen.push_back(Text(buffer.begin(), buffer.end()) + "|" + Text(from, buffer.end()));
        return buffer.end();
    });
    stream.Arrive("ef");
    EXPECT_EQ(seen, (std::vector<std::string>{"abcd|abcd", "cdef|ef"}));
}

TEST(ReadStream, BufferedBytesRunTheContinuationAtOnceAndTheEndGivesTheBufferEnd)
{
    TestReadStream stream;
    stream.Read([](Bytes buffer, Bytes::const_iterator) { return buffer.begin(); });  // keeps everything
    stream.Arrive("xy");
    stream.Arrive("z");  // nobody waits: it is kept
    std::string shown;
    stream.Read([&](Bytes buffer, Bytes::const_iterator from) {
        shown = Text(buffer.begin(), buffer.end()) + "|" + Text(from, buffer.end());
        return buffer.begin();
    });
    EXPECT_EQ(shown, "xyz|z");  // ran inside Read
    bool atEnd = false;
    stream.Read([&](Bytes buffer, Bytes::const_iterator from) {
        atEnd = from == buffer.end() && buffer.size() == 3;
        return buffer.end();
    });
    EXPECT_FALSE(atEnd);  // nothing unseen: it waits for the end
    stream.End();
    EXPECT_TRUE(atEnd);
}

TEST(WriteStream, WriteRepeatsStepsUntilAllIsWrittenAndAnEmptyBufferCloses)
{
    TestWriteStream stream;
    stream.Open();
    stream.Writable();
    const std::string text = "RETR file\r\n";
    Bytes buffer;
    buffer.append(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    bool done = false;
    stream.Write(buffer, [&] { done = true; });
    // Each step waits for the stream to become writable again.
    for (int i = 0; i < 10 && !done; ++i) stream.Writable();
    EXPECT_TRUE(done);
    EXPECT_EQ(stream.written, text);

    bool closedReported = false;
    Bytes end;
    stream.WriteSome(end, end.begin(), [&](Bytes b, Bytes::const_iterator reached) { closedReported = reached == b.end(); });
    EXPECT_FALSE(stream.closed);  // not writable yet
    stream.Writable();
    EXPECT_TRUE(stream.closed);
    EXPECT_TRUE(closedReported);
}

TEST(ReadStream, BytesKeptWhenTheStreamEndsAreShownBeforeTheEnd)
{
    TestReadStream stream;
    std::string taken;
    const auto takeAll = [&](Bytes buffer, Bytes::const_iterator from) {
        taken += from == buffer.end() ? std::string("<end>") : Text(from, buffer.end());
        return buffer.end();
    };
    stream.Read(takeAll);
    stream.Arrive("ab");
    stream.Arrive("cd");  // nobody waits: kept
    stream.End();         // nobody waits for the end either
    stream.Read(takeAll);
    EXPECT_EQ(taken, "abcd");
    stream.Read(takeAll);  // the end, at once: no more events will come
    EXPECT_EQ(taken, "abcd<end>");
}

TEST(ReadStream, ABufferAContinuationKeepsIsNeverWrittenAgainAndWhatItLeftMovesOn)
{
    TestReadStream stream;
    std::vector<Bytes> kept;
    std::vector<std::string> keptText;  // what each kept buffer held when it was kept
    std::string seen;
    // Each continuation keeps its buffer and leaves the last byte it is shown.
    std::function<Bytes::const_iterator(Bytes, Bytes::const_iterator)> keepAllButOne =
        [&](Bytes buffer, Bytes::const_iterator from) {
            kept.push_back(buffer);
            keptText.push_back(Text(buffer.begin(), buffer.end()));
            seen += Text(from, buffer.end()) + "|";
            stream.Read(keepAllButOne);
            return buffer.end() - 1;
        };
    stream.Read(keepAllButOne);
    for (const char* arrival : {"abc", "de", "f", "ghijkl"}) stream.Arrive(arrival);
    EXPECT_EQ(seen, "abc|de|f|ghijkl|");
    // Each buffer after the first starts with the byte the one before left.
    EXPECT_EQ(keptText, (std::vector<std::string>{"abc", "cde", "ef", "fghijkl"}));
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(Text(kept[i].begin(), kept[i].end()), keptText[i]) << i;
}
