// Keyed archives written by keyed_archiver.py (Python's plistlib) for the
// archive reader's tests: an outside writer, in either property-list form.
#pragma once

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace keyed_archive_fixture {

// Binary first, then XML: each test runs in both forms.
inline constexpr bool kBinaryAndXml[] = {true, false};

inline const char* FormName(bool binary)
{
    return binary ? "binary" : "xml";
}

// The bytes of the archive that the Python source describes (see the
// script's own help: "root = ..." or "plist = ...").
inline std::string ArchiveBytes(const std::string& pythonSource, bool binary)
{
    const auto folder = test_support::MakeScratchFolder("archive");
    const auto source = folder / "source.py";
    const auto archive = folder / (binary ? "archive.bplist" : "archive.plist");
    test_support::WriteFile(source, pythonSource + "\n");
    const auto script =
        test_support::SourceFolder() / "tests" / "support" / "keyed_archiver.py";
    const auto result = test_support::RunCommand("/usr/bin/python3 '" + script.string() + "' " +
                                                 (binary ? "binary" : "xml") + " '" + archive.string() + "' '" +
                                                 source.string() + "' 2>&1");
    EXPECT_EQ(result.status, 0) << "python3 is needed (apt-get install python3): " << result.output;
    return result.status == 0 ? test_support::ReadFile(archive) : std::string();
}

}  // namespace keyed_archive_fixture
