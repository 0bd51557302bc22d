// Sort keys of file names order exactly as the names compare.
#include "system/file_name_collation.h"

#include "system/text_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(FileNameCollation, SortKeysOrderAsTheNamesCompare)
{
    const std::vector<std::string> names = {
        "server 9", "Server 10", "server 10", "file", "File", "FILE", "file-1", "file_1", "file 1", "résumé",
        "resume", "Résumé", "ｆｕｌｌ", "full", "e\xCC\x81", "\xC3\xA9", "", " ", "10", "9", "09", "a.b", "a,b",
        "bad \xFF", "bad \xFE", "Zeta", "alpha", "\xE6\x97\xA5\xE6\x9C\xAC",
    };
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            SCOPED_TRACE(a + " / " + b);
            EXPECT_EQ(Sign(fileNameSortKey(a).compare(fileNameSortKey(b))),
                      Sign(compareFileNames(a.c_str(), b.c_str(), false)));
        }
    }
    EXPECT_EQ(fileNameSortKey("Server 10"), fileNameSortKey("server 10"));
    EXPECT_LT(fileNameSortKey("server 9"), fileNameSortKey("Server 10"));
}

}  // namespace
