#include "system/keychain.h"

#include "core/assertion.h"
#include "core/error.h"
#include "core/text_conversion.h"
#include "core/throw_with_backtrace.h"
#include "platform/secret_service.h"

#include <exception>
#include <map>
#include <vector>

namespace Utilities {

namespace {

constexpr OSType kUnknownCode = 0x3F3F3F3F;  // '????'

std::string CodeText(OSType code)
{
    if (code == 0) return {};
    if (code == kUnknownCode) return "????";
    return FourCharCodeToString(code);
}

// The Mac Roman bytes of a stored code's text, or nothing when the text has
// characters that Mac Roman lacks.
boost::optional<std::string> CodeBytes(const std::string& text)
{
    if (text.size() > 255) return boost::none;
    try {
        unsigned char buffer[256] = {};
        StringToPascalString(text, buffer, sizeof buffer);
        UTF8ToMacRomanInPlace(buffer, sizeof buffer);
        return PascalStringToString(buffer);
    } catch (const std::exception&) {
        return boost::none;
    }
}

// The key of an item. A search that is not exact leaves port 0 and
// authentication type 0 out, so that they match any.
platform::InternetPasswordKey MakeKey(const std::string& server, const std::string& account, const std::string& path,
                                      uint16_t port, OSType protocol, OSType authenticationType, bool exact)
{
    platform::InternetPasswordKey key;
    key.server = server;
    key.account = account;
    key.path = path;
    key.protocol = CodeText(protocol);
    if (exact || port != 0) key.port = port;
    if (exact || authenticationType != 0) key.authType = CodeText(authenticationType);
    return key;
}

int32_t StatusCode(const platform::SecretResult& result)
{
    switch (result.status) {
    case platform::SecretStatus::Ok:
        return 0;
    case platform::SecretStatus::NotFound:
        return errSecItemNotFound;
    case platform::SecretStatus::Locked:
        return errSecAuthFailed;
    case platform::SecretStatus::Unavailable:
        return errSecNotAvailable;
    case platform::SecretStatus::Failed:
        break;
    }
    return errSecInternalComponent;
}

[[noreturn]] void ThrowStatus(const platform::SecretResult& result)
{
    ThrowWithBacktrace(OSError(StatusCode(result)));
}

void ThrowUnlessOk(const platform::SecretResult& result)
{
    if (!result.ok()) ThrowStatus(result);
}

// Access the user has not granted: an empty result, never an error.
bool IsRefused(const platform::SecretResult& result)
{
    return result.status == platform::SecretStatus::Locked;
}

boost::optional<KeychainItemRef> FirstItem(const platform::InternetPasswordKey& key, const std::string& keychain,
                                           platform::SecretResult& result)
{
    std::vector<std::string> items;
    result = platform::FindInternetPasswords(key, keychain, items);
    if (!result.ok()) return boost::none;
    if (items.empty()) {
        result = {platform::SecretStatus::NotFound, {}};
        return boost::none;
    }
    return KeychainItemRef(items.front());
}

// A stored mark, read back as the code it was written from.
boost::optional<OSType> GetCustomIconCode(const KeychainItemRef& item, const char* attribute, const char* function)
{
    std::map<std::string, std::string> attributes;
    ThrowUnlessOk(platform::ReadSecretAttributes(item.ObjectPath(), attributes));
    auto found = attributes.find(attribute);
    if (found == attributes.end()) return boost::none;
    if (found->second.empty()) return boost::none;
    const auto bytes = CodeBytes(found->second);
    if (!bytes || bytes->size() != sizeof(OSType)) {
        AssertionFailed("attributes->attr[0].length == sizeof(OSType)", function, __FILE__, __LINE__);
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    return OSType(b[0]) << 24 | OSType(b[1]) << 16 | OSType(b[2]) << 8 | OSType(b[3]);
}

}  // namespace

boost::optional<KeychainItemRef> FindInternetPassword(const std::string& server, const std::string& account,
                                                      const std::string& path, uint16_t port, OSType protocol,
                                                      OSType authenticationType)
{
    platform::SecretResult result;
    auto item = FirstItem(MakeKey(server, account, path, port, protocol, authenticationType, false), {}, result);
    if (item) return item;
    // Passwords stored for an FTP account of the server serve every
    // protocol that logs in with an account.
    const bool accountProtocol =
        protocol == kSecProtocolTypeFTP || protocol == kSecProtocolTypeSSH || protocol == kSecProtocolTypeFTPS;
    if (result.status == platform::SecretStatus::NotFound && accountProtocol) {
        return FirstItem(MakeKey(server, account, path, 0, kSecProtocolTypeFTPAccount, 0, false), {}, result);
    }
    return boost::none;
}

boost::optional<KeychainItemRef> FindExactInternetPassword(const KeychainRef& keychain, const std::string& server,
                                                           const std::string& account, const std::string& path,
                                                           uint16_t port, OSType protocol,
                                                           OSType authenticationType)
{
    platform::SecretResult result;
    auto item = FirstItem(MakeKey(server, account, path, port, protocol, authenticationType, true),
                          keychain.ObjectPath(), result);
    if (item || IsRefused(result) || result.status == platform::SecretStatus::NotFound) return item;
    ThrowStatus(result);
}

boost::optional<KeychainItemRef> AddInternetPassword(const KeychainRef& keychain, const std::string& server,
                                                     const std::string& account, const std::string& path,
                                                     uint16_t port, OSType protocol, OSType authenticationType,
                                                     const std::string& password, bool replace)
{
    // The item of exactly this key in this keychain, no fall-back.
    const auto key = MakeKey(server, account, path, port, protocol, authenticationType, true);
    platform::SecretResult result;
    auto existing = FirstItem(key, keychain.ObjectPath(), result);
    if (existing) {
        if (!replace) ThrowWithBacktrace(OSError(errSecDuplicateItem));
        return ModifyKeychainPassword(*existing, password);
    }
    if (IsRefused(result)) return boost::none;
    if (result.status != platform::SecretStatus::NotFound) ThrowStatus(result);

    std::string created;
    result = platform::CreateInternetPassword(keychain.ObjectPath(), key, server, password, created);
    if (result.ok()) return KeychainItemRef(created);
    if (IsRefused(result)) return boost::none;
    ThrowStatus(result);
}

boost::optional<KeychainItemRef> ModifyKeychainPassword(const KeychainItemRef& item, const std::string& password)
{
    const auto result = platform::WriteSecret(item.ObjectPath(), password);
    if (result.ok()) return item;
    if (IsRefused(result)) return boost::none;
    ThrowStatus(result);
}

KeychainRef CopyDefaultKeychain()
{
    std::string collection;
    const auto result = platform::DefaultSecretCollection(collection);
    if (result.status == platform::SecretStatus::NotFound) ThrowWithBacktrace(OSError(errSecNoDefaultKeychain));
    ThrowUnlessOk(result);
    return KeychainRef(collection);
}

boost::optional<std::string> KeychainItemRef::CopyPassword() const
{
    std::string password;
    const auto result = platform::ReadSecret(mObjectPath, password);
    if (result.ok()) return password;
    if (IsRefused(result)) return boost::none;
    ThrowStatus(result);
}

void KeychainItemRef::SetCustomIcon(OSType creator, OSType fileType) const
{
    ThrowUnlessOk(platform::UpdateSecretAttributes(mObjectPath, {
                                                                    {platform::kSecretCreator, CodeText(creator)},
                                                                    {platform::kSecretFileType, CodeText(fileType)},
                                                                    {platform::kSecretCustomIcon, "true"},
                                                                }));
}

boost::optional<OSType> KeychainItemRef::GetCustomIconCreator() const
{
    return GetCustomIconCode(*this, platform::kSecretCreator,
                             "optional<OSType> Utilities::KeychainItemRef::GetCustomIconCreator() const");
}

boost::optional<OSType> KeychainItemRef::GetCustomIconType() const
{
    return GetCustomIconCode(*this, platform::kSecretFileType,
                             "optional<OSType> Utilities::KeychainItemRef::GetCustomIconType() const");
}

void KeychainItemRef::SetDescription(const std::string& text) const
{
    ThrowUnlessOk(platform::SetSecretLabel(mObjectPath, text));
}

void KeychainItemRef::Delete() const
{
    ThrowUnlessOk(platform::DeleteSecret(mObjectPath));
}

}  // namespace Utilities
