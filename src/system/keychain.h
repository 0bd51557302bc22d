// Passwords for servers in the user's keychain, kept as internet-password
// items in the desktop's keyring: find an item by its key, add one (or
// replace the password of the one that is there), change and read its
// password, give it the marks by which the program knows its own items, and
// delete it.
//
// To read a password: FindInternetPassword, then CopyPassword. To store one:
// CopyDefaultKeychain, AddInternetPassword with replace set, then the marks
// (SetCustomIcon, SetDescription). Keys are built by the callers: the host,
// the user, path "", the port, the protocol's code (IProtocol::Code) and
// kSecAuthenticationTypeDefault. Refused access (a locked keyring) gives
// empty results; failures raise OSError with the status as its code, and
// with no keyring at all lookups find nothing and stores raise
// errSecNotAvailable. Nothing is ever kept anywhere else.
#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

// A four-character code, the first character in the most significant byte.
typedef uint32_t OSType;

namespace Utilities {

// Protocol codes of internet passwords.
inline constexpr OSType kSecProtocolTypeFTP = 0x66747020;         // 'ftp '
inline constexpr OSType kSecProtocolTypeFTPS = 0x66747073;        // 'ftps'
inline constexpr OSType kSecProtocolTypeSSH = 0x73736820;         // 'ssh '
inline constexpr OSType kSecProtocolTypeFTPAccount = 0x66747061;  // 'ftpa'
// The authentication type of every item the program stores; 0 means any.
inline constexpr OSType kSecAuthenticationTypeDefault = 0x64666c74;  // 'dflt'

// Keychain statuses, raised as OSError codes.
inline constexpr int32_t errSecNotAvailable = -25291;  // no keyring can be reached
inline constexpr int32_t errSecAuthFailed = -25293;    // access refused: the keyring is locked
inline constexpr int32_t errSecDuplicateItem = -25299;
inline constexpr int32_t errSecItemNotFound = -25300;
inline constexpr int32_t errSecNoDefaultKeychain = -25307;
inline constexpr int32_t errSecInternalComponent = -2070;  // the keyring answered with another failure

// One keychain (a keyring of the desktop's).
class KeychainRef {
public:
    explicit KeychainRef(std::string objectPath) : mObjectPath(std::move(objectPath)) {}
    const std::string& ObjectPath() const { return mObjectPath; }

private:
    std::string mObjectPath;
};

// One internet-password item. Copies name the same item.
class KeychainItemRef {
public:
    explicit KeychainItemRef(std::string objectPath) : mObjectPath(std::move(objectPath)) {}
    const std::string& ObjectPath() const { return mObjectPath; }

    // The password's bytes, exactly as stored; empty when access is refused.
    boost::optional<std::string> CopyPassword() const;

    // The marks: creator, file type and the custom-icon flag.
    void SetCustomIcon(OSType creator, OSType fileType) const;
    // Empty when the item has no such mark.
    boost::optional<OSType> GetCustomIconCreator() const;
    boost::optional<OSType> GetCustomIconType() const;
    // The text the keyring shows for the item (its label).
    void SetDescription(const std::string& text) const;

    void Delete() const;

    friend bool operator==(const KeychainItemRef&, const KeychainItemRef&) = default;

private:
    std::string mObjectPath;
};

// The first item of the key in any keychain; for 'ftp ', 'ssh ' and 'ftps'
// an 'ftpa' item of the same server, account and path (any port, any
// authentication type) when there is none. Port 0 and authentication type 0
// match any. Never raises for a keychain status: empty instead.
boost::optional<KeychainItemRef> FindInternetPassword(const std::string& server, const std::string& account,
                                                      const std::string& path, uint16_t port, OSType protocol,
                                                      OSType authenticationType);

// The item of exactly this key (port and authentication type included) in
// the keychain: no fall-back to an 'ftpa' item. Empty when there is none or
// access is refused; raises OSError for other failures.
boost::optional<KeychainItemRef> FindExactInternetPassword(const KeychainRef& keychain, const std::string& server,
                                                           const std::string& account, const std::string& path,
                                                           uint16_t port, OSType protocol,
                                                           OSType authenticationType);

// Adds the item to the keychain. When the key is there already: with replace
// its password is changed and that item returned, without it raises
// errSecDuplicateItem. Empty when access is refused.
boost::optional<KeychainItemRef> AddInternetPassword(const KeychainRef& keychain, const std::string& server,
                                                     const std::string& account, const std::string& path,
                                                     uint16_t port, OSType protocol, OSType authenticationType,
                                                     const std::string& password, bool replace);

// Empty when access is refused.
boost::optional<KeychainItemRef> ModifyKeychainPassword(const KeychainItemRef& item, const std::string& password);

// The keychain new passwords go to.
KeychainRef CopyDefaultKeychain();

}  // namespace Utilities
