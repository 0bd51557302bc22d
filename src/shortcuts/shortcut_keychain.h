// The passwords of a shortcut list go to the keyring, never into a stored
// list: every save of a list stores each shortcut's password there.
#pragma once

#include "shortcuts/shortcut_collection.h"

// For each shortcut in stored order whose address holds a password (not an empty one) and
// whose protocol has a keychain code: the internet password (host, user,
// port, protocol code) replaces or joins the keyring's, marked as the
// application's. The shortcuts are not changed. Every password is tried;
// then the first failure is raised (OSError errSecAuthFailed for a locked
// keyring), so a caller never reports a password as kept that was not.
void StoreShortcutPasswordsInKeychain(const ShortcutCollectionPtr& collection);
