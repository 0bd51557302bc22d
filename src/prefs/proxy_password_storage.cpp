#include "prefs/proxy_password_storage.h"

#include "prefs/user_defaults_storage.h"

#include "core/error.h"
#include "core/service_slot.h"
#include "core/text_conversion.h"
#include "core/throw_with_backtrace.h"
#include "system/text_utilities.h"

namespace {

constexpr int32_t kNoKeychainStatus = -25291;  // errSecNotAvailable

// Without a keychain nothing is stored and nothing can be.
class NoKeychain final : public ProxyPasswordKeychain {
public:
    std::optional<std::string> Find() override { return std::nullopt; }
    void Store(const std::string&) override { ThrowWithBacktrace(OSError(kNoKeychainStatus)); }
};

Utilities::ServiceSlot<ProxyPasswordKeychain>& Slot()
{
    return Utilities::StaticServiceSlot<ProxyPasswordKeychain, NoKeychain>();
}

}  // namespace

std::string obscureString(const std::string& text)
{
    return UnscrambleLegacyPassword(text);
}

void InstallProxyPasswordKeychain(std::shared_ptr<ProxyPasswordKeychain> keychain)
{
    Slot().Install(std::move(keychain));
}

boost::optional<std::string> ProxyPasswordKeychainStorage::Read()
{
    if (std::optional<std::string> password = Slot().Get()->Find()) return *password;
    return FromStoredPreferenceValue<std::string>(PreferenceStorageDetail::CopyAppValue(mClearTextKey, mApplicationID));
}

void ProxyPasswordKeychainStorage::Write(const std::string& password) const
{
    Slot().Get()->Store(password);
    // Stored safely: the clear copy of an earlier run goes.
    PreferenceStorageDetail::SetAppValue(mClearTextKey, nullptr, mApplicationID);
}

void ProxyPasswordKeychainStorage::Synchronize()
{
    PreferenceStorageDetail::SynchronizeDomain(mApplicationID);
}

boost::optional<std::string> ProxyPasswordPreferenceStorage::Read()
{
    // Unscrambled as the bytes were kept, then read as Mac Roman: converting
    // first would change every byte above 127 before the scrambling is undone.
    boost::optional<std::string> scrambled = ReadFieldBytes();
    if (!scrambled) return boost::none;
    return Utilities::FromMacRoman(obscureString(*scrambled));
}
