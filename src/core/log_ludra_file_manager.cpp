#include "core/log_ludra_file_manager.h"

#include "platform/bundle.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace Utilities {

namespace {

// The folder is the platform's to make; when it cannot, the manager still
// works on the path, and creating a file then fails and is reported there.
fs::path TraceLogsFolder()
{
    try {
        return platform::LogsFolder();
    } catch (...) {
        return {};
    }
}

std::string WithoutExtension(const std::string& name)
{
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ComputeApplicationName()
{
    try {
        if (auto name = platform::Bundle::Main().infoString("CFBundleName"); name && !name->empty()) return *name;
    } catch (...) {
        // No readable bundle: the process name stands in.
    }
    return LogFileManager::ProcessName();
}

}  // namespace

LudraLogFileManager::LudraLogFileManager(std::string suffix, std::optional<std::string> extension)
    : LogFileManager(TraceLogsFolder())
    , mSuffix(std::move(suffix))
    , mExtension(extension ? std::move(*extension) : std::string("log"))
{
}

std::string LudraLogFileManager::applicationName() const
{
    // Leaked so that it is still there for the reports written at exit.
    static const std::string* name = new std::string(ComputeApplicationName());
    return *name;
}

std::string LudraLogFileManager::newLogFileName()
{
    std::string name = LogFileManager::newLogFileName();
    if (mSuffix.empty()) return name;
    return WithoutExtension(name) + " " + mSuffix + "." + mExtension;
}

bool LudraLogFileManager::isLogFile(const std::string& fileName) const
{
    if (mSuffix.empty()) return LogFileManager::isLogFile(fileName);
    std::string base = WithoutExtension(fileName);
    const std::string ending = " " + mSuffix;
    if (!base.ends_with(ending)) return false;
    base.resize(base.size() - ending.size());
    return LogFileManager::isLogFile(base + ".log");
}

}  // namespace Utilities
