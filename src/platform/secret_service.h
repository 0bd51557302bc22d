// The desktop's keyring (the Secret Service on the session bus) as the store
// of the program's internet passwords: items of the program's own schema
// "com.ludralabs.Ludra.InternetPassword", named by their attributes, holding
// a password of any bytes.
//
// Keyrings and items are named by their D-Bus object paths. Every call is
// synchronous and none ever asks the user anything: a locked keyring counts
// as access not granted, a bus or service that cannot be reached as
// unavailable. Use: FindInternetPasswords or DefaultSecretCollection and
// CreateInternetPassword, then ReadSecret, WriteSecret, the attribute and
// label calls, DeleteSecret.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kInternetPasswordSchema = "com.ludralabs.Ludra.InternetPassword";

// The attributes of the schema. Port is a number, custom-icon "true" or
// "false", the others are text.
inline constexpr const char* kSecretServer = "server";
inline constexpr const char* kSecretAccount = "account";
inline constexpr const char* kSecretPath = "path";
inline constexpr const char* kSecretPort = "port";
inline constexpr const char* kSecretProtocol = "protocol";
inline constexpr const char* kSecretAuthType = "auth-type";
inline constexpr const char* kSecretCreator = "creator";
inline constexpr const char* kSecretFileType = "type";
inline constexpr const char* kSecretCustomIcon = "custom-icon";

enum class SecretStatus {
    Ok,
    NotFound,     // no such item or keyring
    Locked,       // the keyring is locked or refused access
    Unavailable,  // no session bus, or no Secret Service on it
    Failed,       // anything else the service answered
};

struct SecretResult {
    SecretStatus status = SecretStatus::Ok;
    std::string message;  // the service's own description of a failure

    bool ok() const { return status == SecretStatus::Ok; }
};

// What names an internet password. Text attributes match exactly (an empty
// text matches only an empty one); a port or authentication type left out
// matches any.
struct InternetPasswordKey {
    std::string server;
    std::string account;
    std::string path;
    std::string protocol;
    std::optional<uint32_t> port;
    std::optional<std::string> authType;
};

// The unlocked items that match the key, in the service's order, in every
// keyring or only in the given one. Locked items are left out.
SecretResult FindInternetPasswords(const InternetPasswordKey& key, const std::string& collection,
                                   std::vector<std::string>& items);

// The keyring that new items go to (the "default" alias); NotFound when the
// service has none.
SecretResult DefaultSecretCollection(std::string& collection);

// A new item in the keyring with every attribute of the key (a port or
// authentication type left out is stored as 0 or empty), the label and the
// password. Never replaces an existing item.
SecretResult CreateInternetPassword(const std::string& collection, const InternetPasswordKey& key,
                                    const std::string& label, const std::string& password, std::string& item);

SecretResult ReadSecret(const std::string& item, std::string& password);
SecretResult WriteSecret(const std::string& item, const std::string& password);

SecretResult ReadSecretAttributes(const std::string& item, std::map<std::string, std::string>& attributes);
// Sets the given attributes and keeps the others.
SecretResult UpdateSecretAttributes(const std::string& item, const std::map<std::string, std::string>& changes);

SecretResult SetSecretLabel(const std::string& item, const std::string& label);
SecretResult DeleteSecret(const std::string& item);

}  // namespace platform
