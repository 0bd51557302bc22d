#include "core/log_file_logger.h"
#include "platform/file_descriptor.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace Utilities {

FileLogger::FileLogger(LogFileManager& manager)
    : mManager(manager)
{
}

FileLogger::~FileLogger() = default;

void FileLogger::logMessage(const LogMessage& message)
{
    std::string line = renderedText(message);
    line += '\n';
    std::lock_guard lock(mMutex);
    if (!mDescriptor) {
        auto file = mManager.createNewLogFile();
        mPath = std::move(file.path);
        mDescriptor.reset(file.descriptor);
    }
    if (const std::error_code error = platform::WriteAll(mDescriptor.get(), line)) {
        throw std::system_error(error, "cannot write to " + mPath.string());
    }
}

std::string FileLogger::loggerName() const
{
    return "com.ludralabs.fileLogger";
}

std::filesystem::path FileLogger::currentLogFilePath() const
{
    std::lock_guard lock(mMutex);
    return mPath;
}

}  // namespace Utilities
