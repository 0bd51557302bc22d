#include "prefs/preference.h"

#include "core/assertion.h"
#include "core/exception_logging.h"

#include <exception>

std::vector<PreferenceBase*>& GetPreferenceRegistry()
{
    // Function-local, so preferences built during static initialisation in
    // any file find it ready.
    static std::vector<PreferenceBase*> registry;
    return registry;
}

void RegisterPreference(PreferenceBase* preference)
{
    GetPreferenceRegistry().push_back(preference);
}

PreferenceBase::PreferenceBase()
{
    RegisterPreference(this);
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
