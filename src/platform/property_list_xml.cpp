/*
 * Turns a tree of values into property-list XML text. XmlPropertyList writes the header and hands
 * the root to AppendValue, which calls itself for array items and dictionary values, adding one
 * tab of indent per level and appending to a single string; small helpers build the text of
 * numbers, dates and data. The writer does not check dates itself, so XmlCanHold, a separate walk
 * over the same tree, has to accept the value first. Nothing is kept between calls.
 */
#include "platform/property_list_xml.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// 0001-01-01T00:00:00Z and 10000-01-01T00:00:00Z in seconds since 2001.
constexpr double kFirstDate = -63113904000.0;
constexpr double kEndOfLastYear = 252423993600.0;

// Quotes stay as they are because the text only goes between tags, never into an attribute.
// Working byte by byte is sound for UTF-8: the bytes of a multi-byte character are all 0x80 or
// above and match no case.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
}

// The shortest text that reads back as the same double; "nan", "inf" and
// "-inf" as Python writes them.
std::string RealText(double real)
{
    if (std::isnan(real)) return "nan";
    if (std::isinf(real)) return real < 0 ? "-inf" : "inf";
    char buffer[32];
    // The shortest form of a double needs at most 24 characters, so the buffer suffices. to_chars
    // writes no terminating NUL; result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, real);
    return std::string(buffer, result.ptr);
}

std::string IntegerText(const Number& number)
{
    char buffer[24];
    // Values from 9223372036854775808 up do not fit int64_t and take the unsigned branch. Either
    // way the longest text has 20 characters.
    auto result = number.isAboveSigned64()
                      ? std::to_chars(buffer, buffer + sizeof buffer, number.toUInt64())
                      : std::to_chars(buffer, buffer + sizeof buffer, number.toInt64());
    return std::string(buffer, result.ptr);
}

// Days since 1970-01-01 to a civil date in the proleptic Gregorian calendar.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day)
{
    // Day 0 moves to 0000-03-01, so years run from March and a leap day comes last. For
    // 2001-01-01, days is 11323 and becomes 730791: era 5, dayOfEra 306, yearOfEra 0, monthIndex
    // 10, which gives day 1, month 1 and year 2000 + 1.
    days += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down: -1 gives
    // era -1 and dayOfEra 146096, never a negative unsigned value.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Whole seconds, UTC, four-digit years (the year 1 as "0001").
std::string DateText(double secondsSince2001)
{
    constexpr int64_t k1970To2001 = 978307200;
    // Rounding down keeps fractions before 2001 in the right second: -0.5 becomes -1, thus
    // 2000-12-31T23:59:59. Converting NaN or a huge double to int64_t is undefined, hence the need
    // for XmlCanHold beforehand.
    const auto unixSeconds = static_cast<int64_t>(std::floor(secondsSince2001)) + k1970To2001;
    int64_t days = unixSeconds / 86400;
    int64_t secondOfDay = unixSeconds % 86400;
    // Before 1970 the remainder can be negative: -1 gives day 0 and second -1, corrected to day -1
    // and second 86399.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                  month, day, static_cast<long long>(secondOfDay / 3600),
                  static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    return buffer;
}

std::string Base64Lines(std::string_view bytes, const std::string& indent)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Without the cast to unsigned char, a byte of 0x80 or above could be sign-extended and
        // spoil the other bits of the group.
        uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        encoded += kDigits[(group >> 18) & 63];
        encoded += kDigits[(group >> 12) & 63];
        encoded += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        encoded += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    std::string lines;
    constexpr size_t kLineLength = 68;
    // 68 is a multiple of four, so no group is split across lines: 60 bytes encode to 80
    // characters, written as 68 and 12. Empty data yields no line.
    for (size_t i = 0; i < encoded.size(); i += kLineLength) {
        lines += indent;
        lines += encoded.substr(i, kLineLength);
        lines += '\n';
    }
    return lines;
}

// Each kind that is written starts at the given indent and ends with a newline, which lets
// containers join their items without separators. Recursion goes one call deeper per nesting
// level.
void AppendValue(std::string& out, const Object& value, const std::string& indent)
{
    out += indent;
    switch (value.kind()) {
    case ValueKind::String:
        out += "<string>";
        AppendEscaped(out, static_cast<const String&>(value).utf8());
        out += "</string>\n";
        return;
    case ValueKind::Number: {
        const auto& number = static_cast<const Number&>(value);
        if (number.isReal()) {
            out += "<real>" + RealText(number.toDouble()) + "</real>\n";
        } else {
            out += "<integer>" + IntegerText(number) + "</integer>\n";
        }
        return;
    }
    case ValueKind::Boolean:
        out += static_cast<const Boolean&>(value).value() ? "<true/>\n" : "<false/>\n";
        return;
    case ValueKind::Data:
        out += "<data>\n" + Base64Lines(static_cast<const Data&>(value).view(), indent) + indent + "</data>\n";
        return;
    case ValueKind::Date:
        out += "<date>" + DateText(static_cast<const Date&>(value).secondsSince2001()) + "</date>\n";
        return;
    case ValueKind::Array: {
        const auto& array = static_cast<const Array&>(value);
        if (array.begin() == array.end()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const auto& item : array) AppendValue(out, *item, indent + '\t');
        out += indent + "</array>\n";
        return;
    }
    case ValueKind::Dictionary: {
        const auto& dictionary = static_cast<const Dictionary&>(value);
        if (dictionary.entries().empty()) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        for (const auto& [key, item] : dictionary) {
            out += indent + "\t<key>";
            AppendEscaped(out, key);
            out += "</key>\n";
            AppendValue(out, *item, indent + '\t');
        }
        out += indent + "</dict>\n";
        return;
    }
    case ValueKind::Uid:
        out += "<dict>\n" + indent + "\t<key>CF$UID</key>\n" + indent + "\t<integer>" +
               std::to_string(static_cast<const Uid&>(value).index()) + "</integer>\n" + indent + "</dict>\n";
        return;
    case ValueKind::Url:
    case ValueKind::Uuid:
        return;  // never reached: IsPropertyListValue refuses them
    }
}

}  // namespace

bool XmlCanHold(const Object& value)
{
    switch (value.kind()) {
    case ValueKind::Date: {
        // The years 1 to 9999, the ones a four-digit year can name.
        const double seconds = static_cast<const Date&>(value).secondsSince2001();
        // Both comparisons are false for NaN, so it is refused. The upper bound is exclusive:
        // 252423993599.5 still rounds down to 9999-12-31T23:59:59.
        return seconds >= kFirstDate && seconds < kEndOfLastYear;
    }
    case ValueKind::Array:
        for (const auto& item : static_cast<const Array&>(value)) {
            // Null items are passed over, not refused, so a true result does not promise their
            // absence; AppendValue dereferences each item.
            if (item && !XmlCanHold(*item)) return false;
        }
        return true;
    case ValueKind::Dictionary:
        for (const auto& [key, item] : static_cast<const Dictionary&>(value)) {
            if (item && !XmlCanHold(*item)) return false;
        }
        return true;
    // Kinds without an XML form also land here and give true, so this does not replace
    // IsPropertyListValue.
    default:
        return true;
    }
}

std::string XmlPropertyList(const Object& value)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    AppendValue(out, value, "");
    out += "</plist>\n";
    return out;
}

}  // namespace platform
