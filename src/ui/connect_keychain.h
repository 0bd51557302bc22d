// The keychain as the connect window and the shortcut editor use it: the
// password of a server's internet-password item (host, user, path "", port,
// the protocol's code, the default authentication type), storing one with
// the program's marks, and deleting one of the program's own. The installed one goes to the desktop's keyring; tests install
// one that counts.
#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>

class ConnectKeychain {
public:
    virtual ~ConnectKeychain() = default;
    // The stored password; none when there is no item or it cannot be
    // read. Raises for other keychain failures.
    virtual boost::optional<std::string> FindPassword(const std::string& host, const std::string& user,
                                                      uint16_t port, uint32_t protocolCode);
    // Adds the item to the default keychain, replacing the password of the
    // one that is there. Raises when it cannot be stored.
    virtual void StorePassword(const std::string& host, const std::string& user, uint16_t port,
                               uint32_t protocolCode, const std::string& password);
    // Deletes the item of exactly this key (no fall-back to another
    // protocol's items) when it carries the program's marks; false when
    // there is no such item. Raises for keychain failures.
    virtual bool DeleteOwnPassword(const std::string& host, const std::string& user, uint16_t port,
                                   uint32_t protocolCode);
};

ConnectKeychain& GetConnectKeychain();
// None puts the keyring's own back.
void InstallConnectKeychain(std::unique_ptr<ConnectKeychain> keychain);
