#include "prefs/user_defaults_storage.h"

#include "prefs/preference_sync_list.h"

#include "platform/user_defaults.h"

#include <atomic>
#include <cstdint>
#include <cstring>

using platform::As;
using platform::Number;
using platform::NumberType;
using platform::ValueRef;

namespace PreferenceStorageDetail {

ValueRef CopyAppValue(const std::string& key, const std::string& applicationID)
{
    return platform::UserDefaults::Domain(applicationID).copyValue(key);
}

void SetAppValue(const std::string& key, const ValueRef& value, const std::string& applicationID)
{
    platform::UserDefaults::Domain(applicationID).setValue(key, value);
}

void SynchronizeDomain(const std::string& applicationID)
{
    // A failed write leaves the changes pending in the domain; the
    // application-wide synchronisation at quit reports it.
    (void)platform::UserDefaults::Domain(applicationID).synchronize();
}

void EditSyncList(const std::string& key, const std::string& applicationID, bool allowSync)
{
    if (allowSync) {
        IncludePreferenceKeyInSync(key, applicationID);
    } else {
        ExcludePreferenceKeyFromSync(key, applicationID);
    }
}

namespace {
std::atomic<uint64_t> gRun{1};
}  // namespace

uint64_t CurrentRun()
{
    return gRun.load();
}

void StartNewRun()
{
    ++gRun;
}

}  // namespace PreferenceStorageDetail

namespace {

platform::NumberRef AsNumber(const ValueRef& stored)
{
    return As<Number>(stored);
}

const char* const kRectKeys[4] = {"Top", "Left", "Bottom", "Right"};

}  // namespace

template <>
ValueRef ToStoredPreferenceValue<short>(const short& value)
{
    return Number::Create(NumberType::SInt16, value);
}
template <>
boost::optional<short> FromStoredPreferenceValue<short>(const ValueRef& stored)
{
    if (auto number = AsNumber(stored)) return number->toInt16();
    return boost::none;
}

template <>
ValueRef ToStoredPreferenceValue<unsigned short>(const unsigned short& value)
{
    return Number::Create(NumberType::SInt32, value);
}
template <>
boost::optional<unsigned short> FromStoredPreferenceValue<unsigned short>(const ValueRef& stored)
{
    if (auto number = AsNumber(stored)) return static_cast<unsigned short>(number->toInt32() & 0xFFFF);
    return boost::none;
}

template <>
ValueRef ToStoredPreferenceValue<int>(const int& value)
{
    return Number::Create(NumberType::SInt32, value);
}
template <>
boost::optional<int> FromStoredPreferenceValue<int>(const ValueRef& stored)
{
    if (auto number = AsNumber(stored)) return number->toInt32();
    return boost::none;
}

template <>
ValueRef ToStoredPreferenceValue<unsigned int>(const unsigned int& value)
{
    return Number::Create(NumberType::SInt64, static_cast<int64_t>(value));
}
template <>
boost::optional<unsigned int> FromStoredPreferenceValue<unsigned int>(const ValueRef& stored)
{
    if (auto number = AsNumber(stored)) return static_cast<unsigned int>(number->toInt64() & 0xFFFFFFFF);
    return boost::none;
}

template <>
ValueRef ToStoredPreferenceValue<long long>(const long long& value)
{
    return Number::Create(NumberType::SInt64, value);
}
template <>
boost::optional<long long> FromStoredPreferenceValue<long long>(const ValueRef& stored)
{
    if (auto number = AsNumber(stored)) return static_cast<long long>(number->toInt64());
    return boost::none;
}

template <>
ValueRef ToStoredPreferenceValue<double>(const double& value)
{
    return Number::CreateReal(NumberType::Float64, value);
}
template <>
boost::optional<double> FromStoredPreferenceValue<double>(const ValueRef& stored)
{
    if (auto number = AsNumber(stored)) return number->toDouble();
    return boost::none;
}

template <>
ValueRef ToStoredPreferenceValue<bool>(const bool& value)
{
    return platform::Boolean::From(value);
}
template <>
boost::optional<bool> FromStoredPreferenceValue<bool>(const ValueRef& stored)
{
    if (auto boolean = As<platform::Boolean>(stored)) return boolean->value();
    if (auto number = AsNumber(stored)) return number->toInt32() != 0;
    return boost::none;
}

template <>
ValueRef ToStoredPreferenceValue<Rect>(const Rect& value)
{
    const int16_t coordinates[4] = {value.top, value.left, value.bottom, value.right};
    platform::DictionaryBuilder dictionary;
    for (int i = 0; i < 4; ++i) dictionary.set(kRectKeys[i], Number::Create(NumberType::SInt16, coordinates[i]));
    return dictionary.build();
}
template <>
boost::optional<Rect> FromStoredPreferenceValue<Rect>(const ValueRef& stored)
{
    auto dictionary = As<platform::Dictionary>(stored);
    if (!dictionary) return boost::none;
    int16_t coordinates[4];
    for (int i = 0; i < 4; ++i) {
        auto number = AsNumber(dictionary->find(kRectKeys[i]));
        if (!number) return boost::none;
        coordinates[i] = number->toInt16();
    }
    return Rect{coordinates[0], coordinates[1], coordinates[2], coordinates[3]};
}

template <>
ValueRef ToStoredPreferenceValue<std::string>(const std::string& value)
{
    // A string holds no NUL and only UTF-8; any other text is kept as data,
    // so that it reads back byte for byte instead of vanishing from the store.
    if (value.find('\0') == std::string::npos) {
        if (auto text = platform::String::Create(value)) return text;
    }
    return platform::Data::Create(std::string_view(value));
}
template <>
boost::optional<std::string> FromStoredPreferenceValue<std::string>(const ValueRef& stored)
{
    if (auto text = As<platform::String>(stored)) return text->utf8();
    if (auto data = As<platform::Data>(stored)) return std::string(data->view());
    return boost::none;
}
