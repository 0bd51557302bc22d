// Host-name lookups for the socket streams: what a lookup answers, the
// resolver that answers it (the system's getaddrinfo and getnameinfo unless
// another one is installed), and HostLookup, which runs one lookup at a time
// on a thread of its own and hands the answer to the main run loop.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace transport {

// No address (or no name) was found for what was looked up.
inline constexpr DomainError kLookupFoundNothing{kErrorDomainNetDB, 7};

struct HostAddress {
    int family = 0;     // AF_INET, AF_INET6...
    uint32_t ipv4 = 0;  // host byte order, for AF_INET
};

struct HostLookupAnswer {
    DomainError error;
    std::vector<HostAddress> addresses;  // in the resolver's order
    std::vector<std::string> names;
};

// The first IPv4 address that is not 0.0.0.0, or 0.
uint32_t FirstIPv4Address(const std::vector<HostAddress>& addresses);

// Answers lookups by waiting for them; called on resolver threads and, for
// the blocking forms, on the main thread.
class HostResolver {
public:
    virtual ~HostResolver();
    virtual HostLookupAnswer LookUpAddresses(const std::string& name) = 0;
    // address in host byte order
    virtual HostLookupAnswer LookUpNames(uint32_t address) = 0;
};

// Lookups started from now on use this resolver; nullptr: the system's.
void InstallHostResolver(std::shared_ptr<HostResolver> resolver);
std::shared_ptr<HostResolver> InstalledHostResolver();

// One asynchronous lookup at a time: starting one, Abandon and destruction
// drop the one in flight, whose answer then never arrives.
class HostLookup {
public:
    using Done = std::function<void(const HostLookupAnswer&)>;

    HostLookup() = default;
    ~HostLookup() { Abandon(); }
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // done runs on the main run loop with the answer.
    void StartAddresses(const std::string& name, Done done);
    void StartNames(uint32_t address, Done done);
    void Abandon();
    bool Running() const { return static_cast<bool>(mToken); }

private:
    void Start(std::function<HostLookupAnswer(HostResolver&)> question, Done done);
    static std::function<void()> Delivery(std::weak_ptr<Done> token, HostLookupAnswer answer);

    std::shared_ptr<Done> mToken;
};

}  // namespace transport
