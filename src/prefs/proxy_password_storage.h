// Where the proxy password ("ProxyPassword") is kept. It is a secret, so it
// lives in the keychain, never in clear in the user defaults:
//
//   ProxyPasswordKeychainStorage    the keychain item (read and written);
//                                   before any is stored, a password still
//                                   found in clear under the user-defaults
//                                   key is read, and the next write moves it
//                                   into the keychain and removes the clear
//                                   copy
//   ProxyPasswordPreferenceStorage  the legacy resource field in which
//                                   earlier versions kept it scrambled by
//                                   obscureString (read only)
//
// The keychain side is the narrow ProxyPasswordKeychain service
// (core/service_slot.h), which start-up installs (proxy_password_keychain.h)
// and tests replace with a fake; until one is installed nothing can be
// stored and a write raises.
#pragma once

#include "prefs/legacy_text_storage.h"

#include <memory>
#include <optional>
#include <string>

// The program's own scrambling of the legacy proxy password: the one
// transform of every legacy file (UnscrambleLegacyPassword,
// system/text_utilities.h); applying it twice gives back the text.
std::string obscureString(const std::string& text);

class ProxyPasswordKeychain {
public:
    virtual ~ProxyPasswordKeychain() = default;
    // The stored password; nothing when none is stored or access is refused.
    virtual std::optional<std::string> Find() = 0;
    // Stores the password in place of an older one; raises when it cannot.
    virtual void Store(const std::string& password) = 0;
};

// The keychain the storages use; nullptr puts the default (none) back.
void InstallProxyPasswordKeychain(std::shared_ptr<ProxyPasswordKeychain> keychain);

class ProxyPasswordKeychainStorage : public PreferenceStoragePolicy<std::string> {
public:
    // The user-defaults key and domain where earlier runs kept the password in clear.
    ProxyPasswordKeychainStorage(const std::string& clearTextKey, const std::string& applicationID)
        : mClearTextKey(clearTextKey), mApplicationID(applicationID)
    {
    }

    boost::optional<std::string> Read() override;
    // Raises OSError -25291 (no keychain available) when none is installed.
    void Write(const std::string& password) const override;
    bool IsWritable() override { return true; }
    void Synchronize() override;
    // The keyring is asked only when the password is needed, so that a
    // start without a keyring logs nothing about it.
    bool IsReadOnFirstUse() const override { return true; }

private:
    std::string mClearTextKey;
    std::string mApplicationID;
};

class ProxyPasswordPreferenceStorage : public ResourcePreferenceStorage<std::string> {
public:
    using ResourcePreferenceStorage<std::string>::ResourcePreferenceStorage;

    // The legacy text field, unscrambled, then read as Mac Roman.
    boost::optional<std::string> Read() override;
};
