// A test window on a real SFTP session, and the get and put commands as a
// window's steps start them: for the engine's tests and benchmarks.
#pragma once

#include <gtest/gtest.h>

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
// Gives an open window an SFTP engine logged in through ssh, as the
// connecting steps leave a window: the server's host, port and user in the
// record, the connection type SSH and the server information read; the
// current folder not known yet (state 104 asks for it). sshOptions go to
// ssh before its own (the test's key and known hosts).
::testing::AssertionResult ConnectSFTPWindow(TransferWindow* tw, std::vector<std::string> sshOptions,
                                             const std::string& host, uint16_t port, const std::string& login);
// The file start of a get, as the folder question answers it with `folder`.
void StartWindowGet(TransferWindow* tw, const std::string& name, int64_t size, const std::filesystem::path& folder,
                    bool binary = true);
// The put command (8) of `file` under `name`, in binary (a text file in
// textFormat: 1 text, 4 binary); its status.
int32_t StartWindowPut(TransferWindow* tw, const std::filesystem::path& file, const std::string& name,
                       int textFormat = 4);

}  // namespace test_support
