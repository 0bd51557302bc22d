#include "core/user_action.h"

#include "core/localized_string.h"

namespace {

// Created on first use with the default text; never destroyed, so error
// messages built by exit handlers still find it.
DeferredText& UserAction()
{
    static auto* action = new DeferredText(DefaultUserActionDescription());
    return *action;
}

}  // namespace

std::string DefaultUserActionDescription()
{
    return LocalizedString("The action could not be completed",
                           "Default failure description, used when no more specific description is available");
}

std::string CurrentUserActionDescription()
{
    return UserAction().str();
}

DeferredText CurrentUserAction()
{
    return UserAction();
}

ScopedUserAction::ScopedUserAction(DeferredText description)
    : mSaved(UserAction())
{
    UserAction() = std::move(description);
}

ScopedUserAction::~ScopedUserAction()
{
    UserAction() = std::move(mSaved);
}
