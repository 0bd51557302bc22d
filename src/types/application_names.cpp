#include "types/application_names.h"

#include "system/application_lookup.h"
#include "types/type_text.h"

#include <boost/format.hpp>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// An application as menus count it: its creator code and bundle
// identifier, wherever its copies are installed.
struct ApplicationKey {
    OSType creator;
    std::string bundleIdentifier;
    bool operator<(const ApplicationKey& other) const
    {
        return std::tie(creator, bundleIdentifier) < std::tie(other.creator, other.bundleIdentifier);
    }
};

}  // namespace

ApplicationList NameAndSortApplications(const std::vector<Utilities::ApplicationRef>& applications)
{
    std::map<ApplicationKey, std::vector<Utilities::FileRef>> locations;
    for (const Utilities::ApplicationRef& application : applications) {
        std::vector<Utilities::FileRef>& files =
            locations[ApplicationKey{application.GetCreator(), application.GetBundleIdentifier()}];
        if (const auto file = Utilities::FileRef::TryMake(application.GetFile())) {
            if (std::find(files.begin(), files.end(), *file) == files.end()) files.push_back(*file);
        }
    }
    ApplicationList named;
    for (const auto& [key, files] : locations) {
        // The copy the desktop prefers for the key.
        const std::optional<std::string> bundleIdentifier =
            key.bundleIdentifier.empty() ? std::nullopt : std::optional<std::string>(key.bundleIdentifier);
        const std::optional<Utilities::ApplicationRef> preferred =
            Utilities::FindApplication(key.creator, bundleIdentifier, std::nullopt);
        if (!preferred) continue;
        const std::string name = preferred->GetName();
        const std::string label =
            files.size() == 1 ? name : (boost::format("%1% (%2%)") % name % preferred->GetVersion()).str();
        named.emplace_back(label, *preferred);
    }
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return LowercaseTypeText(a.second.GetName()) < LowercaseTypeText(b.second.GetName());
    });
    return named;
}
