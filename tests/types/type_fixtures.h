// Records for the type tests: types of the user's settings (the source the
// registry asks after the system's declarations), put in place before a test
// asks for them, and a fresh registry for every test.
#pragma once

#include "platform/uniform_types.h"
#include "platform/user_defaults.h"
#include "types/standard_types.h"
#include "types/type_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace types_test {

inline void AddUserType(const std::string& identifier, const std::vector<std::string>& superTypeIdentifiers,
                        std::optional<std::vector<std::string>> extensions = std::nullopt, TypeSettings settings = {},
                        std::optional<std::vector<FileType>> fileTypes = std::nullopt)
{
    std::vector<LazyType> superTypes;
    for (const std::string& superType : superTypeIdentifiers) superTypes.emplace_back(superType);
    auto record = std::make_shared<AbstractType::Impl>(kLevelUser, true, identifier, std::move(superTypes),
                                                       std::move(extensions), std::move(fileTypes), std::move(settings));
    AbstractType::Registry::GetUserTypeSettings().insert_or_assign(identifier, AbstractType(record));
}

template <class T>
TypeSetting<T> UserValue(T value)
{
    return TypeSetting<T>(kLevelUser, std::move(value));
}

// Every test starts with an empty cache, no user types and the system's
// declarations present.
class TypeTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        platform::SetUniformTypesAvailableForTesting(true);
        // The types an earlier case stored (program-dynamic types keep
        // their records) would come back as the user's own.
        platform::UserDefaults& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
        defaults.removeValue("Types v2");
        defaults.removeValue("Types");
        AbstractType::Registry::GetUserTypeSettings().clear();
        AbstractType::Registry::GetBuiltinTypeSettings().clear();
        AbstractType::Registry::FlushCaches();
    }
};

}  // namespace types_test
