// A transfer window's server items as a new untitled shortcut list (the
// server's search results): the glue makes one location record per path on
// the window's server and hands them, with the engine's title, to the opener
// the shortcut windows install at start-up. Until then nothing opens and
// the call is logged.
#pragma once

#include "model/coded_url.h"

#include <functional>
#include <string>
#include <vector>

struct TransferWindow;

using UntitledShortcutListOpener = std::function<void(const std::string& title, const CodedURLList& records)>;
void InstallUntitledShortcutListOpener(UntitledShortcutListOpener opener);

// The records of the paths, in order; a path whose record cannot be made
// (an address too long for one) is left out.
CodedURLList ItemRecordsForPaths(TransferWindow* tw, const std::vector<std::string>& paths);
