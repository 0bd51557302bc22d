// The passwords of a shortcut list go to the keyring, never into a stored
// list: every save of a list stores each shortcut's password there.
#pragma once

#include "shortcuts/shortcut_collection.h"

// For each shortcut in stored order whose address holds a password that is
// not empty and whose protocol has a keychain code (FTP, FTPS, SFTP; never a
// web or SOCKS address): the internet password (host, user, path "", port,
// protocol code, the default authentication type) replaces the keyring's or
// joins it, marked as the program's with the label "Ludra password". The
// shortcuts are not changed, and a list without passwords makes no keychain
// call.
//
// Every password is tried; a failure does not skip the ones after it. Then
// the first failure is raised, once for the save (OSError errSecAuthFailed
// for a keyring that refused an item). A desktop without any keyring
// (errSecNotAvailable) or without a default one (errSecNoDefaultKeychain)
// ends the pass at once, since nothing can be kept, and is no failure of the
// save: the first time it goes to the active error handler
// (HandleCurrentException) as "The shortcuts were saved, but their passwords
// could not be kept in the keyring", later it is only logged until a keyring
// answers again; every password is stored again at the first save after a
// keyring answers.
void StoreShortcutPasswordsInKeychain(const ShortcutCollectionPtr& collection);

// A password the keyring already holds under its key, marked as the
// program's, is left as it is: only changed passwords are written.
//
// The number of keychain calls the pass has made in this run (for the
// benchmark's figures).
uint64_t ShortcutKeychainCalls();
