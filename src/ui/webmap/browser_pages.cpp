/*
 * Keeps the source of open browser pages in one shared slot: installing puts a source there, and
 * each request goes through it.
 */
#include "ui/webmap/browser_pages.h"

#include "core/service_slot.h"

namespace {

Utilities::ServiceSlot<BrowserPages>& Slot()
{
    return Utilities::StaticServiceSlot<BrowserPages, BrowserPages>();
}

}  // namespace

void InstallBrowserPages(std::shared_ptr<BrowserPages> pages)
{
    Slot().Install(std::move(pages));
}

std::vector<std::pair<std::string, std::string>> OpenBrowserPages()
{
    return Slot().Get()->OpenPages();
}
