// The bundle's corrections of what the desktop associates with a type:
// "com.ludralabs.Ludra.ExcludedApplications" and "IncludedApplications" of
// Info.plist, each a dictionary from a role ("kLSRolesViewer",
// "kLSRolesEditor") to a dictionary from type identifier to the bundle
// identifiers (desktop-file ids) left out of, or added to, the type's lists.
#pragma once

#include "platform/value.h"
#include "types/abstract_type.h"

#include <optional>
#include <string>
#include <vector>

std::vector<Utilities::ApplicationRef> RemoveExcludedApplications(std::vector<Utilities::ApplicationRef> applications,
                                                                  const std::string& identifier, uint32_t roles);
// The applications, then each included one the desktop has.
std::vector<Utilities::ApplicationRef> AddIncludedApplications(std::vector<Utilities::ApplicationRef> applications,
                                                               const std::string& identifier, uint32_t roles);
// The application unless it is excluded for the type and roles.
std::optional<Utilities::ApplicationRef> ApplicationFilter(const std::optional<Utilities::ApplicationRef>& application,
                                                           const std::string& identifier, uint32_t roles);
// The list without the excluded applications, named and sorted afresh.
ApplicationList ApplicationListFilter(const ApplicationList& applications, const std::string& identifier,
                                      uint32_t roles);
// Replaces the bundle's two tables (tests only).
void SetApplicationCorrectionsForTesting(platform::DictionaryRef excluded, platform::DictionaryRef included);
