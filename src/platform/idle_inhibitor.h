// Keeps the system from idle sleep while the program works: a lock taken
// from the login manager (systemd-logind's Inhibit("idle") on the D-Bus
// system bus) and given back when the work ends. Where there is no system
// bus or no login manager, holding the lock does nothing.
#pragma once

#include <memory>
#include <string>

namespace platform {

class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;
    // Takes the lock, unless it is held; never waits for the bus.
    virtual void Acquire() = 0;
    // Gives the lock back, unless none is held; never waits for the bus.
    virtual void Release() = 0;
};

// The login manager's lock, asked for by `who` with `why` as its reason.
// The bus calls run on a worker thread of the object, in the order they
// were asked for; destroying the object gives back a lock it holds.
std::unique_ptr<IdleInhibitor> MakeLoginManagerIdleInhibitor(std::string who, std::string why);

}  // namespace platform
