// The SOCKS gateway streams against a gateway played by the test: replies
// that TCP delivers in pieces, an IPv6 address in a SOCKS 5 reply, the
// login offered only when a proxy user is set, and refusals.
#include "stream_test_support.h"

#include "prefs/preferences_table.h"
#include "support/memory_proxy_keychain.h"
#include "transport/host_lookup.h"
#include "transport/stream_cf_socks.h"
#include "transport/stream_cf_socks5.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace transport_test;
using namespace std::string_literals;

namespace {

// The test plays the gateway on the main thread: the stream and the far socket advance in turn
// inside RunUntil. Open connects, then Receive and SendInPieces alternate in protocol order. A
// test of CStreamCFSOCKS sets SocksVersion itself before Open.
class SOCKSGatewayStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::MemoryProxyKeychain::Install();
        SocksGateway.Set("127.0.0.1");
        SocksGatewayPort.Set(listener.port());
    }
    void TearDown() override
    {
        ProxyUsername.Set("");
        ProxyPassword.Set("");
        SocksGateway.Set("");
        SocksGatewayPort.Set(0);
    }

    template <class Stream>
    std::unique_ptr<CStreamCFGateway, Disposer> Open(const char* host)
    {
        auto* stream = new Stream;
        stream->Init(Owner::Wake, Owner::CancelWake, &owner);
        // From here Dispose runs on each way out, also after a failed expectation.
        std::unique_ptr<CStreamCFGateway, Disposer> holder(stream);
        // Connect only starts the connection, so success here says nothing about the gateway. Port
        // 21 is the target's and appears in the requests below as the bytes 00 15.
        EXPECT_FALSE(holder->Connect(host, 21, 0, true, 65536, false, false, "", false, false));
        EXPECT_TRUE(RunUntil([&] {
            holder->Connected();
            // Accept gives an invalid socket until a connection is there. The assignment swaps, so
            // a gateway left from an earlier round goes into the temporary with its unread bytes
            // and is closed.
            gateway = listener.Accept();
            return gateway.valid();
        }));
        return holder;
    }

    // Runs until the gateway has received `count` bytes, polling the stream.
    std::string Receive(CStream& stream, size_t count)
    {
        EXPECT_TRUE(RunUntil([&] {
            stream.Connected();
            gateway.Pump();
            return gateway.received.size() >= count;
        }));
        // Bytes beyond count stay for the next call, so surplus output shows up there as a
        // mismatch. After a timeout the result is shorter than asked.
        std::string bytes = gateway.received.substr(0, count);
        gateway.received.erase(0, count);
        return bytes;
    }

    // Sends the pieces one at a time, letting the stream see each alone.
    void SendInPieces(CStream& stream, const std::vector<std::string>& pieces)
    {
        for (const std::string& piece : pieces) {
            // Taken before sending, so that a wake-up caused by this piece cannot be missed.
            const int wakes = owner.wakes;
            ASSERT_EQ(gateway.SendSome(piece.data(), piece.size()), piece.size());
            EXPECT_TRUE(RunUntil([&] { return owner.wakes > wakes; }, std::chrono::seconds(5)));
            stream.Connected();
            EXPECT_FALSE(stream.Disconnected()) << "the handshake failed on a partial reply";
        }
    }

    std::string ReadAll(CStream& stream, size_t count)
    {
        std::string data;
        EXPECT_TRUE(RunUntil([&] {
            EXPECT_FALSE(ReadAvailable(stream, data));
            // A lost connection ends the wait early instead of using up the timeout; the result is
            // then short.
            return data.size() >= count || stream.Disconnected();
        }));
        return data;
    }

    Owner owner;
    // Bound to port 0, so the system picks a free port, which SetUp copies into the preference.
    RawSocket listener = RawSocket::Listen();
    RawSocket gateway;
};

TEST_F(SOCKSGatewayStream, Socks5ReplyInPiecesWithAnIPv6Address)
{
    auto stream = Open<CStreamCFSOCKS5>("ftp.example");
    // No proxy user: only "no authentication" is offered.
    EXPECT_EQ(Receive(*stream, 3), "\x05\x01\x00"s);
    // The s suffix keeps zero bytes: the second piece is one byte long, where a plain literal
    // would convert to an empty string.
    SendInPieces(*stream, {"\x05"s, "\x00"s});
    // Four header bytes, the length byte 0x0b for the 11 characters of the name, and two port
    // bytes make 7 + 11. The name goes out unresolved.
    EXPECT_EQ(Receive(*stream, 7 + 11), "\x05\x01\x00\x03\x0b"s + "ftp.example" + "\x00\x15"s);
    const std::string reply = "\x05\x00\x00\x04"s + std::string(16, '\x01') + "\x12\x34"s;
    // The reply is 4 + 16 + 2 = 22 bytes. The first cut falls just before the address type, which
    // decides the reply's length; the second falls inside the address and leaves 15 bytes.
    SendInPieces(*stream, {reply.substr(0, 3), reply.substr(3, 4), reply.substr(7)});
    const std::string greeting = "220 Ready\r\n";
    // The handshake may take exactly the 22 bytes of the reply; these belong to the server and
    // have to come out of Read unchanged.
    gateway.SendSome(greeting.data(), greeting.size());
    ASSERT_TRUE(RunUntil([&] { return stream->Connected(); }));
    EXPECT_EQ(ReadAll(*stream, greeting.size()), greeting);
}

TEST_F(SOCKSGatewayStream, Socks5LoginOfTheConfiguredUser)
{
    ProxyUsername.Set("gateway-user");
    ProxyPassword.Set("Gw-s3cret");
    auto stream = Open<CStreamCFSOCKS5>("10.0.0.7");
    EXPECT_EQ(Receive(*stream, 4), "\x05\x02\x00\x02"s);
    SendInPieces(*stream, {"\x05\x02"s});
    // Version 1, then each text behind its own length byte: 3 fixed bytes, 12 for the name and 9
    // for the password.
    EXPECT_EQ(Receive(*stream, 3 + 12 + 9), "\x01\x0c"s + "gateway-user" + "\x09"s + "Gw-s3cret");
    SendInPieces(*stream, {"\x01"s, "\x00"s});
    // A numeric host goes as four address bytes with type 1, not as a name: 4 + 4 + 2 = 10.
    EXPECT_EQ(Receive(*stream, 10), "\x05\x01\x00\x01\x0a\x00\x00\x07\x00\x15"s);
    const std::string reply = "\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x15"s;
    SendInPieces(*stream, {reply});
    ASSERT_TRUE(RunUntil([&] { return stream->Connected(); }));
}

TEST_F(SOCKSGatewayStream, Socks5RefusalsDisconnect)
{
    const std::vector<std::string> refusals = {
        "\x05\xff"s,      // no acceptable method
        "\x05\x02"s,      // a login that was not offered
        "\x04\x00"s,      // not SOCKS 5
    };
    for (const std::string& refusal : refusals) {
        SCOPED_TRACE(::testing::PrintToString(refusal));
        auto stream = Open<CStreamCFSOCKS5>("ftp.example");
        // The offer is taken first, so the refusal answers it as a method selection would.
        Receive(*stream, 3);
        gateway.SendSome(refusal.data(), refusal.size());
        EXPECT_TRUE(RunUntil([&] { return stream->Disconnected(); }));
        EXPECT_FALSE(stream->Connected());
    }
}

TEST_F(SOCKSGatewayStream, Socks4ReplyInPieces)
{
    SocksVersion.Set(0x400);
    auto stream = Open<CStreamCFSOCKS>("127.0.0.1");
    // Resolved here, an empty user id and no host name.
    EXPECT_EQ(Receive(*stream, 9), "\x04\x01\x00\x15\x7f\x00\x00\x01\x00"s);
    // The code 0x5a for a granted request is already in the first piece, but the reply is complete
    // only with its eighth byte.
    SendInPieces(*stream, {"\x00\x5a\x00"s, "\x00\x00\x00\x00\x00"s});
    ASSERT_TRUE(RunUntil([&] { return stream->Connected(); }));
}

TEST_F(SOCKSGatewayStream, Socks4ConnectionDroppedBeforeTheWholeReply)
{
    SocksVersion.Set(0x430);
    auto stream = Open<CStreamCFSOCKS>("ftp.example");
    EXPECT_EQ(Receive(*stream, 9 + 12), "\x04\x01\x00\x15\x00\x00\x00\x01\x00"s + "ftp.example" + "\x00"s);
    gateway.SendSome("\x00\x5a\x00", 3);
    // The swap moves the open socket into the temporary, whose destructor closes it at the end of
    // this statement; that drops the connection.
    gateway = RawSocket();
    EXPECT_TRUE(RunUntil([&] { return stream->Disconnected(); }));
    EXPECT_FALSE(stream->Connected());
}

// SOCKS 4 needs the target's address: it is looked up on the resolver's
// thread, as every other lookup, never on the main loop.
TEST_F(SOCKSGatewayStream, Socks4LooksTheTargetUpOffTheMainThread)
{
    struct RecordingResolver : transport::HostResolver {
        std::mutex mutex;
        std::vector<std::thread::id> threads;
        transport::HostLookupAnswer LookUpAddresses(const std::string& name) override
        {
            {
                std::lock_guard lock(mutex);
                threads.push_back(std::this_thread::get_id());
            }
            if (name == "files.example") return {DomainError(), {{AF_INET, 0x0A010203}}, {}};
            if (name == "127.0.0.1") return {DomainError(), {{AF_INET, 0x7F000001}}, {}};  // the gateway
            return {transport::kLookupFoundNothing, {}, {}};
        }
        transport::HostLookupAnswer LookUpNames(uint32_t) override { return {transport::kLookupFoundNothing, {}, {}}; }
    };
    // Shared, so the recorded threads can still be read after the resolver is replaced below.
    auto resolver = std::make_shared<RecordingResolver>();
    transport::InstallHostResolver(resolver);
    SocksVersion.Set(0x400);
    auto stream = Open<CStreamCFSOCKS>("files.example");
    EXPECT_EQ(Receive(*stream, 9), "\x04\x01\x00\x15\x0a\x01\x02\x03\x00"s);
    SendInPieces(*stream, {"\x00\x5a\x00\x00\x00\x00\x00\x00"s});
    ASSERT_TRUE(RunUntil([&] { return stream->Connected(); }));
    transport::InstallHostResolver(nullptr);
    std::lock_guard lock(resolver->mutex);
    ASSERT_FALSE(resolver->threads.empty());
    EXPECT_EQ(resolver->threads.size(), 2u);  // the gateway, then the target
    for (const std::thread::id thread : resolver->threads) EXPECT_NE(thread, std::this_thread::get_id());
}

}  // namespace
