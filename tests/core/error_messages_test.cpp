// Error texts from the strings tables of a resource folder made for this
// program, so that every expected text is visible here.
#include "core/assertion.h"
#include "core/error.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/user_action.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Numeric errors are looked up as the domain name, "error #", the code and one of message,
// explanation or help. Other exceptions use their what() text in place of the first parts, as
// "widget exploded" does. Some entries leave out parts on purpose so that the defaults show.
const char* const kErrorMessages = R"strings(
"Mac OS error #-43 message" = "the file is gone";
"Mac OS error #-43 explanation" = "Look elsewhere.";
"Mac OS error #-43 help" = "Messages:FileGone";
"POSIX error #2 message" = "no such entry";
"Mac OS error #0 message" = "nothing went wrong";
"UNIX error #32 message" = "the pipe broke";
"CFStream domain 99 error #5 message" = "domain ninety-nine failed";
"Mac OS error #-36 explanation" = "Only an explanation.";
"Mac OS error #-37 message" = "Not localized (A431C190-6986-11D8-BBDA-000A95AEFF06)";
"widget exploded message" = "the widget exploded";
"widget exploded explanation" = "Replace the widget.";
"widget exploded help" = "Messages:Widget";
)strings";

// One entry has a value equal to its key and one has the marker text for a missing translation.
// The first counts as found, the second as absent.
const char* const kLocalizable = R"strings(
"Only in the default table" = "default text";
"Same as its key" = "Same as its key";
"Sentinel entry" = "Not localized (A431C190-6986-11D8-BBDA-000A95AEFF06)";
)strings";

// Points the bundle at the folder before anything reads it.
class ResourceFolder : public testing::Environment {
public:
    void SetUp() override
    {
        const auto folder = test_support::TestHome() / "resources";
        test_support::WriteFile(folder / "en.lproj" / "ErrorMessages.strings", kErrorMessages);
        test_support::WriteFile(folder / "en.lproj" / "Localizable.strings", kLocalizable);
        ::setenv("LUDRA_RESOURCE_DIR", folder.c_str(), 1);
    }
};
// Registered while globals are initialized, so SetUp runs before the first test reads a string.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may do so.
testing::Environment* const gResources = testing::AddGlobalTestEnvironment(new ResourceFolder);

TEST(LocalizedStringTest, LooksUpTheTableAndTreatsTheSentinelAsMissing)
{
    EXPECT_EQ(TryLocalizedString("Only in the default table"), "default text");
    EXPECT_EQ(LocalizedString("Only in the default table", "comment"), "default text");
    // The named table does not fall back to the default one.
    EXPECT_EQ(TryLocalizedStringFromTable("ErrorMessages", "Only in the default table"), std::nullopt);
    EXPECT_EQ(TryLocalizedStringFromTable("ErrorMessages", "Mac OS error #-43 message"), "the file is gone");

    // Finding a value equal to the key differs from finding nothing, which the Try form reports as
    // nullopt and the plain form hides by returning the key.
    EXPECT_EQ(TryLocalizedString("Same as its key"), "Same as its key");
    EXPECT_EQ(TryLocalizedString("Not in any table"), std::nullopt);
    EXPECT_EQ(LocalizedString("Not in any table", "comment"), "Not in any table");
    EXPECT_EQ(LocalizedStringForKey("Not in any table"), "Not in any table");

    // The marker text must not reach the user: the Try form treats the entry as missing, and the
    // plain form returns the key.
    EXPECT_EQ(TryLocalizedString("Sentinel entry"), std::nullopt);
    EXPECT_EQ(LocalizedString("Sentinel entry", "comment"), "Sentinel entry");
    // The table has a translation for this key, and it is deliberately not used.
    EXPECT_EQ(UnlocalizedString("Only in the default table", "comment"), "Only in the default table");
}

TEST(NumericErrorTest, TextsComeFromTheErrorMessagesTableWithDefaults)
{
    struct Case {
        const char* domain;
        int32_t code;
        const char* message;
        const char* explanation;
        std::optional<std::string> help;
    };
    // Message, explanation and help are looked up separately. Code -36 has only an explanation and
    // gets the default message, while -37 has the marker as its message and is treated like
    // -99999, which has no entry. The number appears in the explanation only when the table offers
    // neither a message nor an explanation.
    const Case cases[] = {
        {"Mac OS", -43, "the file is gone", "Look elsewhere.", "Messages:FileGone"},
        // A message of the table says what happened: no number follows it.
        {"POSIX", 2, "no such entry", "", std::nullopt},
        {"Mac OS", 0, "nothing went wrong", "", std::nullopt},
        {"UNIX", 32, "the pipe broke", "", std::nullopt},
        {"Mac OS", -36, "an error has occurred", "Only an explanation.", std::nullopt},
        // Without words the number stands in, the system's own codes named
        // as Ludra's.
        {"Mac OS", -37, "an error has occurred", "Ludra error -37.", std::nullopt},
        {"Mac OS", -99999, "an error has occurred", "Ludra error -99999.", std::nullopt},
        {"POSIX", 99, "an error has occurred", "POSIX error 99.", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.domain << " " << c.code);
        const NumericError error(c.domain, c.code);
        EXPECT_EQ(error.GetDomainName(), c.domain);
        EXPECT_EQ(error.GetCode(), c.code);
        EXPECT_EQ(error.GetMessage(), c.message);
        EXPECT_EQ(error.GetExplanation(), c.explanation);
        EXPECT_EQ(error.GetHelp(), c.help);
        // The combined text is the message followed by the explanation in parentheses, as in "the
        // file is gone (Look elsewhere.)". With no explanation the parentheses are left out too.
        EXPECT_EQ(std::string(error.what()),
                  *c.explanation == '\0' ? std::string(c.message) : std::string(c.message) + " (" + c.explanation + ")");
    }
}

TEST(NumericErrorTest, SubclassesAndDomainErrorsNameTheirDomain)
{
    // The subclass takes only a code and supplies the domain name itself, which then selects the
    // table entries.
    const OSError osError(-43);
    EXPECT_EQ(osError.GetDomainName(), "Mac OS");
    EXPECT_EQ(osError.GetMessage(), "the file is gone");

    const POSIXError posixError(2);
    EXPECT_EQ(posixError.GetDomainName(), "POSIX");
    EXPECT_EQ(posixError.GetMessage(), "no such entry");

    const NumericError fromPosix = NumericErrorFromDomainError(DomainError::FromErrno(2));
    EXPECT_EQ(fromPosix.GetDomainName(), "POSIX");
    EXPECT_EQ(fromPosix.GetMessage(), "no such entry");

    // Domain 99 has no name, so the lookup key is built from "CFStream domain 99", and the table
    // can still hold a text for it.
    const NumericError fromUnknownDomain = NumericErrorFromDomainError({99, 5});
    EXPECT_EQ(fromUnknownDomain.GetDomainName(), "CFStream domain 99");
    EXPECT_EQ(fromUnknownDomain.GetMessage(), "domain ninety-nine failed");
}

// A plain function so that it can stand in the table below as a raise action; the fixed arguments
// make the expected text predictable.
void ThrowAssertion()
{
    AssertionFailed("count > 0", "void Count()", "count.cpp", 12);
}

TEST(DescribeCurrentExceptionTest, EachKindOfExceptionIsDescribedForAnAlert)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::string message;
        std::optional<std::string> explanation;
        std::optional<std::string> help;
    };
    const std::string action = "Preferences could not be saved";
    // The message joins the user action, "because" and the error's own message. An exception with
    // no table entry gets the default message, and its what() text becomes the explanation, as
    // with bad_alloc. A thrown value that is not an exception type, here 42, gives a fixed message
    // that does not mention the action at all.
    const Case cases[] = {
        {"DomainError", [] { ThrowWithBacktrace(DomainError(kErrorDomainMacOS, -43)); },
         action + " because the file is gone.", "Look elsewhere.", "Messages:FileGone"},
        {"OSError", [] { ThrowWithBacktrace(OSError(-43)); }, action + " because the file is gone.",
         "Look elsewhere.", "Messages:FileGone"},
        {"Error", [] { ThrowWithBacktrace(Error("the disk is full", "Empty the trash.", "Help:Disk")); },
         action + " because the disk is full.", "Empty the trash.", "Help:Disk"},
        {"standard exception in the table", [] { ThrowWithBacktrace(std::runtime_error("widget exploded")); },
         action + " because the widget exploded.", "Replace the widget.", "Messages:Widget"},
        {"standard exception not in the table", [] { ThrowWithBacktrace(std::bad_alloc()); },
         action + " because an error has occurred.", std::string(std::bad_alloc().what()), std::nullopt},
        {"failed assertion", ThrowAssertion, action + " because an error has occurred.",
         "Assertion (count > 0) failed in \"count.cpp\", function \"void Count()\", line 12", std::nullopt},
        {"anything else", [] { ThrowWithBacktrace(42); }, "An unknown error has occurred.", std::nullopt,
         std::nullopt},
    };
    // Has to stay in scope for the whole loop, because the action is read when the exception is
    // described, not when it is thrown.
    const ScopedUserAction userAction(action);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            // Without this, a raise that returned normally would skip the catch block and the case
            // would pass with nothing checked.
            ADD_FAILURE() << "nothing thrown";
        } catch (...) {
            // Takes no argument and looks at the exception being handled, so it works only inside
            // this catch block.
            const ErrorDescription description = DescribeCurrentException();
            EXPECT_EQ(description.message, c.message);
            EXPECT_EQ(description.explanation, c.explanation);
            EXPECT_EQ(description.help, c.help);
        }
    }
}

TEST(UserActionTest, ScopesSetTheActionAndRestoreItInReverseOrder)
{
    EXPECT_EQ(DefaultUserActionDescription(), "The action could not be completed");
    EXPECT_EQ(CurrentUserActionDescription(), "The action could not be completed");
    {
        const ScopedUserAction outer("Preferences could not be saved");
        {
            const ScopedUserAction inner("Ludra Shortcuts could not be saved");
            EXPECT_EQ(CurrentUserActionDescription(), "Ludra Shortcuts could not be saved");
        }
        // Leaving the inner scope brings back the outer action, not the default one.
        EXPECT_EQ(CurrentUserActionDescription(), "Preferences could not be saved");
    }
    EXPECT_EQ(CurrentUserActionDescription(), "The action could not be completed");
}

TEST(AssertionFailedTest, TextNamesConditionFileAndWhenGivenFunctionAndLine)
{
    struct Case {
        const char* function;
        std::string text;
    };
    // A null function also drops the line: 1234 is passed in both cases, but the second text ends
    // after the file name.
    const Case cases[] = {
        {"int Parse()", "Assertion (x != 0) failed in \"parse.cpp\", function \"int Parse()\", line 1234"},
        {nullptr, "Assertion (x != 0) failed in \"parse.cpp\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The flag catches an AssertionFailed that returns without throwing, which would otherwise
        // leave the comparison unrun and the test passing.
        bool caught = false;
        try {
            AssertionFailed("x != 0", c.function, "parse.cpp", 1234);
        } catch (const std::logic_error& error) {
            caught = true;
            EXPECT_EQ(error.what(), c.text);
        }
        EXPECT_TRUE(caught);
    }
    bool caught = false;
    try {
        // This form has no function argument, and unlike a null function above it keeps the line
        // and prints the function as "unknown".
        AssertionFailedInFile("mObject != nil", "holder.h", 7);
    } catch (const std::logic_error& error) {
        caught = true;
        EXPECT_STREQ(error.what(), "Assertion (mObject != nil) failed in \"holder.h\", function \"unknown\", line 7");
    }
    EXPECT_TRUE(caught);
}

}  // namespace
