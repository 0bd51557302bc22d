// What the access-description builders read of a transfer window. The
// window's record belongs to the transfer engine and its path rules to the
// transfer window's code, both above the model: the engine defines a
// concrete TransferWindowServices and start-up installs it once. Until then
// every question fails with std::logic_error, so no builder ever makes an
// address out of a window it cannot see.
#pragma once

#include "model/coded_ffname.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The engine's record of one transfer window; opaque here.
struct TransferWindow;

// The window state in which the server's current folder is being listed.
inline constexpr int32_t GETTING_LIST = 105;

// The fields of the record that the builders read, under the record's names.
struct TransferWindowFields {
    std::string hostname;
    uint16_t port = 0;
    std::string username;
    std::string password;
    uint32_t auth_code = 0;  // the legacy authentication code; its low byte counts
    int32_t ludra_state = 0;
    std::string work_dir;
    bool work_dir_valid = false;
    std::string list_dir;
    bool file_list_valid = false;
    bool file_list_was_valid = false;
    CodedFFname cur_name;
};

class TransferWindowServices {
public:
    virtual ~TransferWindowServices() = default;

    virtual TransferWindowFields GetFields(const TransferWindow* window) = 0;
    // The connection's server type (the FTP engine's numbering, 0 to 19).
    virtual int GetServerType(const TransferWindow* window) = 0;
    virtual bool IsDataChannelProtected(const TransferWindow* window) = 0;
    // The path relative to the window's home folder, as an address carries it.
    virtual std::string PathRelativeToHome(const TransferWindow* window, const std::string& path, bool folder) = 0;
    // The absolute form of a path for the window's server type.
    virtual std::string ExpandPathForServer(const TransferWindow* window, const std::string& path, bool flag) = 0;
    // The path of a named item inside a folder, by the server type's rules.
    virtual std::string JoinPath(const std::string& folder, const std::string& name, int serverType) = 0;
};

// Installed once at start-up; nullptr forgets it.
void InstallTransferWindowServices(std::shared_ptr<TransferWindowServices> services);

// The free functions the builders call; each forwards to the installed object.
TransferWindowFields GetTransferWindowFields(const TransferWindow* window);
int GetServerType(const TransferWindow* window);
bool IsDataChannelProtected(const TransferWindow* window);
void PathRelativeToHome(const TransferWindow* window, const std::string& path, bool folder, std::string& result);
void ExpandPathForServer(const TransferWindow* window, const std::string& path, bool flag, std::string& result);
void JoinPath(const std::string& folder, const std::string& name, int serverType, std::string& result);

// False for the server types that name folders without a trailing "/"
// (2 VMS, 4 VM/CMS, 5 DCTS, 15 MVS, 17 pSOS), true for every other.
bool ServerTypeTakesFolderSlash(int serverType);
