#include "prefs/proxy_password_keychain.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "platform/user_defaults.h"
#include "prefs/user_defaults_storage.h"
#include "system/applications_processes.h"

#include <exception>
#include <memory>

namespace {

constexpr const char* kClearTextKey = "ProxyPassword";

boost::optional<Utilities::KeychainItemRef> FindItem()
{
    return Utilities::FindInternetPassword(kProxyPasswordServer, kProxyPasswordAccount, "", 0,
                                           kProxyPasswordProtocol, Utilities::kSecAuthenticationTypeDefault);
}

}  // namespace

std::optional<std::string> ProxyPasswordKeyringItem::Find()
{
    try {
        const auto item = FindItem();
        if (!item) return std::nullopt;
        if (boost::optional<std::string> password = item->CopyPassword()) return *password;
    } catch (const std::exception&) {
        LogCurrentException();
    }
    return std::nullopt;
}

void ProxyPasswordKeyringItem::Store(const std::string& password)
{
    const auto item = Utilities::AddInternetPassword(Utilities::CopyDefaultKeychain(), kProxyPasswordServer,
                                                     kProxyPasswordAccount, "", 0, kProxyPasswordProtocol,
                                                     Utilities::kSecAuthenticationTypeDefault, password, true);
    if (!item) ThrowWithBacktrace(OSError(Utilities::errSecAuthFailed));
    // The password is safe by now: marks that fail to go on are only logged.
    try {
        Utilities::markKeychainItem(item);
    } catch (const std::exception&) {
        LogCurrentException();
    }
}

bool MoveClearProxyPasswordToKeychain(ProxyPasswordKeychain& keychain)
{
    const std::string domain = platform::kApplicationDomain;
    const platform::ValueRef stored = PreferenceStorageDetail::CopyAppValue(kClearTextKey, domain);
    if (!stored) return true;
    // Only a text is a password; anything else under the key is left alone.
    const boost::optional<std::string> clear = FromStoredPreferenceValue<std::string>(stored);
    if (!clear) return false;
    // A password in the keyring already is the one the preference reads;
    // the clear copy is stale.
    if (!keychain.Find()) {
        try {
            keychain.Store(*clear);
        } catch (const std::exception&) {
            LogCurrentException();
            return false;
        }
    }
    PreferenceStorageDetail::SetAppValue(kClearTextKey, nullptr, domain);
    PreferenceStorageDetail::SynchronizeDomain(domain);
    return true;
}

void InstallProxyPasswordKeychainFromKeyring()
{
    auto keychain = std::make_shared<ProxyPasswordKeyringItem>();
    InstallProxyPasswordKeychain(keychain);
    // Start-up goes on whatever happens here: the clear copy stays until
    // a later start can move it.
    try {
        MoveClearProxyPasswordToKeychain(*keychain);
    } catch (const std::exception&) {
        LogCurrentException();
    }
}
