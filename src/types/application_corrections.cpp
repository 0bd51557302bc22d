#include "types/application_corrections.h"

#include "core/log_object.h"
#include "platform/bundle.h"
#include "system/application_lookup.h"
#include "system/applications_processes.h"
#include "types/application_names.h"

#include <algorithm>

namespace {

constexpr uint32_t kViewerRole = 2;
constexpr uint32_t kEditorRole = 4;

struct Corrections {
    platform::DictionaryRef excluded;
    platform::DictionaryRef included;
    bool read = false;
};

platform::DictionaryRef ReadTable(const char* key)
{
    platform::Bundle* bundle = Utilities::ownBundleWithInfoKey(key);
    if (bundle == nullptr) return {};
    auto table = platform::As<platform::Dictionary>(bundle->infoDictionary()->find(key));
    if (!table) {
        Utilities::Log::shared().log(Utilities::LogFlag::Error, std::string(key) + " of the bundle is not a dictionary",
                                     true);
    }
    return table;
}

Corrections& Tables()
{
    static Corrections corrections;
    if (!corrections.read) {
        corrections.read = true;
        corrections.excluded = ReadTable("com.ludralabs.Ludra.ExcludedApplications");
        corrections.included = ReadTable("com.ludralabs.Ludra.IncludedApplications");
    }
    return corrections;
}

// The bundle identifiers the table names for the type, viewer role first.
std::vector<std::string> Named(const platform::DictionaryRef& table, const std::string& identifier, uint32_t roles)
{
    std::vector<std::string> named;
    if (!table) return named;
    for (const auto& [bit, role] : {std::pair{kViewerRole, "kLSRolesViewer"}, std::pair{kEditorRole, "kLSRolesEditor"}}) {
        if ((roles & bit) == 0) continue;
        const auto byType = platform::As<platform::Dictionary>(table->find(role));
        const auto identifiers = byType ? platform::As<platform::Array>(byType->find(identifier)) : nullptr;
        if (!identifiers) continue;
        for (const platform::ValueRef& item : *identifiers) {
            if (const auto text = platform::As<platform::String>(item)) named.push_back(text->utf8());
        }
    }
    return named;
}

}  // namespace

std::vector<Utilities::ApplicationRef> RemoveExcludedApplications(std::vector<Utilities::ApplicationRef> applications,
                                                                  const std::string& identifier, uint32_t roles)
{
    const std::vector<std::string> excluded = Named(Tables().excluded, identifier, roles);
    if (excluded.empty()) return applications;
    std::erase_if(applications, [&excluded](const Utilities::ApplicationRef& application) {
        return std::find(excluded.begin(), excluded.end(), application.GetBundleIdentifier()) != excluded.end();
    });
    return applications;
}

std::vector<Utilities::ApplicationRef> AddIncludedApplications(std::vector<Utilities::ApplicationRef> applications,
                                                               const std::string& identifier, uint32_t roles)
{
    for (const std::string& bundleIdentifier : Named(Tables().included, identifier, roles)) {
        if (auto found = Utilities::FindApplication(0, bundleIdentifier, std::nullopt)) {
            applications.push_back(std::move(*found));
        }
    }
    return applications;
}

std::optional<Utilities::ApplicationRef> ApplicationFilter(const std::optional<Utilities::ApplicationRef>& application,
                                                           const std::string& identifier, uint32_t roles)
{
    if (!application) return std::nullopt;
    if (RemoveExcludedApplications({*application}, identifier, roles).empty()) return std::nullopt;
    return application;
}

ApplicationList ApplicationListFilter(const ApplicationList& applications, const std::string& identifier,
                                      uint32_t roles)
{
    std::vector<Utilities::ApplicationRef> unlabelled;
    for (const auto& [label, application] : applications) unlabelled.push_back(application);
    return NameAndSortApplications(RemoveExcludedApplications(std::move(unlabelled), identifier, roles));
}

void SetApplicationCorrectionsForTesting(platform::DictionaryRef excluded, platform::DictionaryRef included)
{
    Tables() = Corrections{std::move(excluded), std::move(included), true};
}
