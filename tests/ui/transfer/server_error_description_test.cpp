// A failed engine step is shown with its error's own texts (under the
// current user action) and the server's reply, never as an unknown error.
#include "core/user_action.h"
#include "engine/window/transfer_window.h"
#include "ui/transfer/server_error_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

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

// A refused login and a server name that names no host are said in one
// sentence about the window's server, whatever the action was; the server's
// reply and the advice stay in the explanation, and no bare number is shown.
TEST(ServerErrorDescriptionTest, ConnectionFailuresNameTheServer)
{
    auto tw = std::make_unique<TransferWindow>();
    std::strcpy(tw->hostname, "127.0.0.1");
    std::strcpy(tw->username, "tester");
    struct Named {
        DomainError error;
        std::string action;
        std::string reply;
        std::string message;
        std::string explanation;
    };
    const Named cases[] = {
        {{kErrorDomainMacOS, -30003}, "", "530 Login incorrect.",
         "The server \"127.0.0.1\" refused the password for \"tester\".",
         "Check the user name and password and try again.\nServer responded: \"530 Login incorrect.\""},
        {{kErrorDomainMacOS, -30003}, "Connection to \"127.0.0.1\" could not be opened", "",
         "The server \"127.0.0.1\" refused the password for \"tester\".",
         "Check the user name and password and try again."},
        {{kErrorDomainNetDB, 7}, "An FTP connection to \"127.0.0.1\" could not be opened", "",
         "The server \"127.0.0.1\" could not be found.", "Check the server's name and your network connection."},
    };
    for (const Named& c : cases) {
        ScopedUserAction action(c.action);
        const ErrorDescription description = DescribeServerError(TransferWindowError{c.error, c.reply, true, tw.get()});
        EXPECT_EQ(description.message, c.message);
        EXPECT_EQ(description.explanation.value_or(""), c.explanation);
    }
}

// A code the table has words for is not repeated as a number; a code
// without words is named as Ludra's, not as another system's.
TEST(ServerErrorDescriptionTest, NumbersOnlyForCodesWithoutWords)
{
    ScopedUserAction action("Ludra could not open the folder \"missing\"");
    const ErrorDescription missing = DescribeServerError(
        TransferWindowError{{kErrorDomainMacOS, -30006}, "550 missing: No such file or directory.", false, nullptr});
    EXPECT_EQ(missing.message,
              "Ludra could not open the folder \"missing\" because the file or folder could not be found on the server.");
    EXPECT_EQ(missing.explanation, "550 missing: No such file or directory.");
    const ErrorDescription unknown =
        DescribeServerError(TransferWindowError{{kErrorDomainMacOS, -30999}, "", false, nullptr});
    EXPECT_EQ(unknown.explanation, "Ludra error -30999.");
}

}  // namespace
