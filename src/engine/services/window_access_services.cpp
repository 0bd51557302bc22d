#include "engine/services/window_access_services.h"

#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "model/transfer_window_services.h"

#include <memory>

namespace {

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

class EngineTransferWindowServices : public TransferWindowServices {
public:
    TransferWindowFields GetFields(const TransferWindow* window) override
    {
        TransferWindowFields fields;
        fields.hostname = window->hostname;
        fields.port = window->port_number;
        fields.username = window->username;
        fields.password = window->password;
        fields.auth_code = uint32_t(window->connection_type);
        fields.ludra_state = window->ludra_state;
        fields.work_dir = window->work_dir;
        fields.work_dir_valid = window->work_dir_valid;
        fields.list_dir = window->list_dir;
        fields.file_list_valid = window->file_list_valid;
        fields.file_list_was_valid = window->file_list_was_valid;
        fields.cur_name = window->cur_name;
        return fields;
    }
    int GetServerType(const TransferWindow* window) override
    {
        return ::GetServerType(const_cast<TransferWindow*>(window));
    }
    bool IsDataChannelProtected(const TransferWindow* window) override
    {
        return ::IsDataChannelProtected(const_cast<TransferWindow*>(window));
    }
    // Addresses carry paths inside the home folder relative to it.
    std::string PathRelativeToHome(const TransferWindow* window, const std::string& path, bool) override
    {
        const std::string home = WithoutTrailingSlashes(window->home_dir);
        if (home.empty() || home == "/" || !ServerTypeTakesFolderSlash(GetServerType(window))) return path;
        const std::string trimmed = WithoutTrailingSlashes(path);
        if (trimmed == home) return "";
        if (trimmed.compare(0, home.size() + 1, home + "/") == 0) return path.substr(home.size() + 1);
        return path;
    }
    std::string ExpandPathForServer(const TransferWindow* window, const std::string& path, bool) override
    {
        if (!ServerTypeTakesFolderSlash(GetServerType(window))) return path.empty() ? window->home_dir : path;
        if (path.empty()) return window->home_dir;
        if (path[0] == '/' || window->home_dir[0] == '\0') return path;
        return JoinPath(window->home_dir, path, GetServerType(window));
    }
    std::string JoinPath(const std::string& folder, const std::string& name, int) override
    {
        if (folder.empty()) return name;
        return folder.back() == '/' ? folder + name : folder + "/" + name;
    }
};

}  // namespace

void InstallEngineTransferWindowServices()
{
    InstallTransferWindowServices(std::make_shared<EngineTransferWindowServices>());
}
