/*
 * Resolves functions and constants at run time from a bundle identifier and a symbol name, and
 * checks both outcomes. The program exports one function and one constant with C linkage, so their
 * unmangled names can be looked up in its own bundle. A missing function has to surface as
 * boost::bad_function_call on a call, and a missing constant as a std::logic_error on a read, the
 * second time as well as the first.
 */
#include "core/bundle_function.h"

#include <boost/function.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Exported by this program, which the bundle "com.ludralabs.Ludra" stands for.
extern "C" int LudraBundleFunctionTestAdd(int a, int b)
{
    return a + b;
}
extern "C" {
// A const at namespace scope has internal linkage in C++, even inside extern "C". This declaration
// comes first to make the definition external; without it there would be no exported symbol to
// find.
extern const int LudraBundleDataTestValue;
const int LudraBundleDataTestValue = 42;
}

namespace {

using Utilities::BundleData;
using Utilities::BundleFunction;

TEST(BundleFunctionTest, PresentFunctionIsAvailableAndCalled)
{
    BundleFunction<int(int, int)> add("com.ludralabs.Ludra", "LudraBundleFunctionTestAdd");
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(add(-1, 1), 0);
    EXPECT_TRUE(add.IsAvailable());

    // The first object was called before it was asked; this one is asked first, so neither order
    // may depend on the other having done the lookup.
    BundleFunction<int(int, int)> checkedFirst("com.ludralabs.Ludra", "LudraBundleFunctionTestAdd");
    EXPECT_TRUE(checkedFirst.IsAvailable());
    EXPECT_EQ(checkedFirst(20, 22), 42);

    // A system library named by its bundle identifier.
    BundleFunction<unsigned long()> version("com.apple.security", "OpenSSL_version_num");
    ASSERT_TRUE(version.IsAvailable());
    EXPECT_GE(version(), 0x30000000ul);
}

TEST(BundleFunctionTest, MissingFunctionIsNotAvailableAndEveryCallRaises)
{
    struct Case {
        const char* bundle;
        const char* function;
    };
    // The last row pairs a function this program does export with an unknown bundle, so the lookup
    // must not fall back to searching the program itself.
    const Case cases[] = {
        {"com.ludralabs.Ludra", "LudraNoSuchFunction"},
        {"com.apple.security", "SSLSetPeerID"},
        {"com.apple.framework.IOKit", "IORegisterForSystemPower"},
        {"org.example.unknown", "LudraBundleFunctionTestAdd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bundle) + " " + c.function);
        BundleFunction<int(int, int)> calledFirst(c.bundle, c.function);
        // The second attempt shows that a failed lookup leaves the object in a state that still
        // raises.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                calledFirst(1, 2);
                ADD_FAILURE() << "called";
            } catch (const boost::bad_function_call& error) {
                EXPECT_STREQ(error.what(), "call to empty boost::function");
            }
        }
        BundleFunction<int(int, int)> checkedFirst(c.bundle, c.function);
        EXPECT_FALSE(checkedFirst.IsAvailable());
        EXPECT_FALSE(checkedFirst.IsAvailable());
    }
    EXPECT_EQ(Utilities::Detail::LookUpLibrarySymbol("libludra-not-installed.so.0", "anything"), nullptr);
}

TEST(BundleDataTest, PresentConstantIsReadAndMissingOneFailsItsAssertionEveryTime)
{
    BundleData<const int> value("com.ludralabs.Ludra", "LudraBundleDataTestValue");
    EXPECT_EQ(static_cast<int>(value), 42);
    EXPECT_EQ(static_cast<int>(value), 42);

    BundleData<const int> missing("com.ludralabs.Ludra", "LudraNoSuchConstant");
    // The conversion itself does the read, so it must raise on both passes and not hand out a
    // value after the first failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)static_cast<int>(missing);
            ADD_FAILURE() << "read";
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find("Assertion (dataPtr) failed in"), std::string::npos);
        }
    }
}

}  // namespace
