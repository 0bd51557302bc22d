#include "shortcuts/shortcut_keychain.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "system/applications_processes.h"
#include "system/keychain.h"

#include <exception>

namespace {

void StorePassword(const RemoteItemSpec& location, const std::string& password)
{
    const auto item = Utilities::AddInternetPassword(
        Utilities::CopyDefaultKeychain(), location.GetHost(), location.GetUser(), "", location.GetPort(),
        location.GetProtocol()->Code(), Utilities::kSecAuthenticationTypeDefault, password, true);
    if (!item) ThrowWithBacktrace(OSError(Utilities::errSecAuthFailed));
    // The password is safe by now: marks that fail to go on are only logged.
    try {
        Utilities::markKeychainItem(item);
    } catch (const std::exception&) {
        LogCurrentException();
    }
}

}  // namespace

void StoreShortcutPasswordsInKeychain(const ShortcutCollectionPtr& collection)
{
    std::exception_ptr firstFailure;
    for (uint32_t index = 0; index < collection->Count(); ++index) {
        const auto shortcut = collection->Get(index, {ShortcutCollectionPreferences::sortKey_None, false});
        const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
        const std::optional<std::string> password = location->GetPassword();
        // An address without a password may still carry an empty one.
        if (!password || password->empty() || !location->GetProtocol() || !location->GetProtocol()->HasCode()) continue;
        try {
            StorePassword(*location, *password);
        } catch (...) {
            LogCurrentException();
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}
