// A relay on a fixed loopback port (990, where the engine speaks implicit
// TLS) to a test server's own port: one thread, any number of connections,
// bytes copied both ways until either side closes (then both are closed). Waits for the port when
// another test holds it.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ftp_test {

// Binds in the constructor, then hands the sockets to a background thread that polls the listener
// and both ends of each connection. Only that thread touches the pair list while it runs, so there
// is no lock; the destructor sets the atomic stop flag and joins before it closes what is left.
// The constructor reports no error itself, so a caller checks listening() before relying on the
// port.
class PortRelay {
public:
    PortRelay(uint16_t listenPort, uint16_t targetPort) : mTargetPort(targetPort)
    {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        // Lets bind succeed while old connections of this port are still in TIME_WAIT.
        setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in address = Loopback(listenPort);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (bind(mListener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            // Only a port in use is worth waiting for; another error, such as no permission for a
            // low port, gives up at once.
            if (errno != EADDRINUSE || std::chrono::steady_clock::now() > deadline) {
                close(mListener);
                mListener = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        listen(mListener, 8);
        // Started last, when the listener is ready and every member is initialised.
        mThread = std::thread([this] { Run(); });
    }
    ~PortRelay()
    {
        mStop = true;
        if (mThread.joinable()) mThread.join();
        if (mListener >= 0) close(mListener);
        for (auto& [a, b] : mPairs) {
            close(a);
            close(b);
        }
    }
    bool listening() const { return mListener >= 0; }

private:
    static sockaddr_in Loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void Run()
    {
        while (!mStop) {
            std::vector<pollfd> fds{{mListener, POLLIN, 0}};
            for (auto& [a, b] : mPairs) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
            // The 100 ms timeout bounds how long the destructor waits for mStop to be noticed.
            if (poll(fds.data(), fds.size(), 100) <= 0) continue;
            std::vector<bool> ended(mPairs.size(), false);
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                // Entry 0 is the listener, so pair p sits at 2p+1 and 2p+2: entries 3 and 4 both
                // give pair 1.
                auto& pair = mPairs[(i - 1) / 2];
                const int from = fds[i].fd;
                const int to = from == pair.first ? pair.second : pair.first;
                char chunk[16384];
                const ssize_t got = recv(from, chunk, sizeof chunk, 0);
                if (got <= 0) {
                    // Only marked here: erasing now would shift the pairs that later entries
                    // index.
                    ended[(i - 1) / 2] = true;
                    continue;
                }
                for (ssize_t sent = 0; sent < got;) {
                    // send may take part of the chunk, hence the loop; MSG_NOSIGNAL keeps a closed
                    // peer from ending the test program with SIGPIPE.
                    const ssize_t n = send(to, chunk + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += n;
                }
            }
            // Backwards, so an erase leaves the lower indexes valid.
            for (size_t p = ended.size(); p-- > 0;) {
                if (!ended[p]) continue;
                close(mPairs[p].first);
                close(mPairs[p].second);
                mPairs.erase(mPairs.begin() + static_cast<long>(p));
            }
            // Accepted last, because a new pair has no entry in this round's fds or ended.
            if (fds[0].revents & POLLIN) Accept();
        }
    }

    void Accept()
    {
        const int client = accept(mListener, nullptr, nullptr);
        if (client < 0) return;
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = Loopback(mTargetPort);
        if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(client);
            close(server);
            return;
        }
        // From here the pair owns both descriptors.
        mPairs.emplace_back(client, server);
    }

    uint16_t mTargetPort;
    int mListener = -1;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::vector<std::pair<int, int>> mPairs;
};

}  // namespace ftp_test
