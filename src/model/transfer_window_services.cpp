#include "model/transfer_window_services.h"

#include "core/throw_with_backtrace.h"
#include "platform/system_log.h"

#include <stdexcept>

namespace {

std::shared_ptr<TransferWindowServices>& InstalledServices()
{
    static std::shared_ptr<TransferWindowServices> services;
    return services;
}

TransferWindowServices& Services()
{
    if (const auto& services = InstalledServices()) return *services;
    platform::SystemLog(platform::kLogSubsystem, "engine", platform::LogLevel::Error,
                        "no transfer-window services installed: no address is built from a window");
    ThrowWithBacktrace(std::logic_error("No transfer-window services are installed"));
}

}  // namespace

void InstallTransferWindowServices(std::shared_ptr<TransferWindowServices> services)
{
    InstalledServices() = std::move(services);
}

TransferWindowFields GetTransferWindowFields(const TransferWindow* window)
{
    return Services().GetFields(window);
}

int GetServerType(const TransferWindow* window)
{
    return Services().GetServerType(window);
}

bool IsDataChannelProtected(const TransferWindow* window)
{
    return Services().IsDataChannelProtected(window);
}

void PathRelativeToHome(const TransferWindow* window, const std::string& path, bool folder, std::string& result)
{
    result = Services().PathRelativeToHome(window, path, folder);
}

void ExpandPathForServer(const TransferWindow* window, const std::string& path, bool flag, std::string& result)
{
    result = Services().ExpandPathForServer(window, path, flag);
}

void JoinPath(const std::string& folder, const std::string& name, int serverType, std::string& result)
{
    result = Services().JoinPath(folder, name, serverType);
}

bool ServerTypeTakesFolderSlash(int serverType)
{
    switch (serverType) {
    case 2:   // VMS
    case 4:   // VM/CMS
    case 5:   // DCTS
    case 15:  // MVS
    case 17:  // UNIX Type: Chyron: pSOS
        return false;
    default:
        return true;
    }
}
