// Applications as menus list them: one (label, application) pair per
// application, labelled with its display name and sorted by it without
// regard to case.
#pragma once

#include "types/abstract_type.h"

#include <vector>

ApplicationList NameAndSortApplications(const std::vector<Utilities::ApplicationRef>& applications);
