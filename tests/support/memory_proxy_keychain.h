// A proxy-password keychain in memory, for tests that set the ProxyPassword
// preference without a keyring service.
#pragma once

#include "prefs/proxy_password_storage.h"

#include <memory>
#include <optional>
#include <string>

namespace test_support {

class MemoryProxyKeychain : public ProxyPasswordKeychain {
public:
    static void Install() { InstallProxyPasswordKeychain(std::make_shared<MemoryProxyKeychain>()); }

    std::optional<std::string> Find() override { return stored; }
    void Store(const std::string& password) override { stored = password; }

    std::optional<std::string> stored;
};

}  // namespace test_support
