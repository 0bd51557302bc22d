// Failures the system reports on local files: every errno value maps to a
// result code that has a text of its own, and the texts of a failure on an
// item name the item and the system's reason.
#include "core/error.h"
#include "system/file_status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

TEST(FileStatusTest, EveryErrnoValueHasATextOfItsOwn)
{
    const std::string unknown = OSError(-1).GetMessage();  // a code the table lacks
    for (int error = 1; error < 134; ++error) {
        SCOPED_TRACE(std::to_string(error) + " " + std::strerror(error));
        const int32_t code = Utilities::FileStatusFromErrno(error);
        EXPECT_NE(OSError(code).GetMessage(), unknown);
        EXPECT_NE(OSError(code).GetExplanation().find(' '), std::string::npos) << "a sentence, not a number";
    }
}

TEST(FileStatusTest, AFailureOnAnItemNamesItAndTheSystemsReason)
{
    const struct {
        int error;
        int32_t code;
        const char* message;
    } cases[] = {
        {ENOTDIR, -43, "a part of the path is not a folder"},
        {EACCES, -5000, "you do not have permission to access the item"},
        {ENOSPC, -34, "the disk is full"},
    };
    for (const auto& c : cases) {
        try {
            Utilities::ThrowFileError(c.error, "/home/ann/.config/ludra");
        } catch (const OSError& failure) {
            EXPECT_EQ(failure.GetCode(), c.code) << "callers compare the code";
            EXPECT_EQ(failure.GetMessage(), c.message);
            EXPECT_NE(failure.GetExplanation().find("\u201c/home/ann/.config/ludra\u201d"), std::string::npos);
            EXPECT_NE(failure.GetExplanation().find(std::strerror(c.error)), std::string::npos);
        }
    }
}

}  // namespace
