/*
 * Turns host names into addresses and IPv4 addresses into names without blocking the main run
 * loop. A lookup takes the installed resolver, asks it on a detached thread and posts the answer
 * to the main loop, where the callback runs if its token is still alive. The lookup object holds
 * the sole lasting reference to that token, so dropping or replacing it silences an answer still
 * on its way. The installed resolver is shared between threads behind one mutex.
 */
#include "transport/host_lookup.h"

#include "platform/run_loop.h"

#include <arpa/inet.h>
#include <cerrno>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace transport {

namespace {

DomainError LookupError(int code)
{
    switch (code) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return kLookupFoundNothing;
    case EAI_SYSTEM:
        // EAI_SYSTEM means the real cause is in errno, so this must run before any other call can
        // overwrite it.
        return DomainError::FromErrno(errno);
    default:
        return {kErrorDomainNetDB, code};
    }
}

class SystemResolver : public HostResolver {
public:
    HostLookupAnswer LookUpAddresses(const std::string& name) override
    {
        HostLookupAnswer answer;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        // Without a socket type, getaddrinfo may list the same address once for each type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int failed = getaddrinfo(name.c_str(), nullptr, &hints, &found);
        if (failed != 0) {
            answer.error = LookupError(failed);
            return answer;
        }
        for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
            // Entries of other families are kept with ipv4 at 0, so callers must check family
            // before using it.
            HostAddress address{entry->ai_family, 0};
            if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
                address.ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            }
            answer.addresses.push_back(address);
        }
        freeaddrinfo(found);
        return answer;
    }

    HostLookupAnswer LookUpNames(uint32_t address) override
    {
        HostLookupAnswer answer;
        sockaddr_in socketAddress{};
        socketAddress.sin_family = AF_INET;
        socketAddress.sin_addr.s_addr = htonl(address);
        char name[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name fail; otherwise its numeric text would come
        // back as if it were a name.
        const int failed = getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, name,
                                       sizeof name, nullptr, 0, NI_NAMEREQD);
        if (failed != 0) {
            answer.error = LookupError(failed);
        } else {
            answer.names.emplace_back(name);
        }
        return answer;
    }
};

std::mutex& ResolverMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Touch this only with ResolverMutex held.
std::shared_ptr<HostResolver>& Installed()
{
    static std::shared_ptr<HostResolver> resolver;
    return resolver;
}

}  // namespace

HostResolver::~HostResolver() = default;

uint32_t FirstIPv4Address(const std::vector<HostAddress>& addresses)
{
    for (const HostAddress& address : addresses) {
        if (address.family == AF_INET) return address.ipv4;
    }
    return 0;
}

void InstallHostResolver(std::shared_ptr<HostResolver> resolver)
{
    std::lock_guard lock(ResolverMutex());
    Installed() = std::move(resolver);
}

std::shared_ptr<HostResolver> InstalledHostResolver()
{
    std::lock_guard lock(ResolverMutex());
    // The system resolver is created on first use, and again after nullptr was installed, so
    // callers never receive null.
    if (!Installed()) Installed() = std::make_shared<SystemResolver>();
    return Installed();
}

void HostLookup::StartAddresses(const std::string& name, Done done)
{
    // A dotted IPv4 address (every passive reply's) needs no name server and
    // the system's resolver gives it back unchanged, so it is answered on the
    // main loop without a thread: a data connection per file starts no thread.
    in_addr numeric{};
    // The shortcut applies only to the system's resolver; another installed one is asked about
    // numeric names too.
    if (dynamic_cast<SystemResolver*>(InstalledHostResolver().get()) != nullptr &&
        inet_pton(AF_INET, name.c_str(), &numeric) == 1) {
        HostLookupAnswer answer;
        answer.addresses.push_back({AF_INET, ntohl(numeric.s_addr)});
        mToken = std::make_shared<Done>(std::move(done));
        // Posting rather than calling keeps the callback from running before this method has
        // returned, as with a threaded lookup.
        platform::RunLoop::Main().post(Delivery(mToken, std::move(answer)));
        return;
    }
    Start([name](HostResolver& resolver) { return resolver.LookUpAddresses(name); }, std::move(done));
}

void HostLookup::StartNames(uint32_t address, Done done)
{
    Start([address](HostResolver& resolver) { return resolver.LookUpNames(address); }, std::move(done));
}

void HostLookup::Abandon() { mToken.reset(); }

// The system's lookups cannot be cancelled: an abandoned one runs to its end
// on its thread, and its answer is dropped on the main loop.
void HostLookup::Start(std::function<HostLookupAnswer(HostResolver&)> question, Done done)
{
    mToken = std::make_shared<Done>(std::move(done));
    // The thread captures no pointer to this object, which may be destroyed meanwhile. Its shared
    // reference keeps the resolver alive even if another is installed during the lookup.
    std::thread([resolver = InstalledHostResolver(), question = std::move(question),
                 token = std::weak_ptr<Done>(mToken)]() mutable {
        platform::RunLoop::Main().post(Delivery(token, question(*resolver)));
    }).detach();
}

// Hands an answer to the lookup's callback on the main loop, unless the
// lookup was abandoned or restarted since.
std::function<void()> HostLookup::Delivery(std::weak_ptr<Done> token, HostLookupAnswer answer)
{
    return [token = std::move(token), answer = std::move(answer)] {
        // The locked reference keeps the callback alive while it runs, even if it abandons or
        // restarts this lookup.
        auto done = token.lock();
        if (done) (*done)(answer);
    };
}

}  // namespace transport
