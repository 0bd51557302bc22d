// Gives an open window an SFTP engine logged in through ssh, as the
// connecting steps leave a window: the server's host, port and user in the
// record, the connection type SSH and the server information read. The
// current folder is not known yet (state 104 asks for it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct TransferWindow;

namespace test_support {

// sshOptions go to ssh before its own (the test's key and known hosts).
::testing::AssertionResult ConnectSFTPWindow(TransferWindow* tw, std::vector<std::string> sshOptions,
                                             const std::string& host, uint16_t port, const std::string& login);

}  // namespace test_support
