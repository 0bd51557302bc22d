#include "prefs/preference.h"

#include "prefs/user_defaults_storage.h"

#include "core/assertion.h"
#include "core/exception_logging.h"

#include <exception>
#include <vector>

std::vector<PreferenceBase*>& GetPreferenceRegistry()
{
    // Function-local, so preferences built during static initialisation in
    // any file find it ready; never destroyed, so preferences destroyed at
    // exit still find it.
    static auto* registry = new std::vector<PreferenceBase*>;
    return *registry;
}

void RegisterPreference(PreferenceBase* preference)
{
    GetPreferenceRegistry().push_back(preference);
}

PreferenceBase::PreferenceBase()
{
    RegisterPreference(this);
}

PreferenceBase::~PreferenceBase()
{
    std::erase(GetPreferenceRegistry(), this);
}

void ResetPreferencesForTesting()
{
    for (PreferenceBase* preference : GetPreferenceRegistry()) preference->Forget();
    PreferenceStorageDetail::StartNewRun();
}

void LoadAllPreferences()
{
    for (PreferenceBase* preference : GetPreferenceRegistry()) {
        if (preference->IsLoadedAtStart()) preference->Load();
    }
}

void SaveAllPreferences()
{
    std::exception_ptr firstFailure;
    for (PreferenceBase* preference : GetPreferenceRegistry()) {
        try {
            preference->Flush();
        } catch (...) {
            LogCurrentException();
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}

void FailPreferenceWithoutValue(const char* function, const char* file, long line)
{
    AssertionFailed("false", function, file, line);
}

void FailUnwritablePreferenceStorage(const char* function, const char* file, long line)
{
    AssertionFailed("false", function, file, line);
}
