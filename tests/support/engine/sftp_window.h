// A test window on a real SFTP session, and the get and put commands as a
// window's steps start them: for the engine's tests and benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TransferWindow;

namespace test_support {

// Opens an SFTP engine with `child` run in place of ssh, as `user` at
// `host`, and gives it to the window: connected, idle, in the session's
// start folder, downloading in binary. False when the session did not open.
bool ConnectSftpWindow(TransferWindow* tw, const std::vector<std::string>& child, const std::string& user,
                       const std::string& host, uint16_t port);
// The file start of a get, as the folder question answers it with `folder`.
void StartWindowGet(TransferWindow* tw, const std::string& name, int64_t size, const std::filesystem::path& folder,
                    bool binary = true);
// The put command (8) of `file` under `name`, in binary; its status.
int32_t StartWindowPut(TransferWindow* tw, const std::filesystem::path& file, const std::string& name);

}  // namespace test_support
