// A listing entry's name is held whole or not at all: a cut name would name
// another item on the server.
#include "model/coded_ffname.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodedFFname, NamesAreKeptWholeOrRefused)
{
    const std::string e = "\xC3\xA9";  // two bytes of UTF-8
    struct Case {
        const char* what;
        std::string name;
        bool kept;
    } const cases[] = {
        {"empty", "", true},
        {"short", "report.txt", true},
        {"511 bytes", std::string(511, 'a'), true},
        {"511 bytes ending in a two-byte character", std::string(509, 'a') + e, true},
        {"512 bytes", std::string(512, 'a'), false},
        {"512 bytes ending in a two-byte character", std::string(510, 'a') + e, false},
        {"5000 bytes", std::string(5000, 'n'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodedFFname entry;
        ASSERT_TRUE(entry.SetName("earlier name"));
        entry.size = 42;
        EXPECT_EQ(entry.SetName(c.name.c_str()), c.kept);
        // A refused name leaves no name, never the earlier one nor a cut one.
        EXPECT_EQ(std::string(entry.name), c.kept ? c.name : std::string());
        EXPECT_EQ(entry.size, 42);
    }
}
