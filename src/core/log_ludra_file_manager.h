// The log-file manager of the trace reports: the default manager's files in
// the logs folder, each name completed with a blank, a suffix and an
// extension ("<application name> <date and time> trace.txt").
#pragma once

#include "core/log_file_manager.h"

#include <optional>
#include <string>

namespace Utilities {

class LudraLogFileManager : public LogFileManager {
public:
    // In the program's logs folder; the extension is "log" when none is given.
    LudraLogFileManager(std::string suffix, std::optional<std::string> extension);

    const std::string& suffix() const { return mSuffix; }
    const std::string& extension() const { return mExtension; }

    // The bundle's name (CFBundleName), else the process name, else empty;
    // computed once per process.
    std::string applicationName() const override;
    // The default name with its extension replaced by " <suffix>.<extension>".
    std::string newLogFileName() override;
    // True when the name, with its blank, suffix and extension replaced by
    // the extension log, is a name the default manager makes.
    bool isLogFile(const std::string& fileName) const override;

private:
    std::string mSuffix;
    std::string mExtension;
};

}  // namespace Utilities
