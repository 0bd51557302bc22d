#include "shortcuts/shortcut_keychain.h"

#include "core/error.h"
#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/user_action.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "system/application_lookup.h"
#include "system/applications_processes.h"
#include "system/keychain.h"

#include <exception>
#include <optional>

namespace {

// Whether the run has already been told that no keyring answers.
bool gNoKeyringReported = false;
uint64_t gKeychainCalls = 0;

// Counts one call into the keychain, for the figures of the benchmark.
template <class Result>
Result Counted(Result result)
{
    ++gKeychainCalls;
    return result;
}

// Whether the keyring already holds exactly this: the item of the key with
// the password and the program's marks. Reads are cheap; every write makes
// the keyring write itself out anew, which a save of a long list would do
// for every password again.
bool AlreadyStored(const Utilities::KeychainRef& keychain, const RemoteItemSpec& location,
                   const std::string& password)
{
    const auto item = Counted(Utilities::FindExactInternetPassword(
        keychain, location.GetHost(), location.GetUser(), "", location.GetPort(), location.GetProtocol()->Code(),
        Utilities::kSecAuthenticationTypeDefault));
    return item && Counted(item->CopyPassword()) == password &&
           Counted(item->GetCustomIconCreator()) == boost::optional<OSType>(Utilities::kLudraSignature) &&
           Counted(item->GetCustomIconType()) == boost::optional<OSType>(Utilities::kProcessTypeApplication);
}

void StorePassword(const Utilities::KeychainRef& keychain, const RemoteItemSpec& location,
                   const std::string& password)
{
    if (AlreadyStored(keychain, location, password)) return;
    const auto item = Counted(Utilities::AddInternetPassword(
        keychain, location.GetHost(), location.GetUser(), "", location.GetPort(),
        location.GetProtocol()->Code(), Utilities::kSecAuthenticationTypeDefault, password, true));
    // A keyring that refuses the item would drop the password unseen.
    if (!item) ThrowWithBacktrace(OSError(Utilities::errSecAuthFailed));
    // The password is safe by now: marks that fail to go on are only logged.
    try {
        gKeychainCalls += 2;  // the marks and the label
        Utilities::markKeychainItem(item);
    } catch (const std::exception&) {
        LogCurrentException();
    }
}

bool IsNoKeyring(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OSError& error) {
        // A service without a default keyring has nowhere to put a new
        // password either: the desktop's condition, as when none answers.
        return error.GetCode() == Utilities::errSecNotAvailable ||
               error.GetCode() == Utilities::errSecNoDefaultKeychain;
    } catch (...) {
        return false;
    }
}

}  // namespace

void StoreShortcutPasswordsInKeychain(const ShortcutCollectionPtr& collection)
{
    std::exception_ptr firstFailure;
    // Asked for once per save, at the first password.
    std::optional<Utilities::KeychainRef> keychain;
    for (uint32_t index = 0; index < collection->Count(); ++index) {
        const auto shortcut = collection->Get(index, {ShortcutCollectionPreferences::sortKey_None, false});
        const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
        const std::optional<std::string> password = location->GetPassword();
        if (!password || !location->GetProtocol() || !location->GetProtocol()->HasCode()) continue;
        // "user@" in an address reads as an empty password, which is what a
        // copied or retyped address without its password looks like: it
        // never replaces the password the keyring holds, nor stands in for
        // one.
        if (password->empty()) continue;
        try {
            if (!keychain) keychain = Counted(Utilities::CopyDefaultKeychain());
            StorePassword(*keychain, *location, *password);
        } catch (...) {
            LogCurrentException();
            const std::exception_ptr failure = std::current_exception();
            if (!firstFailure) firstFailure = failure;
            // Without any keyring no later password can be kept either.
            if (IsNoKeyring(failure)) break;
        }
    }
    if (!firstFailure) {
        // The keyring answered: a later loss of it is told again.
        if (keychain) gNoKeyringReported = false;
        return;
    }
    if (!IsNoKeyring(firstFailure)) std::rethrow_exception(firstFailure);
    // The list is saved: the missing keyring is the desktop's condition,
    // told once until a keyring answers again, not a failure of this save
    // or of every later one. The message says so rather than calling the
    // written list unsaved.
    if (gNoKeyringReported) return;
    gNoKeyringReported = true;
    try {
        std::rethrow_exception(firstFailure);
    } catch (...) {
        const ScopedUserAction action(LocalizedString(
            "The shortcuts were saved, but their passwords could not be kept in the keyring",
            "Saving shortcuts: the keyring took no password; the error's reason follows"));
        HandleCurrentException();
    }
}

uint64_t ShortcutKeychainCalls()
{
    return gKeychainCalls;
}
