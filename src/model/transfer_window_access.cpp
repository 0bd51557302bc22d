#include "model/transfer_window_access.h"

#include "core/assertion.h"
#include "model/protocol.h"

#include <boost/make_shared.hpp>

#include <cstring>

namespace {

#define WINDOW_ASSERT(condition, text) \
    do { \
        if (!(condition)) AssertionFailed(text, __func__, __FILE__, __LINE__); \
    } while (false)

constexpr const char* kShowsAFolder =
    "inTransferWindow->file_list_valid || inTransferWindow->file_list_was_valid || ((inTransferWindow->ludra_state "
    "== GETTING_LIST) && inTransferWindow->work_dir_valid)";

// The folder the window shows, when it shows one.
const std::string* ShownFolder(const TransferWindowFields& fields)
{
    if (fields.file_list_valid || fields.file_list_was_valid) return &fields.list_dir;
    if (fields.ludra_state == GETTING_LIST && fields.work_dir_valid) return &fields.work_dir;
    return nullptr;
}

std::string Join(TransferWindow* window, const std::string& folder, const std::string& name)
{
    std::string path;
    JoinPath(folder, name, GetServerType(window), path);
    return path;
}

}  // namespace

namespace Deprecated {

ItemAccessSpecPtr ItemAccessSpecForTransferWindowPath(TransferWindow* window, const std::string& path,
                                                      EIncludePassword includePassword, bool isFolder, bool absolute)
{
    const TransferWindowFields fields = GetTransferWindowFields(window);
    std::string pathText;
    if (absolute) {
        ExpandPathForServer(window, path, true, pathText);
    } else {
        PathRelativeToHome(window, path, isFolder, pathText);
    }
    if (isFolder && ServerTypeTakesFolderSlash(GetServerType(window)) && !pathText.empty() &&
        pathText.back() != '/') {
        pathText += '/';
    }
    // The engine's code is 32 bits wide; only its low byte names the security.
    const auto code = LegacyConnectionType(uint8_t(fields.auth_code & 0xff));
    const Utilities::required_ptr<SecurityOptions> options =
        SecurityOptionsFromLegacy(code, IsDataChannelProtected(window) ? 1 : 0);
    std::optional<std::string> password;
    if (includePassword == includePassword_Yes && !fields.password.empty()) password = fields.password;
    auto spec = boost::make_shared<RemoteItemSpec>(ProtocolFromAuthCode(code), fields.hostname, fields.port,
                                                   fields.username, password, pathText, options.get_shared());
    spec->GetInfoPtr()->SetIsFolder(isFolder);
    return boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
}

ItemAccessSpecPtr ItemAccessSpecForTransferWindowServer(TransferWindow* window, EIncludePassword includePassword,
                                                        bool absolute)
{
    return ItemAccessSpecForTransferWindowPath(window, "", includePassword, true, absolute);
}

ItemAccessSpecPtr ItemAccessSpecForTransferWindowLocation(TransferWindow* window, EIncludePassword includePassword,
                                                          bool absolute)
{
    const TransferWindowFields fields = GetTransferWindowFields(window);
    const std::string* folder = ShownFolder(fields);
    WINDOW_ASSERT(folder, kShowsAFolder);
    return ItemAccessSpecForTransferWindowPath(window, *folder, includePassword, true, absolute);
}

ItemAccessSpecPtr ItemAccessSpecForConnectedTransferWindowLocation(TransferWindow* window, bool absolute)
{
    if (!ShownFolder(GetTransferWindowFields(window))) return {};
    return ItemAccessSpecForTransferWindowLocation(window, includePassword_Yes, absolute);
}

ItemAccessSpecPtr ItemAccessSpecForTransferWindowCurrentLocation(TransferWindow* window, bool absolute)
{
    const TransferWindowFields fields = GetTransferWindowFields(window);
    WINDOW_ASSERT(fields.work_dir_valid, "inTransferWindow->work_dir_valid");
    return ItemAccessSpecForTransferWindowPath(window, fields.work_dir, includePassword_Yes, true, absolute);
}

ItemAccessSpecPtr ItemAccessSpecForValidTransferWindowCurrentLocation(TransferWindow* window, bool absolute)
{
    if (!GetTransferWindowFields(window).work_dir_valid) return {};
    return ItemAccessSpecForTransferWindowCurrentLocation(window, absolute);
}

ItemAccessSpecPtr ItemAccessSpecForTransferWindowItem(TransferWindow* window, const char* name, bool isFolder,
                                                      bool absolute)
{
    const TransferWindowFields fields = GetTransferWindowFields(window);
    const std::string itemName = name ? name : "";
    std::string path;
    if (fields.ludra_state != GETTING_LIST) {
        WINDOW_ASSERT(fields.file_list_valid || fields.file_list_was_valid,
                      "inTransferWindow->file_list_valid || inTransferWindow->file_list_was_valid");
        path = Join(window, fields.list_dir, itemName);
    } else {
        WINDOW_ASSERT(fields.work_dir_valid, "inTransferWindow->work_dir_valid");
        path = Join(window, fields.work_dir, itemName);
    }
    return ItemAccessSpecForTransferWindowPath(window, path, includePassword_Yes, isFolder, absolute);
}

ItemAccessSpecPtr ItemAccessSpecForCurrentTransferWindowItem(TransferWindow* window, bool absolute)
{
    const TransferWindowFields fields = GetTransferWindowFields(window);
    WINDOW_ASSERT(fields.work_dir_valid, "inTransferWindow->work_dir_valid");
    const std::string name(fields.cur_name.name, strnlen(fields.cur_name.name, sizeof fields.cur_name.name));
    return ItemAccessSpecForTransferWindowPath(window, Join(window, fields.work_dir, name), includePassword_Yes,
                                               fields.cur_name.code == FOLDER_FF_CODE, absolute);
}

}  // namespace Deprecated
