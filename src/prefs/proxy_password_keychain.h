// The keychain side of the "ProxyPassword" preference: one internet-password
// item in the user's keyring that holds the password of the FTP proxy and
// the SOCKS gateway, and the start-up step that installs it and moves a
// password still kept in clear in the user defaults into it.
//
// The item's key does not depend on any other setting: the one password
// serves two hosts (the proxy's and the gateway's), the transparent proxy
// has no host at all, and a key built from the host or user name would lose
// the password whenever either changed. Its key is server
// "com.ludralabs.Ludra", account "ProxyPassword", path "", port 0, protocol
// 'ftpx' (FTP proxy) and the default authentication type; it carries the
// program's marks ("Ludra password").
#pragma once

#include "prefs/proxy_password_storage.h"
#include "system/keychain.h"

#include <optional>
#include <string>

inline constexpr OSType kProxyPasswordProtocol = 0x66747078;  // 'ftpx'
inline constexpr const char* kProxyPasswordServer = "com.ludralabs.Ludra";
inline constexpr const char* kProxyPasswordAccount = "ProxyPassword";

class ProxyPasswordKeyringItem : public ProxyPasswordKeychain {
public:
    // Nothing when no item is stored, access is refused or the keyring
    // fails (logged): a password that cannot be read is never an error at
    // start.
    std::optional<std::string> Find() override;
    // Raises OSError: errSecNotAvailable without a keyring, errSecAuthFailed
    // when the keyring is locked.
    void Store(const std::string& password) override;
};

// Installs the keyring item as the preference's keychain, then moves a
// password kept in clear under the user-defaults key "ProxyPassword" into
// it and removes the key. When the keyring cannot take it (none running,
// locked), the clear value stays where it is, so nothing is lost, and the
// next start tries again. Called once at start-up, before or after
// LoadPreferences.
void InstallProxyPasswordKeychainFromKeyring();

// The move alone: true when no clear password is left behind.
bool MoveClearProxyPasswordToKeychain(ProxyPasswordKeychain& keychain);
