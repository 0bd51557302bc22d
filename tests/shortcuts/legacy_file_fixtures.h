// Byte fixtures for the readers of the legacy text files: the bytes written to
// a file of a scratch folder and read, and the damaged-file error expected of
// a table of them.
#pragma once

#include "core/error.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shortcut_fixtures {

using FileReader = ShortcutCollectionSavedDataPtr (*)(const Utilities::FileRef&);

inline ShortcutCollectionSavedDataPtr ReadBytes(FileReader reader, const std::string& bytes,
                                                const std::string& name = "Bookmarks")
{
    const auto path = test_support::MakeScratchFolder("legacy") / name;
    test_support::WriteFile(path, bytes);
    return reader(Utilities::FileRef(path.string(), false));
}

struct ByteCase {
    const char* what;
    std::string bytes;
};

// Every case fails as a whole with "the shortcuts file is damaged".
inline void ExpectDamaged(FileReader reader, const std::vector<ByteCase>& cases)
{
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadBytes(reader, c.bytes);
            ADD_FAILURE() << "the file must not read";
        } catch (const Error& error) {
            EXPECT_EQ(error.GetMessage(), "the shortcuts file is damaged");
        }
    }
}

}  // namespace shortcut_fixtures
