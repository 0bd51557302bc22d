// How a lower library reaches a service that a library above it provides
// (alerts and text windows for the core, settings that the preferences
// own, the window glue of the engine): the lower library declares the
// service as an abstract class with an Install<Service> function beside it,
// and its plain free functions forward to the installed object. Start-up
// installs the real objects once, in a fixed order; test programs install
// their recording fakes through the same Install call. While nothing is
// installed, the lower library's own quiet default answers (it logs where a
// user would have seen something, and gives the safe answer).
//
// Use, in the lower library's .cpp:
//   ServiceSlot<Alerts>& Slot() { return StaticServiceSlot<Alerts, QuietAlerts>(); }
//   void InstallAlerts(std::shared_ptr<Alerts> alerts) { Slot().Install(std::move(alerts)); }
//   void RunAlert(...) { Slot().Get()->RunAlert(...); }
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace Utilities {

template <class Service>
class ServiceSlot {
public:
    explicit ServiceSlot(std::shared_ptr<Service> quietDefault)
        : mQuietDefault(std::move(quietDefault)), mCurrent(mQuietDefault)
    {
    }
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

    // Makes the service the one every call reaches; nullptr puts the quiet
    // default back.
    void Install(std::shared_ptr<Service> service)
    {
        if (!service) service = mQuietDefault;
        mCurrentAddress.store(service.get());
        mCurrent.store(std::move(service));
    }

    // The installed service, or the quiet default. The caller's copy keeps
    // it alive through the call even if another is installed meanwhile.
    std::shared_ptr<Service> Get() const { return mCurrent.load(); }

    bool IsInstalled() const { return mCurrent.load() != mQuietDefault; }

    // Whether the service is the one installed now (the quiet default while
    // none is). What a service made for its callers to keep (a handle on a
    // window) is good only while this holds for the service that made it;
    // the keeper holds that service, so no other can take its address.
    bool IsCurrent(const Service* service) const { return service != nullptr && mCurrentAddress.load() == service; }

private:
    const std::shared_ptr<Service> mQuietDefault;
    std::atomic<std::shared_ptr<Service>> mCurrent;
    std::atomic<const Service*> mCurrentAddress{mQuietDefault.get()};
};

// The one slot of a service whose quiet default is a QuietDefault. Made at
// its first use, so it is there for calls made while static objects are
// built, and never destroyed, so it is still there for exit handlers.
template <class Service, class QuietDefault>
ServiceSlot<Service>& StaticServiceSlot()
{
    static auto* slot = new ServiceSlot<Service>(std::make_shared<QuietDefault>());
    return *slot;
}

}  // namespace Utilities
