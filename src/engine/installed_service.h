// The one way the engine reaches a service of a library above it: the
// service is a class declared in the engine whose virtual operations are
// its quiet defaults (log nothing, answer the safe value); the owning
// library derives from it and start-up installs its object once. Test
// programs install recording stand-ins the same way.
#pragma once

#include <memory>
#include <utility>

template <class Service>
class InstalledService {
public:
    static Service& Get() { return sInstalled ? *sInstalled : Quiet(); }
    // nullptr restores the quiet default.
    static void Install(std::unique_ptr<Service> service) { sInstalled = std::move(service); }

private:
    static Service& Quiet()
    {
        static Service quiet;
        return quiet;
    }
    static inline std::unique_ptr<Service> sInstalled;
};
