// The numbered commands that every caller hands to the engine's
// dispatcher (do_command), with the option word each carries.
#pragma once

#include <cstdint>

enum ECommand : int32_t {
    cmd_Refresh = 0,
    cmd_ParentFolder = 1,
    cmd_ChangeFolder = 2,
    cmd_OpenOrGet = 3,
    cmd_Get = 4,
    cmd_View = 5,
    cmd_ViewFileList = 6,
    cmd_Put = 7,
    cmd_PutAs = 8,
    cmd_Rename = 9,
    cmd_Delete = 10,
    cmd_MakeFolder = 11,
    cmd_SendCommand = 12,
    cmd_Search = 13,
    cmd_ResumeGet = 14,
    cmd_Edit = 15,
    cmd_SetEncryption = 16,
    cmd_GetInfo = 17,
    cmd_TransferGet = 18,
    cmd_TransferPut = 19,
    cmd_SetPermissions = 20,
    cmd_Move = 21,
};

inline constexpr int32_t kLastCommand = cmd_Move;
