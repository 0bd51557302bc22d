// The current user action: what the user was doing, the first half of every
// error message ("Preferences could not be saved" ... "because ..."). One
// program-wide text, used on the main thread.
#pragma once

#include "core/deferred_text.h"

#include <string>

// "The action could not be completed", localized; looked up on every call.
std::string DefaultUserActionDescription();

std::string CurrentUserActionDescription();
// The same, unmade until someone reads it: for keeping it across callbacks.
DeferredText CurrentUserAction();

// Sets the current user action for its lifetime, then restores the one it
// found. Nested scopes restore in reverse order. A deferred description is
// made only if an error message asks for it.
class ScopedUserAction {
public:
    explicit ScopedUserAction(DeferredText description);
    ~ScopedUserAction();
    ScopedUserAction(const ScopedUserAction&) = delete;
    ScopedUserAction& operator=(const ScopedUserAction&) = delete;

private:
    DeferredText mSaved;
};
