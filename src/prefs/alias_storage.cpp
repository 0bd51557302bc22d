#include "prefs/alias_storage.h"

template <>
platform::ValueRef ToStoredPreferenceValue<Utilities::Alias>(const Utilities::Alias& value)
{
    return platform::Data::Create(value.GetRecord());
}

template <>
boost::optional<Utilities::Alias> FromStoredPreferenceValue<Utilities::Alias>(const platform::ValueRef& stored)
{
    if (auto data = platform::As<platform::Data>(stored)) return Utilities::Alias(data->bytes());
    return boost::none;
}
