#include "stream_test_support.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace transport_test;

namespace {

constexpr long kBufferSize = 131072;

// An outgoing stream connected to a raw socket that the test holds.
struct Connection {
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    RawSocket listener = RawSocket::Listen();
    RawSocket peer;

    ::testing::AssertionResult open(bool writeOnly = false)
    {
        const DomainError started =
            stream->Connect("127.0.0.1", listener.port(), 0, true, kBufferSize, false, false, "", false, writeOnly);
        if (started) return ::testing::AssertionFailure() << "Connect: " << started.GetCode();
        if (!RunUntil([&] {
                if (!peer.valid()) peer = listener.Accept();
                return peer.valid() && (stream->Connected() || stream->Disconnected());
            })) {
            return ::testing::AssertionFailure() << "no connection";
        }
        if (!stream->Connected()) return ::testing::AssertionFailure() << "failed: " << stream->Result().GetCode();
        return ::testing::AssertionSuccess();
    }
};

std::string Pattern(size_t size, size_t offset = 0)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(((offset + i) * 7) % 251);
    return bytes;
}

}  // namespace

TEST(SocketStream, ListenerOnPortZeroReportsItsPortBeforeAcceptingOne)
{
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    ASSERT_FALSE(stream->Connect("", 0, 0, false, kBufferSize, false, false, "", false, false));
    const uint16_t port = stream->LocalPort();
    ASSERT_NE(port, 0);
    EXPECT_FALSE(stream->Connected());
    EXPECT_GT(owner.cancels, 0);  // the owner waits to be woken

    RawSocket client = RawSocket::ConnectTo(port);
    ASSERT_TRUE(client.valid());
    ASSERT_TRUE(RunUntil([&] { return stream->Connected() || stream->Disconnected(); }));
    ASSERT_TRUE(stream->Connected());
    EXPECT_GT(owner.wakes, 0);
    EXPECT_EQ(stream->RemotePort(), client.port());
    EXPECT_EQ(stream->RemoteAddr(), INADDR_LOOPBACK);

    // Only one connection is accepted: the listening socket is gone.
    RawSocket second = RawSocket::ConnectTo(port);
    EXPECT_FALSE(second.valid());
    EXPECT_EQ(second.error(), ECONNREFUSED);
}

TEST(SocketStream, ListenerMeantForOnePeerClosesStraysAndListensOn)
{
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    stream->AcceptOnlyFrom(INADDR_LOOPBACK);
    ASSERT_FALSE(stream->Connect("", 0, 0, false, kBufferSize, false, false, "", false, false));
    const uint16_t port = stream->LocalPort();

    // A connection from another loopback address is not the peer's.
    RawSocket stray(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in from = RawSocket::Loopback(0);
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
    ASSERT_EQ(bind(stray.fd(), reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to = RawSocket::Loopback(port);
    ASSERT_EQ(connect(stray.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    stray.MakeNonBlocking();
    ASSERT_TRUE(RunUntil([&] { return !stray.Pump(); })) << "the stray connection stayed open";
    EXPECT_FALSE(stream->Connected());
    EXPECT_FALSE(stream->Disconnected());

    RawSocket peer = RawSocket::ConnectTo(port);
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(RunUntil([&] { return stream->Connected() || stream->Disconnected(); }));
    EXPECT_TRUE(stream->Connected());
    EXPECT_EQ(stream->RemotePort(), peer.port());
}

TEST(SocketStream, QueuedWritesArriveWholeAndInOrder)
{
    Connection connection;
    ASSERT_TRUE(connection.open());
    CStreamCF& stream = *connection.stream;
    // Larger than the kernel takes at once, so the first write stays in flight.
    const std::string first = Pattern(32 << 20);
    const std::string second = Pattern(3 << 20, first.size());
    ASSERT_TRUE(stream.CanWrite());
    ASSERT_FALSE(stream.Write(first.data(), static_cast<int64_t>(first.size())));
    ASSERT_FALSE(stream.Write(second.data(), static_cast<int64_t>(second.size())));
    EXPECT_FALSE(stream.CanWrite());  // one buffer waits behind the step in flight
    EXPECT_GT(stream.WriteBufferSize(), static_cast<int32_t>(second.size()));
    EXPECT_LE(stream.WriteBufferSize(), static_cast<int32_t>(first.size() + second.size()));
    ASSERT_FALSE(stream.Write("", 0));  // nothing to add: no error

    ASSERT_TRUE(RunUntil([&] {
        connection.peer.Pump();
        return connection.peer.received.size() >= first.size() + second.size();
    }));
    EXPECT_TRUE(connection.peer.received == first + second);
    EXPECT_EQ(stream.WriteBufferSize(), 0);
    EXPECT_TRUE(stream.CanWrite());
}

// Bytes placed in the room the stream lends are sent from there, among
// bytes the stream copies, while the kernel takes each step only in part:
// every byte arrives once and in order, and a closing stream lends none.
TEST(SocketStream, BytesPlacedInTheLentRoomArriveWholeAndInOrderAmongCopiedOnes)
{
    Connection connection;
    ASSERT_TRUE(connection.open());
    CStreamCF& stream = *connection.stream;
    const std::string data = Pattern(40 << 20);
    const size_t sizes[] = {131072, 65539, 1, 200000, 131072, 7};
    size_t sent = 0;
    int piece = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int pass = 1; connection.peer.received.size() < data.size(); ++pass) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        platform::RunLoop::Main().runOnce(std::chrono::milliseconds(1));
        // The peer reads only now and then, so that the socket fills.
        if (pass % 8 == 0) connection.peer.Pump();
        if (sent == data.size() || !stream.CanWrite()) continue;
        const size_t count = std::min(sizes[piece % 6], data.size() - sent);
        const bool lent = piece % 3 != 2;
        char* room = lent ? static_cast<char*>(stream.WriteSpace(static_cast<int64_t>(count))) : nullptr;
        EXPECT_EQ(room != nullptr, lent);
        if (room != nullptr) std::copy_n(data.data() + sent, count, room);
        EXPECT_FALSE(stream.Write(room != nullptr ? room : data.data() + sent, static_cast<int64_t>(count)));
        sent += count;
        ++piece;
    }
    EXPECT_TRUE(connection.peer.received == data);
    EXPECT_GT(piece, 300);
    ASSERT_FALSE(stream.Disconnect());
    EXPECT_EQ(stream.WriteSpace(100), nullptr);
}

TEST(SocketStream, GracefulCloseHalfClosesAndKeepsReadingToTheEnd)
{
    Connection connection;
    ASSERT_TRUE(connection.open());
    CStreamCF& stream = *connection.stream;
    const std::string last = "QUIT\r\n";
    ASSERT_FALSE(stream.Write(last.data(), static_cast<int64_t>(last.size())));
    ASSERT_FALSE(stream.Disconnect());
    EXPECT_FALSE(stream.Disconnect());  // not repeated
    EXPECT_EQ(stream.Write("x", 1), kStreamParameterError);

    // The peer sees every byte, then the end of the stream...
    ASSERT_TRUE(RunUntil([&] { return !connection.peer.Pump(); }));
    EXPECT_EQ(connection.peer.received, last);
    EXPECT_TRUE(stream.Disconnected());
    // ...and can still answer before it closes.
    const std::string reply = "221 Goodbye.\r\n";
    ASSERT_EQ(connection.peer.SendSome(reply.data(), reply.size()), reply.size());
    shutdown(connection.peer.fd(), SHUT_WR);
    std::string received;
    ASSERT_TRUE(RunUntil([&] {
        EXPECT_FALSE(ReadAvailable(stream, received));
        return received.size() >= reply.size();
    }));
    EXPECT_EQ(received, reply);

    // Read after the end: nothing, no error, the owner is not kept waiting.
    platform::RunLoop::Main().runOnce(std::chrono::milliseconds(50));
    char byte = 0;
    int64_t count = 1;
    EXPECT_FALSE(stream.Read(&byte, &count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(stream.Disconnected());
    EXPECT_FALSE(stream.Result());
}

TEST(SocketStream, DisconnectBeforeOpenClosesOnceOpenAfterQueuedBytes)
{
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    RawSocket listener = RawSocket::Listen();
    ASSERT_FALSE(stream->Connect("127.0.0.1", listener.port(), 0, true, 4096, false, false, "", false, false));
    ASSERT_FALSE(stream->Write("NOOP\r\n", 6));
    ASSERT_FALSE(stream->Disconnect());
    RawSocket peer;
    ASSERT_TRUE(RunUntil([&] {
        if (!peer.valid()) peer = listener.Accept();
        return peer.valid() && !peer.Pump();
    }));
    EXPECT_EQ(peer.received, "NOOP\r\n");
}

TEST(SocketStream, SlowReaderKeepsMemoryBoundedAndLosesNothing)
{
    Connection connection;
    ASSERT_TRUE(connection.open());
    CStreamCF& stream = *connection.stream;
    const std::string data = Pattern(96 << 20);
    size_t sent = 0;
    // The peer sends while the owner reads nothing, until it can send no more.
    int idlePasses = 0;
    while (idlePasses < 100 && sent < data.size()) {
        const size_t now = connection.peer.SendSome(data.data() + sent, data.size() - sent);
        sent += now;
        idlePasses = now == 0 ? idlePasses + 1 : 0;
        platform::RunLoop::Main().runOnce(std::chrono::milliseconds(5));
    }
    // What was sent sits in the kernel's buffers and at most the stream's
    // high-water mark and one chunk more.
    EXPECT_LT(sent, data.size());

    std::string received;
    ASSERT_TRUE(RunUntil([&] {
        sent += connection.peer.SendSome(data.data() + sent, data.size() - sent);
        if (sent == data.size()) shutdown(connection.peer.fd(), SHUT_WR);
        EXPECT_FALSE(ReadAvailable(stream, received));
        return received.size() == data.size();
    }, std::chrono::seconds(60)));
    EXPECT_TRUE(received == data);
}

TEST(SocketStream, InterruptSendsTelnetInterruptThenUrgentDataMark)
{
    Connection connection;
    ASSERT_TRUE(connection.open());
    ASSERT_FALSE(connection.stream->Interrupt());
    pollfd urgent{connection.peer.fd(), POLLPRI, 0};
    ASSERT_EQ(poll(&urgent, 1, 5000), 1);
    char mark = 0;
    ASSERT_EQ(recv(connection.peer.fd(), &mark, 1, MSG_OOB), 1);
    EXPECT_EQ(static_cast<unsigned char>(mark), 0xF2);
    ASSERT_TRUE(RunUntil([&] {
        connection.peer.Pump();
        return connection.peer.received.size() >= 3;
    }));
    EXPECT_EQ(connection.peer.received, "\xFF\xF4\xFF");  // the urgent byte itself left the stream
}

TEST(SocketStream, PeerResetAfterCloseIsAnErrorUnlessTheStreamOnlyWrites)
{
    for (const bool writeOnly : {false, true}) {
        SCOPED_TRACE(writeOnly ? "write-only" : "read-write");
        Connection connection;
        ASSERT_TRUE(connection.open(writeOnly));
        ASSERT_FALSE(connection.stream->Write("data", 4));
        ASSERT_FALSE(connection.stream->Disconnect());
        ASSERT_TRUE(RunUntil([&] { return !connection.peer.Pump(); }));
        const linger reset{1, 0};
        setsockopt(connection.peer.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        const int wakesBefore = connection.owner.wakes;
        connection.peer = RawSocket();  // closes with a reset
        ASSERT_TRUE(RunUntil([&] { return connection.owner.wakes > wakesBefore; }));
        EXPECT_EQ(connection.stream->Result(), writeOnly ? DomainError() : DomainError::FromErrno(ECONNRESET));
    }
}

TEST(SocketStream, RefusedConnectionEndsWithTheSystemError)
{
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    uint16_t port = 0;
    {
        RawSocket closed = RawSocket::Listen();
        port = closed.port();
    }
    ASSERT_FALSE(stream->Connect("127.0.0.1", port, 0, true, kBufferSize, false, false, "", false, false));
    ASSERT_TRUE(RunUntil([&] { return stream->Disconnected(); }));
    EXPECT_FALSE(stream->Connected());
    EXPECT_EQ(stream->Result(), DomainError::FromErrno(ECONNREFUSED));
    // Release returns the stream to idle, ready for another connection.
    EXPECT_FALSE(stream->Release());
    EXPECT_FALSE(stream->Result());
    EXPECT_TRUE(stream->Disconnected());
    EXPECT_EQ(stream->Disconnect(), kStreamParameterError);
}

TEST(SocketStream, ArrivalsOfEverySizeReachTheReaderWholeAndInOrderUpToTheEnd)
{
    // The peer sends pieces of mixed sizes and closes while the owner reads
    // nothing, until neither side can go on: the stream has paused at its
    // high-water mark, with the end seen behind held bytes when all of it
    // fitted. Then the owner reads a fixed amount per call.
    const size_t pieces[] = {1, 1500, 70000, 300000, 9};
    struct Case {
        size_t bytes;
        size_t readSize;
    };
    const Case cases[] = {{300000, 1}, {400000, 1000}, {520000, 65536}, {3 << 20, 200000}, {3 << 20, 1 << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes read " << c.readSize << " at a time");
        Connection connection;
        ASSERT_TRUE(connection.open());
        CStreamCF& stream = *connection.stream;
        const std::string data = Pattern(c.bytes);
        size_t sent = 0;
        size_t piece = 0;
        bool closed = false;
        auto send = [&] {
            const size_t before = sent;
            if (sent < data.size()) {
                sent += connection.peer.SendSome(data.data() + sent, std::min(pieces[piece++ % 5], data.size() - sent));
            }
            if (sent == data.size() && !closed) closed = shutdown(connection.peer.fd(), SHUT_WR) == 0;
            return sent > before;
        };
        for (;;) {
            const bool more = send();
            if (platform::RunLoop::Main().runOnce(std::chrono::milliseconds(0)) == 0 && !more) break;
        }
        std::vector<char> room(c.readSize);
        std::string received;
        // Done once a read after the end has been seen finds nothing. A read
        // may bring the end itself (it wakes the owner, who reads again).
        auto readToTheEnd = [&] {
            for (;;) {
                const bool ended = stream.Disconnected();
                int64_t count = 0;
                do {
                    count = static_cast<int64_t>(c.readSize);
                    if (const DomainError error = stream.Read(room.data(), &count)) {
                        ADD_FAILURE() << "Read: " << error.GetCode();
                        return true;
                    }
                    received.append(room.data(), static_cast<size_t>(count));
                } while (count > 0);
                if (ended) return true;
                if (!stream.Disconnected()) return false;
            }
        };
        ASSERT_TRUE(RunUntil([&] {
            send();
            return readToTheEnd();
        }, std::chrono::seconds(60)));
        EXPECT_EQ(received.size(), data.size());
        EXPECT_TRUE(received == data);
        EXPECT_FALSE(stream.Result());
    }
}

TEST(SocketStream, BuffersAReaderKeepsStayAsTheyWereWhileTheAdapterReadsOn)
{
    RawSocket listener = RawSocket::Listen();
    RawSocket peer = RawSocket::ConnectTo(listener.port());
    RawSocket near;
    ASSERT_TRUE(RunUntil([&] { return (near = listener.Accept()).valid(); }));
    auto channel = transport::SocketChannel::Make(near.fd());
    transport::CFReadStream reader(channel);
    using Bytes = transport::CFReadStream::Buffer;

    // The reader keeps every buffer it is shown with what it held, and lets
    // go of every other one at once.
    struct Kept {
        Bytes buffer;
        std::string held;
    };
    std::vector<Kept> kept;
    std::string received;
    int shown = 0;
    std::function<Bytes::const_iterator(Bytes, Bytes::const_iterator)> keepSome =
        [&](Bytes buffer, Bytes::const_iterator from) {
            received.append(from, buffer.end());
            if (shown++ % 2 == 0) kept.push_back({buffer, std::string(buffer.begin(), buffer.end())});
            reader.Read(keepSome);
            return buffer.end();
        };
    reader.Read(keepSome);
    const std::string data = Pattern(8 << 20);
    size_t sent = 0;
    ASSERT_TRUE(RunUntil([&] {
        sent += peer.SendSome(data.data() + sent, std::min<size_t>(200000, data.size() - sent));
        // Some let go again, so that their storage may be filled again.
        if (kept.size() > 6) kept.erase(kept.begin(), kept.begin() + 3);
        for (const Kept& k : kept) EXPECT_TRUE(std::string(k.buffer.begin(), k.buffer.end()) == k.held);
        return received.size() == data.size();
    }));
    EXPECT_TRUE(received == data);
    EXPECT_GT(shown, 8);
    channel->Close();
}

// The owner writes a chunk whenever the stream can take one, as an upload
// does; between chunks the socket's writable interest stays registered.
// Once the writes stop, the loop soon sleeps again; a write that later fills the socket still goes on once the
// peer reads again, to the last byte.
TEST(SocketStream, WritesAfterAnIdleSpellGoOnWhenTheSocketDrainsAndTheIdleLoopSleeps)
{
    Connection connection;
    ASSERT_TRUE(connection.open(true));
    CStreamCF& stream = *connection.stream;
    const std::string chunks = Pattern(8 << 20);
    constexpr size_t kChunk = 131072;
    size_t sent = 0;
    ASSERT_TRUE(RunUntil([&] {
        if (sent < chunks.size() && stream.CanWrite()) {
            EXPECT_FALSE(stream.Write(chunks.data() + sent, static_cast<int64_t>(kChunk)));
            sent += kChunk;
        }
        connection.peer.Pump();
        return connection.peer.received.size() == chunks.size() && stream.WriteBufferSize() == 0;
    }));
    EXPECT_TRUE(connection.peer.received == chunks);

    // The can-accept event owed for the last write, then at most one wake
    // for the interest kept after it; from then on the loop sleeps.
    int lastBusyPass = -1;
    for (int pass = 0; pass < 10; ++pass) {
        if (platform::RunLoop::Main().runOnce(std::chrono::milliseconds(5)) > 0) lastBusyPass = pass;
    }
    EXPECT_LE(lastBusyPass, 1);

    // Far more than the kernel holds while the peer reads nothing.
    const std::string more = Pattern(32 << 20, chunks.size());
    ASSERT_TRUE(stream.CanWrite());
    ASSERT_FALSE(stream.Write(more.data(), static_cast<int64_t>(more.size())));
    for (int pass = 0; pass < 5; ++pass) platform::RunLoop::Main().runOnce(std::chrono::milliseconds(5));
    EXPECT_GT(stream.WriteBufferSize(), 0);
    ASSERT_TRUE(RunUntil([&] {
        connection.peer.Pump();
        return connection.peer.received.size() == chunks.size() + more.size();
    }));
    EXPECT_TRUE(connection.peer.received == chunks + more);
    EXPECT_EQ(stream.WriteBufferSize(), 0);
}

// A peer that goes away while a large write is still in flight: the stream
// reports the failure (and wakes its owner), whether or not the writable
// interest was kept from an earlier write.
TEST(SocketStream, PeerResetInTheMiddleOfAWriteIsReported)
{
    for (const bool writtenBefore : {false, true}) {
        SCOPED_TRACE(writtenBefore ? "after an earlier write" : "first write");
        Connection connection;
        ASSERT_TRUE(connection.open(true));
        CStreamCF& stream = *connection.stream;
        if (writtenBefore) {
            ASSERT_FALSE(stream.Write("data", 4));
            ASSERT_TRUE(RunUntil([&] {
                connection.peer.Pump();
                return connection.peer.received.size() == 4 && stream.WriteBufferSize() == 0;
            }));
            for (int pass = 0; pass < 3; ++pass) platform::RunLoop::Main().runOnce(std::chrono::milliseconds(5));
        }
        const std::string data = Pattern(32 << 20);
        ASSERT_FALSE(stream.Write(data.data(), static_cast<int64_t>(data.size())));
        for (int pass = 0; pass < 3; ++pass) platform::RunLoop::Main().runOnce(std::chrono::milliseconds(5));
        ASSERT_GT(stream.WriteBufferSize(), 0);
        const linger reset{1, 0};
        setsockopt(connection.peer.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        const int wakesBefore = connection.owner.wakes;
        connection.peer = RawSocket();
        ASSERT_TRUE(RunUntil([&] { return connection.owner.wakes > wakesBefore && stream.Result(); }));
        EXPECT_TRUE(stream.Result() == DomainError::FromErrno(ECONNRESET) ||
                    stream.Result() == DomainError::FromErrno(EPIPE))
            << stream.Result().GetCode();
    }
}
