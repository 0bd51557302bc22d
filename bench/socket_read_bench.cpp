// The socket stream's receive path on loopback: a sender thread writes as
// fast as the socket takes, and the run loop's thread reads through the
// stream into a buffer of the argument's size, as a relayed copy reads its
// 128 KiB chunks. The CPU column is the reading thread's alone.
#include "platform/run_loop.h"
#include "transport/stream_cf.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kBytesPerIteration = size_t(64) << 20;

void Ignore(CStream*, void*) {}

int ListenOnLoopback(uint16_t* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

void ReceiveThroughTheStream(benchmark::State& state)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(&port);
    if (listener < 0) return state.SkipWithError("no loopback listener");
    // Sends until the stream closes its end.
    std::thread sender([listener] {
        const int fd = accept(listener, nullptr, nullptr);
        std::vector<char> chunk(size_t(1) << 20, 'x');
        while (fd >= 0 && send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
        }
        if (fd >= 0) close(fd);
    });
    platform::RunLoop& loop = platform::RunLoop::Main();
    auto* stream = new CStreamCF;
    stream->Init(Ignore, Ignore, nullptr);
    stream->Connect("127.0.0.1", port, 0, true, 131072, false, false, "", false, false);
    loop.runUntil([&] { return stream->Connected() || stream->Disconnected(); }, std::chrono::seconds(10));
    std::vector<char> room(static_cast<size_t>(state.range(0)));
    bool failed = !stream->Connected();
    for (auto _ : state) {
        size_t got = 0;
        while (!failed && got < kBytesPerIteration) {
            int64_t count = static_cast<int64_t>(room.size());
            failed = stream->Read(room.data(), &count) || stream->Disconnected();
            got += static_cast<size_t>(count);
            if (count == 0 && !failed) loop.runOnce(platform::RunLoop::Duration::max());
        }
        benchmark::DoNotOptimize(room.data());
    }
    if (failed) state.SkipWithError("the connection failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
    stream->Dispose();
    sender.join();
    close(listener);
}

}  // namespace

BENCHMARK(ReceiveThroughTheStream)->Arg(16 << 10)->Arg(128 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
