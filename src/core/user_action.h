// The current user action: what the user was doing, the first half of every
// error message ("Preferences could not be saved" ... "because ..."). One
// program-wide text, used on the main thread.
#pragma once

#include <string>

// "The action could not be completed", localized; looked up on every call.
std::string DefaultUserActionDescription();

std::string CurrentUserActionDescription();

// Sets the current user action for its lifetime, then restores the one it
// found. Nested scopes restore in reverse order.
class ScopedUserAction {
public:
    explicit ScopedUserAction(std::string description);
    ~ScopedUserAction();
    ScopedUserAction(const ScopedUserAction&) = delete;
    ScopedUserAction& operator=(const ScopedUserAction&) = delete;

private:
    std::string mSaved;
};
