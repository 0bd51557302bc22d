/*
 * Lets the model read a transfer window through one adapter object: the record's fields go out in
 * a single call, while questions about server type, protection and paths are passed on to the
 * engine's global functions. The object keeps no state of its own, so one shared instance serves
 * every window.
 */
#include "engine/services/window_access_services.h"

#include "engine/window/transfer_window.h"
#include "engine/services/server_paths.h"
#include "engine/services/window_glue.h"
#include "model/transfer_window_services.h"

#include <memory>

namespace {

class EngineTransferWindowServices : public TransferWindowServices {
public:
    TransferWindowFields GetFields(const TransferWindow* window) override
    {
        // The window must not be null. work_dir is handed over even when work_dir_valid is false,
        // so the reader has to test the flag first. The result also carries the password.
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
        // The leading :: is needed here and in the methods below: an unqualified call would find
        // this method again and recurse without end. The cast only fits the engine's non-const
        // parameter.
        return ::GetServerType(const_cast<TransferWindow*>(window));
    }
    bool IsDataChannelProtected(const TransferWindow* window) override
    {
        return ::IsDataChannelProtected(const_cast<TransferWindow*>(window));
    }
    // The path rules of the window's server type.
    std::string PathRelativeToHome(const TransferWindow* window, const std::string& path, bool folder) override
    {
        return ::PathRelativeToHome(const_cast<TransferWindow*>(window), path, folder);
    }
    std::string ExpandPathForServer(const TransferWindow* window, const std::string& path, bool fromHome) override
    {
        return ::ExpandPathForServer(const_cast<TransferWindow*>(window), path, fromHome);
    }
    std::string JoinPath(const std::string& folder, const std::string& name, int serverType) override
    {
        return ::JoinPath(folder, name, uint32_t(serverType));
    }
};

}  // namespace

void InstallEngineTransferWindowServices()
{
    InstallTransferWindowServices(std::make_shared<EngineTransferWindowServices>());
}
