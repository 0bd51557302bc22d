// A private folder of its own for each transfer whose local files nobody
// asked to keep (a download only to be opened in an application, the copy
// of a remote file being edited elsewhere, promised files dropped on a
// transfer window), inside the application's folder "com.ludralabs.Ludra" in
// the run-time folder; and the deletion of such folders once they are empty.
#pragma once

#include "system/file_ref.h"

#include <cstdint>
#include <optional>

using OSErr = int16_t;

// The folder "com.ludralabs.Ludra" in the run-time folder, made when missing.
OSErr getAppTemporaryItemsFolder(std::optional<Utilities::FileRef>& folder);
// A new folder "Ludra Temporary Folder" (or "Ludra Temporary Folder n" when
// that name is taken) in it: an existing one is never reused.
OSErr createTemporaryFolder(std::optional<Utilities::FileRef>& folder);
// Deletes an empty transfer folder (a folder directly in the application's
// folder), or an empty folder directly inside one of those together with
// that transfer folder when it is then empty. Anything else, and any folder
// that still holds something, stays. Reports nothing.
void deleteTemporaryFolder(const Utilities::FileRef& item);
