/*
 * Copies bytes between FTP clients and a server on one thread: Run() polls the sockets of the
 * links, Pump() moves one chunk from a readable side, and links that ended are erased after the
 * round. AcceptControl() makes control links; RewritePassiveReplies() makes data links, which
 * start as a listener and become a client and server pair in AcceptData(). Only the thread touches
 * mLinks, so it needs no lock; the caller and the thread share the atomics mStop, mReleased and
 * mPauses.
 */
#include "peers/pausing_ftp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

namespace test_peers {

namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listener on a free loopback port; -1 on failure.
int ListenOnFreePort(uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int ConnectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Repeats send() until all the bytes are out, as one call may take fewer. MSG_NOSIGNAL turns a
// closed peer into an error instead of a SIGPIPE, which would by default end the test program.
bool SendAll(int fd, const char* bytes, size_t count)
{
    for (size_t sent = 0; sent < count;) {
        const ssize_t n = ::send(fd, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace

// One client connection and its counterpart to the server. While listener is open, a data link has
// neither yet. The destructor closes whatever is open, so erasing a Link is what hangs up both
// sides.
struct PausingFtpRelay::Link {
    bool data = false;
    int listener = -1;  // a data link waits here for the client
    int client = -1;
    int server = -1;
    uint16_t target = 0;             // the server's data port
    std::string fromServer;          // control: the part of a line not yet sent
    size_t forwarded = 0;            // data: bytes from the server so far
    bool paused = false;
    std::chrono::steady_clock::time_point resumeAt{};
    bool ended = false;

    ~Link()
    {
        for (int fd : {listener, client, server}) {
            if (fd >= 0) ::close(fd);
        }
    }
};

PausingFtpRelay::PausingFtpRelay(uint16_t serverPort, size_t bytesBeforePause, std::chrono::milliseconds pause)
    : mServerPort(serverPort), mBytesBeforePause(bytesBeforePause), mPause(pause)
{
    mListener = ListenOnFreePort(mPort);
    if (mListener < 0) {
        mPort = 0;
        return;
    }
    mThread = std::thread([this] { Run(); });
}

PausingFtpRelay::~PausingFtpRelay()
{
    // The 20 ms timeout of poll() lets Run() notice mStop without any traffic. The listener is
    // closed after the join because the thread polls it until then.
    mStop = true;
    if (mThread.joinable()) mThread.join();
    if (mListener >= 0) ::close(mListener);
}

void PausingFtpRelay::Run()
{
    while (!mStop) {
        std::vector<pollfd> fds{{mListener, POLLIN, 0}};
        // owners[i] describes fds[i]; the side is 0 for a data listener, 1 for the client, 2 for
        // the server. The first entry is a filler for mListener that keeps the indexes equal.
        std::vector<std::pair<Link*, int>> owners{{nullptr, 0}};  // the link and which side
        const auto now = std::chrono::steady_clock::now();
        for (auto& link : mLinks) {
            if (link->listener >= 0) {
                fds.push_back({link->listener, POLLIN, 0});
                owners.emplace_back(link.get(), 0);
                continue;
            }
            if (link->paused && (mReleased || now >= link->resumeAt)) link->paused = false;
            fds.push_back({link->client, POLLIN, 0});
            owners.emplace_back(link.get(), 1);
            // While a link is paused the server's socket goes unread, so its bytes and its end of
            // stream both wait. The client's side stays polled, so a client that hangs up is still
            // noticed.
            if (!link->paused) {
                fds.push_back({link->server, POLLIN, 0});
                owners.emplace_back(link.get(), 2);
            }
        }
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Link& link = *owners[i].first;
            if (link.ended) continue;
            if (owners[i].second == 0) {
                AcceptData(link);
            } else if (!Pump(link, owners[i].second == 1)) {
                link.ended = true;
            }
        }
        // Erased only here, because owners holds plain pointers to the links during the round.
        // Links added meanwhile may make the vector reallocate, but the Link objects stay where
        // they are.
        std::erase_if(mLinks, [](const std::unique_ptr<Link>& link) { return link->ended; });
        if (fds[0].revents & POLLIN) AcceptControl();
    }
    mLinks.clear();
}

void PausingFtpRelay::AcceptControl()
{
    const int client = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    auto link = std::make_unique<Link>();
    link->client = client;
    link->server = ConnectTo(mServerPort);
    if (link->server < 0) return;
    mLinks.push_back(std::move(link));
}

void PausingFtpRelay::AcceptData(Link& link)
{
    link.client = ::accept4(link.listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(link.listener);
    // Each data relay takes one connection; with -1 here Run() polls the two sides from the next
    // round on.
    link.listener = -1;
    link.server = link.client >= 0 ? ConnectTo(link.target) : -1;
    if (link.server < 0) link.ended = true;
}

bool PausingFtpRelay::Pump(Link& link, bool fromClient)
{
    char chunk[16384];
    size_t room = sizeof chunk;
    // A data link stops at the pause point so that the pause falls there.
    if (link.data && !fromClient && link.forwarded < mBytesBeforePause) {
        // With a pause after 20000 bytes, a full chunk of 16384 leaves room for 3616 in the next
        // read, so forwarded lands on exactly 20000 and the equality test below holds.
        room = std::min(room, mBytesBeforePause - link.forwarded);
    }
    const ssize_t got = ::recv(fromClient ? link.client : link.server, chunk, room, 0);
    if (got <= 0) return false;
    if (fromClient) return SendAll(link.server, chunk, size_t(got));
    if (!link.data) {
        link.fromServer.append(chunk, size_t(got));
        RewritePassiveReplies(link);
        return true;
    }
    if (!SendAll(link.client, chunk, size_t(got))) return false;
    link.forwarded += size_t(got);
    if (link.forwarded == mBytesBeforePause && !mReleased) {
        link.paused = true;
        link.resumeAt = std::chrono::steady_clock::now() + mPause;
        ++mPauses;
    }
    return true;
}

// Sends the complete lines received from the server, each passive-mode
// reply pointing at a new data relay in front of the port it names.
void PausingFtpRelay::RewritePassiveReplies(Link& link)
{
    static const std::regex pasv(R"(^227 .*\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\).*)");
    static const std::regex epsv(R"(^229 (.*)\(\|\|\|(\d+)\|\)(.*))");
    // A reply may arrive in pieces: what follows the last newline stays in fromServer until a
    // later chunk completes it.
    for (size_t end; (end = link.fromServer.find('\n')) != std::string::npos;) {
        std::string line = link.fromServer.substr(0, end + 1);
        link.fromServer.erase(0, end + 1);
        std::smatch match;
        uint16_t target = 0;
        bool extended = false;
        if (std::regex_search(line, match, pasv)) {
            // "(127,0,0,1,195,80)" gives 195 * 256 + 80 = 50000. The address is ignored, since
            // ConnectTo() goes to loopback.
            target = uint16_t(std::stoi(match[5]) * 256 + std::stoi(match[6]));
        } else if (std::regex_search(line, match, epsv)) {
            target = uint16_t(std::stoi(match[2]));
            extended = true;
        }
        if (target != 0) {
            auto data = std::make_unique<Link>();
            data->data = true;
            data->target = target;
            uint16_t port = 0;
            data->listener = ListenOnFreePort(port);
            // The relay already listens when the rewritten reply goes out, so the client can
            // connect at once. Without a listener the server's line is sent unchanged and the
            // client connects past the relay, with no pause.
            if (data->listener >= 0) {
                char text[128];
                if (extended) {
                    std::snprintf(text, sizeof text, "229 Entering Extended Passive Mode (|||%u|)\r\n", port);
                } else {
                    std::snprintf(text, sizeof text, "227 Entering Passive Mode (127,0,0,1,%u,%u).\r\n", port / 256,
                                  port % 256);
                }
                line = text;
                mLinks.push_back(std::move(data));
            }
        }
        if (!SendAll(link.client, line.data(), line.size())) {
            link.ended = true;
            return;
        }
    }
}

}  // namespace test_peers
