#include "types/application_names.h"

#include "types/type_text.h"

#include <algorithm>

ApplicationList NameAndSortApplications(const std::vector<Utilities::ApplicationRef>& applications)
{
    ApplicationList named;
    for (const Utilities::ApplicationRef& application : applications) {
        const bool listed = std::any_of(named.begin(), named.end(), [&](const auto& entry) {
            return entry.second.GetFile() == application.GetFile();
        });
        if (!listed) named.emplace_back(application.GetName(), application);
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return LowercaseTypeText(a.first) < LowercaseTypeText(b.first);
    });
    return named;
}
