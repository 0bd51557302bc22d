// The start-up step that takes "ftps" addresses, against fixture desktop
// entries. Each start-up is tried in a child process of its own, since the
// step remembers per user, in the preferences, that it ran.
#include "app/ftps_handler.h"

#include "platform/desktop_fixture.h"
#include "prefs/preference_loading.h"
#include "platform/user_defaults.h"
#include "support/child_checks.h"
#include "support/test_home.h"
#include "system/application_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::DesktopFixture;

// Two programs that both claim ftp and ftps, so either can be the default for either scheme.
// googletest owns the fixture and sets it up before the first case.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(std::vector<std::pair<std::string, std::string>>{
    {"ludra.desktop", "[Desktop Entry]\nType=Application\nName=Ludra\nExec=@RECORD@ ludra %U\n"
                      "MimeType=x-scheme-handler/ftp;x-scheme-handler/ftps;\nX-Ludra-Creator=LdRa\n"},
    {"org.example.Other.desktop", "[Desktop Entry]\nType=Application\nName=Other Client\nExec=@RECORD@ other %U\n"
                                  "MimeType=x-scheme-handler/ftp;x-scheme-handler/ftps;\n"},
}));

// Writes the desktop's list of default applications with one line for each scheme. The file
// outlives the child process that wrote it, so each case starts by setting both handlers itself.
void SetDefaultHandlers(const std::string& ftp, const std::string& ftps)
{
    test_support::WriteFile(DesktopFixture::ConfigFolder() / "mimeapps.list", "[Default Applications]\n"
                                                                             "x-scheme-handler/ftp=" + ftp + "\n"
                                                                             "x-scheme-handler/ftps=" + ftps + "\n");
}

// Gives the handler's desktop entry name, or "(none)" when the scheme has no default, so cases can
// compare and print the result without testing it first.
std::string HandlerOf(const std::string& scheme)
{
    const auto handler = Utilities::DefaultHandlerForURLScheme(scheme);
    return handler ? handler->GetBundleIdentifier() : "(none)";
}

// Reads the mark from the program's own preferences domain; the result tests false while nothing
// is stored.
platform::ValueRef StoredUpdatedFTPSHelper()
{
    return platform::UserDefaults::Domain(platform::kApplicationDomain).copyValue("UpdatedFTPSHelper");
}

using test_support::Check;
using test_support::Finish;

// Ludra has ftp and the other client has ftps, the very state in which the step would act. Loading
// the preferences alone must neither move ftps nor store the mark.
TEST(FTPSHandler, LoadingThePreferencesLeavesTheHandlersAlone)
{
    EXPECT_EXIT(
        {
            std::string problems;
            SetDefaultHandlers("ludra.desktop", "org.example.Other.desktop");
            LoadPreferences();
            Check(problems, HandlerOf("ftps") == "org.example.Other.desktop", "ftps went to " + HandlerOf("ftps"));
            Check(problems, !StoredUpdatedFTPSHelper(), "UpdatedFTPSHelper was stored");
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "");
}

// From the same state the step itself moves ftps to Ludra, leaves ftp where it was and stores true
// as the mark that it ran.
TEST(FTPSHandler, ProgramThatHandlesFtpTakesFtpsOnce)
{
    EXPECT_EXIT(
        {
            std::string problems;
            SetDefaultHandlers("ludra.desktop", "org.example.Other.desktop");
            TakeFTPSAddressesOnce();
            Check(problems, HandlerOf("ftps") == "ludra.desktop", "ftps went to " + HandlerOf("ftps"));
            Check(problems, HandlerOf("ftp") == "ludra.desktop", "ftp went to " + HandlerOf("ftp"));
            Check(problems, platform::Equal(StoredUpdatedFTPSHelper(), platform::Boolean::True()),
                  "UpdatedFTPSHelper was not set");
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "");
}

// The other client holds ftp, so ftps stays with it too. No mark is stored, which leaves a later
// start free to look again.
TEST(FTPSHandler, AnotherFtpClientKeepsFtpsAndIsAskedAboutAgain)
{
    EXPECT_EXIT(
        {
            std::string problems;
            SetDefaultHandlers("org.example.Other.desktop", "org.example.Other.desktop");
            TakeFTPSAddressesOnce();
            Check(problems, HandlerOf("ftps") == "org.example.Other.desktop", "ftps went to " + HandlerOf("ftps"));
            Check(problems, !StoredUpdatedFTPSHelper(), "UpdatedFTPSHelper was stored");
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
