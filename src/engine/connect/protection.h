// The protection of a connection after a GSSAPI or Kerberos 4 login: the
// protection buffer size, the protection level, and for servers that still
// want a password after such a login a test command and a dummy password;
// and the Encryption command, which switches the data channel's protection
// on an open connection. TLS negotiates inside the FTP engine's login and
// SFTP is always protected: neither passes through these steps.
#pragma once

#include <cstdint>

struct TransferWindow;

// The protection buffer size sent after the login.
inline constexpr uint32_t kProtectionBufferSize = 131072;
// The password sent to servers that refuse commands after the login.
inline constexpr char kDummyPassword[] = "Wave hello at dawn!!!";

// The Encryption command on an idle window: turns the data channel's
// protection the other way. paramErr (-50), reported on the window, when
// the window is not idle.
int32_t do_toggle_encryption(TransferWindow* tw);

// States 300 to 305.
void run_protection_step(TransferWindow* tw);
