// For checks that run in a child process of their own (EXPECT_EXIT): the
// child gathers what was wrong and ends with it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test_support {

inline void Check(std::string& problems, bool good, const std::string& what)
{
    if (!good) problems += what + "\n";
}

// Ends the child: 0 when nothing was wrong, else 1 after saying what.
[[noreturn]] inline void Finish(const std::string& problems)
{
    std::fputs(problems.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

}  // namespace test_support
