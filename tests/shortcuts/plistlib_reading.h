// What python3's plistlib makes of property-list files: an outside reader's
// view of what the shortcut library writes, and a maker of fixtures that
// the library did not write itself.
#pragma once

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace shortcut_fixtures {

// The file as sorted JSON (reals keep their ".0", integers do not), or with
// a key, only that key's value.
inline std::string PlistlibReading(const std::filesystem::path& file, const std::string& key = "")
{
    const std::string select = key.empty() ? "" : "[\"" + key + "\"]";
    const auto result = test_support::RunCommand(
        "/usr/bin/python3 -c 'import json, plistlib, sys; "
        "print(json.dumps(plistlib.load(open(sys.argv[1], \"rb\"))" + select + ", sort_keys=True))' '" +
        file.string() + "'");
    EXPECT_EQ(result.status, 0) << "python3 is needed: apt-get install python3";
    return result.output;
}

// Writes the Python expression's value as a property list, XML or binary.
inline void PlistlibWrite(const std::filesystem::path& file, const std::string& pythonValue, bool binary)
{
    test_support::WriteFile(file.string() + ".py", "import plistlib, sys\nvalue = " + pythonValue +
                                                       "\nplistlib.dump(value, open(sys.argv[1], 'wb'), fmt=plistlib." +
                                                       (binary ? "FMT_BINARY" : "FMT_XML") + ")\n");
    const auto result = test_support::RunCommand("/usr/bin/python3 '" + file.string() + ".py' '" + file.string() + "'");
    ASSERT_EQ(result.status, 0) << "python3 is needed: apt-get install python3";
}

}  // namespace shortcut_fixtures
