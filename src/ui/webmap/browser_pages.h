// The pages open in the user's web browser, as (title, address) pairs in the
// order of the browser's windows and tabs, for the web address menu of the
// mapping sheet. Desktop browsers on Linux offer no way to ask them, so the
// installed source answers an empty list at once; the menu then says so and
// the main thread never waits on a browser.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class BrowserPages {
public:
    virtual ~BrowserPages() = default;
    virtual std::vector<std::pair<std::string, std::string>> OpenPages() { return {}; }
};

void InstallBrowserPages(std::shared_ptr<BrowserPages> pages);
std::vector<std::pair<std::string, std::string>> OpenBrowserPages();
