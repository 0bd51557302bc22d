// How the engine reaches a service of a library above it, through the
// program's one service door (core/service_slot.h): the service is a class
// declared in the engine whose virtual operations are its quiet defaults
// (log nothing, answer the safe value); the owning library derives from it
// and start-up installs its object once. Test programs install recording
// stand-ins the same way.
#pragma once

#include "core/service_slot.h"

#include <memory>
#include <utility>

template <class Service>
class InstalledService {
public:
    // The slot keeps the installed object alive while calls reach it.
    static Service& Get() { return *Slot().Get(); }
    // nullptr restores the quiet default.
    static void Install(std::unique_ptr<Service> service)
    {
        Slot().Install(std::shared_ptr<Service>(std::move(service)));
    }

private:
    static Utilities::ServiceSlot<Service>& Slot() { return Utilities::StaticServiceSlot<Service, Service>(); }
};
