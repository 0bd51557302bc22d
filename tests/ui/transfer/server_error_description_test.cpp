// A failed engine step is shown with its error's own texts (under the
// current user action) and the server's reply, never as an unknown error.
#include "core/user_action.h"
#include "ui/transfer/server_error_description.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    DomainError error;
    std::string reply;
    std::string message;      // empty: no message at all
    std::optional<std::string> explanation;
};

TEST(ServerErrorDescriptionTest, TheErrorsTextsAndTheServersReply)
{
    const DomainError refused{kErrorDomainMacOS, -30003};
    const std::string because = "Ludra could not open the folder because the server refused the password.";
    const std::string check = "Check the user name and password and try again.";
    const Case cases[] = {
        {refused, "", because, check},
        {refused, "530 Login incorrect.", because, check + "\nServer responded: \"530 Login incorrect.\""},
        {DomainError{0, 0}, "421 Going away", "", std::string("421 Going away")},
        {DomainError{0, 0}, "", "", std::nullopt},
    };
    ScopedUserAction action("Ludra could not open the folder");
    for (const Case& c : cases) {
        const ErrorDescription description = DescribeServerError(TransferWindowError{c.error, c.reply, true, nullptr});
        EXPECT_EQ(description.message, c.message) << c.error.GetCode() << " " << c.reply;
        EXPECT_EQ(description.explanation, c.explanation) << c.error.GetCode() << " " << c.reply;
    }
}

// A login fails before any command has set its action.
TEST(ServerErrorDescriptionTest, WithoutAnActionTheDefaultActionLeadsTheMessage)
{
    ScopedUserAction action("");
    const ErrorDescription description =
        DescribeServerError(TransferWindowError{{kErrorDomainMacOS, -30003}, "Login incorrect.", true, nullptr});
    EXPECT_EQ(description.message, "The action could not be completed because the server refused the password.");
}

}  // namespace
