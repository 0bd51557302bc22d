/*
 * Looks up, stores and deletes server passwords through the keychain functions, behind one
 * replaceable object. Callers reach it through GetConnectKeychain, which hands out whatever
 * InstallConnectKeychain put in last, or a plain ConnectKeychain made on first use. Storing marks
 * the item, and deletion acts only on an item whose creator is the program's signature.
 */
#include "ui/connect_keychain.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "system/application_lookup.h"
#include "system/applications_processes.h"
#include "system/keychain.h"

namespace {

std::unique_ptr<ConnectKeychain>& Installed()
{
    // The holder is never deleted, so the keychain can still be reached while other static objects
    // are being destroyed at exit.
    static auto* keychain = new std::unique_ptr<ConnectKeychain>(new ConnectKeychain);  // lives for the whole run
    return *keychain;
}

}  // namespace

boost::optional<std::string> ConnectKeychain::FindPassword(const std::string& host, const std::string& user,
                                                           uint16_t port, uint32_t protocolCode)
{
    const boost::optional<Utilities::KeychainItemRef> item = Utilities::FindInternetPassword(
        host, user, std::string(), port, protocolCode, Utilities::kSecAuthenticationTypeDefault);
    // A missing item ends the search before its mark is refreshed or its password copied.
    if (!item) return boost::none;
    Utilities::refreshKeychainItemMark(item);
    return item->CopyPassword();
}

void ConnectKeychain::StorePassword(const std::string& host, const std::string& user, uint16_t port,
                                    uint32_t protocolCode, const std::string& password)
{
    const Utilities::KeychainRef keychain = Utilities::CopyDefaultKeychain();
    const boost::optional<Utilities::KeychainItemRef> item =
        Utilities::AddInternetPassword(keychain, host, user, std::string(), port, protocolCode,
                                       Utilities::kSecAuthenticationTypeDefault, password, true);
    // Refused access stores nothing: that is a failure the user must hear of.
    if (!item) ThrowWithBacktrace(OSError(Utilities::errSecAuthFailed));
    Utilities::markKeychainItem(item);
}

bool ConnectKeychain::DeleteOwnPassword(const std::string& host, const std::string& user, uint16_t port,
                                        uint32_t protocolCode)
{
    const boost::optional<Utilities::KeychainItemRef> item =
        Utilities::FindExactInternetPassword(Utilities::CopyDefaultKeychain(), host, user, std::string(), port,
                                             protocolCode, Utilities::kSecAuthenticationTypeDefault);
    // An item with another creator is reported just like a missing one and stays in the keychain.
    if (!item || item->GetCustomIconCreator() != Utilities::kLudraSignature) return false;
    item->Delete();
    return true;
}

ConnectKeychain& GetConnectKeychain() { return *Installed(); }

// The assignment destroys the keychain installed before, so a reference obtained earlier from
// GetConnectKeychain must not be used after this call.
void InstallConnectKeychain(std::unique_ptr<ConnectKeychain> keychain)
{
    Installed() = keychain ? std::move(keychain) : std::make_unique<ConnectKeychain>();
}
