#include "core/log_file_logger.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace Utilities {

FileLogger::FileLogger(LogFileManager& manager)
    : mManager(manager)
{
}

FileLogger::~FileLogger()
{
    if (mDescriptor >= 0) ::close(mDescriptor);
}

void FileLogger::logMessage(const LogMessage& message)
{
    std::string line = renderedText(message);
    line += '\n';
    std::lock_guard lock(mMutex);
    if (mDescriptor < 0) {
        auto file = mManager.createNewLogFile();
        mPath = std::move(file.path);
        mDescriptor = file.descriptor;
    }
    std::size_t written = 0;
    while (written < line.size()) {
        ssize_t count = ::write(mDescriptor, line.data() + written, line.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "cannot write to " + mPath.string());
        }
        written += static_cast<std::size_t>(count);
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
