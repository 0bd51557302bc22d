// A folder given by a variable of the process environment ("DownloadFolder"
// names the download folder, whatever the user defaults hold): the folder is
// made when missing, with its parents. Read-only. A variable that is unset
// or empty, or that names something that is not a folder and cannot be
// made one, yields nothing, so that the preference's next storage is used.
#pragma once

#include "prefs/preference_storage.h"

#include "system/alias.h"

#include <string>

template <class T>
class EnvironmentPreferenceStorage;

template <>
class EnvironmentPreferenceStorage<Utilities::Alias> : public PreferenceStoragePolicy<Utilities::Alias> {
public:
    explicit EnvironmentPreferenceStorage(const std::string& variable) : mVariable(variable) {}

    boost::optional<Utilities::Alias> Read() override;
    bool IsWritable() override { return false; }

private:
    std::string mVariable;
};
