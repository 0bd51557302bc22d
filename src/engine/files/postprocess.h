// The end of a downloaded file: a file the user asked for by opening its
// item opens with the application of its type, a failure to open it is
// shown in an alert, and the file joins the command's downloaded files. The
// engine installs this as the decoders' hand-off at start-up.
#pragma once

#include "transfer/download_services.h"

#include <optional>
#include <string>

// `display` names the type when given, else the file's own name; `decode`
// is the download's decode flag, `open` its user-started flag.
void report_postprocess_error(const Utilities::FileRef& file, const std::optional<std::string>& display,
                              bool decode, bool open, FinishedFiles& finished);

// The decoders' hand-off (start-up) is declared with the status handle, in
// engine/files/download_status.h.
