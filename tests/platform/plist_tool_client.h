// Runs plist_tool.py (Python's plistlib) from the property-list tests: values
// cross over as typed JSON, so a test can tell an integer from a real and a
// boolean from a number on the other side.
#pragma once

#include "platform/value.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace plist_tool {

inline std::filesystem::path ToolPath()
{
    return test_support::SourceFolder() / "tests" / "platform" / "plist_tool.py";
}

inline void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // An escape is six characters and the ending NUL. The unsigned cast in the condition
            // keeps UTF-8 bytes such as 0xC3 from counting as negative and so as control
            // characters.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

inline std::string Hex(std::string_view bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        // Without the cast a byte above 0x7F could be negative and index outside the digits; 0xE9
        // gives "e9".
        auto byte = static_cast<unsigned char>(c);
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

// The typed JSON that plist_tool.py reads and compares.
inline std::string Spec(const platform::Object& value)
{
    using namespace platform;
    // Each value becomes an object with one key that names its type. Arrays and dictionaries call
    // this function for their items, which must not be null because they are dereferenced.
    std::string out;
    switch (value.kind()) {
    case ValueKind::Number: {
        const auto& number = static_cast<const Number&>(value);
        if (number.isReal()) {
            // The bits are sent as 16 hex digits, so 1.5 is "3ff8000000000000". JSON has no
            // infinity, and decimal text could lose the last bits.
            double real = number.toDouble();
            uint64_t bits;
            std::memcpy(&bits, &real, sizeof bits);
            char text[32];
            std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
            return std::string("{\"real\":\"") + text + "\"}";
        }
        // Has to come before the signed branch, where 2^64 - 1 does not fit.
        if (number.isAboveSigned64()) return "{\"int\":" + std::to_string(number.toUInt64()) + "}";
        return "{\"int\":" + std::to_string(number.toInt64()) + "}";
    }
    case ValueKind::Boolean:
        return static_cast<const Boolean&>(value).value() ? "{\"bool\":true}" : "{\"bool\":false}";
    case ValueKind::Data:
        return "{\"data\":\"" + Hex(static_cast<const Data&>(value).view()) + "\"}";
    case ValueKind::Date:
        // Whole microseconds, so that a date compares exactly: 12.5 seconds is written as
        // 12500000.
        return "{\"date\":" +
               std::to_string(std::llround(static_cast<const Date&>(value).secondsSince2001() * 1e6)) + "}";
    case ValueKind::String:
        out = "{\"string\":";
        AppendJsonString(out, static_cast<const String&>(value).utf8());
        return out + "}";
    case ValueKind::Array: {
        out = "{\"array\":[";
        bool first = true;
        for (const auto& item : static_cast<const Array&>(value)) {
            if (!first) out += ',';
            first = false;
            out += Spec(*item);
        }
        return out + "]}";
    }
    case ValueKind::Dictionary: {
        out = "{\"dict\":{";
        bool first = true;
        for (const auto& [key, item] : static_cast<const Dictionary&>(value)) {
            if (!first) out += ',';
            first = false;
            AppendJsonString(out, key);
            out += ':';
            out += Spec(*item);
        }
        return out + "}}";
    }
    default:
        // Reached by kinds without a case above, such as a UID. The failure does not stop the
        // test, and "null" keeps the JSON around it well formed.
        ADD_FAILURE() << "no typed JSON for " << value.kindName();
        return "null";
    }
}

// Runs the tool with the given arguments (already quoted); the value, when
// given, is passed as a spec file. Returns the exit status and output.
inline test_support::CommandResult Run(const std::string& arguments, const platform::Object* value = nullptr)
{
    // The arguments go to the shell as they are, so a caller passes paths through Quoted().
    std::string commandLine = "/usr/bin/python3 '" + ToolPath().string() + "' " + arguments;
    if (value != nullptr) {
        auto specFile = test_support::MakeScratchFolder("spec") / "value.json";
        test_support::WriteFile(specFile, Spec(*value));
        // The spec goes last, the same place in which callers with a spec file of their own put
        // it.
        commandLine += " '" + specFile.string() + "'";
    }
    // Standard error is merged into the output, so a Python traceback appears in the failure
    // message.
    return test_support::RunCommand(commandLine + " 2>&1");
}

// Keeps blanks and dollar signs from the shell. The path itself must not hold a single quote,
// which would end the quoting.
inline std::string Quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

}  // namespace plist_tool
