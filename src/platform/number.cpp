// Numbers that keep their stored type, converted on reading as C converts.
#include "platform/value.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// A real converted to an integer type: toward zero, saturating at the range;
// NaN gives 0. (A plain cast is undefined outside the range.)
template <class Int>
Int SaturatingFromReal(double real)
{
    if (std::isnan(real)) return 0;
    constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^(bits-1): the first value above the range, exact as a double.
    constexpr double kHighLimit = -kLow;
    if (real <= kLow) return std::numeric_limits<Int>::min();
    if (real >= kHighLimit) return std::numeric_limits<Int>::max();
    return static_cast<Int>(real);
}

// A double rounded to float. With IEEE floats every double lies between two
// float values (infinity included), so the cast is defined: values beyond
// the float range become infinite.
float ToFloat(double real)
{
    return static_cast<float>(real);
}

// An integer narrowed to the type's width: the low bits, as C keeps them.
int64_t NarrowInteger(NumberType type, int64_t value)
{
    switch (type) {
    case NumberType::SInt8: return static_cast<int8_t>(value);
    case NumberType::SInt16: return static_cast<int16_t>(value);
    case NumberType::SInt32: return static_cast<int32_t>(value);
    default: return value;
    }
}

bool IsRealType(NumberType type)
{
    return type == NumberType::Float32 || type == NumberType::Float64;
}

}  // namespace

Number::Number(NumberType type, int64_t integer, double real)
    : Object(ValueKind::Number), mType(type), mInteger(integer), mReal(real)
{
}

NumberRef Number::Create(NumberType type, int64_t value)
{
    if (type == NumberType::Float32) return NumberRef(new Number(type, 0, ToFloat(static_cast<double>(value))));
    if (type == NumberType::Float64) return NumberRef(new Number(type, 0, static_cast<double>(value)));
    return NumberRef(new Number(type, NarrowInteger(type, value), 0));
}

NumberRef Number::CreateReal(NumberType type, double value)
{
    if (type == NumberType::Float32) return NumberRef(new Number(type, 0, ToFloat(value)));
    if (type == NumberType::Float64) return NumberRef(new Number(type, 0, value));
    int64_t integer = 0;
    switch (type) {
    case NumberType::SInt8: integer = SaturatingFromReal<int8_t>(value); break;
    case NumberType::SInt16: integer = SaturatingFromReal<int16_t>(value); break;
    case NumberType::SInt32: integer = SaturatingFromReal<int32_t>(value); break;
    default: integer = SaturatingFromReal<int64_t>(value); break;
    }
    return NumberRef(new Number(type, integer, 0));
}

NumberRef Number::CreateUInt64(uint64_t value)
{
    auto* number = new Number(NumberType::SInt64, static_cast<int64_t>(value), 0);
    number->mAboveSigned64 = value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return NumberRef(number);
}

int8_t Number::toInt8() const
{
    return IsRealType(mType) ? SaturatingFromReal<int8_t>(mReal) : static_cast<int8_t>(mInteger);
}

int16_t Number::toInt16() const
{
    return IsRealType(mType) ? SaturatingFromReal<int16_t>(mReal) : static_cast<int16_t>(mInteger);
}

int32_t Number::toInt32() const
{
    return IsRealType(mType) ? SaturatingFromReal<int32_t>(mReal) : static_cast<int32_t>(mInteger);
}

int64_t Number::toInt64() const
{
    return IsRealType(mType) ? SaturatingFromReal<int64_t>(mReal) : mInteger;
}

float Number::toFloat() const
{
    if (mAboveSigned64) return static_cast<float>(toUInt64());
    return IsRealType(mType) ? ToFloat(mReal) : static_cast<float>(mInteger);
}

double Number::toDouble() const
{
    if (mAboveSigned64) return static_cast<double>(toUInt64());
    return IsRealType(mType) ? mReal : static_cast<double>(mInteger);
}

}  // namespace platform
