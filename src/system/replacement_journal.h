// The record on disk of the files this process has made to replace others
// and not yet finished or abandoned: one list per process in the state
// folder, so that the next start-up can remove what a crash left behind.
#pragma once

#include <string>
#include <vector>

namespace Utilities::detail {

// The name every replacing file starts with.
inline constexpr const char* kReplacingFilePrefix = ".ludra-replacing-";

// Writes the paths as this process's list; an empty list removes it.
// Failures are ignored: the list only helps to tidy up after a crash.
void WriteReplacementJournal(const std::vector<std::string>& paths);

}  // namespace Utilities::detail
