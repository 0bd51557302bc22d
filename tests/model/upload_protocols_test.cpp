// The helpers that depend on the protocol descriptors and the address
// parser.
#include "model/address_checks.h"
#include "model/unique_upload_names.h"
#include "system/transfer_names_settings.h"

#include "support/system_settings_fakes.h"

#include <gtest/gtest.h>

namespace {

// The setting matters only for FTP and FTPS: SFTP is allowed with it on or off, while SSH and HTTP
// are refused even with it on.
TEST(UploadProtocols, UniqueNamesOnFTPOnlyWhenAllowedAndAlwaysOnSFTP)
{
    const auto settings = std::make_shared<test_support::FakeTransferNameSettings>();
    Utilities::InstallTransferNameSettings(settings);
    const struct {
        const IProtocol* protocol;
        bool useSTOU;
        bool allowed;
    } cases[] = {
        {&IProtocol::SFTP, false, true},  {&IProtocol::SFTP, true, true},  {&IProtocol::FTP, false, false},
        {&IProtocol::FTP, true, true},    {&IProtocol::FTPS, false, false}, {&IProtocol::FTPS, true, true},
        {&IProtocol::SSH, true, false},  // the other ssh descriptor is not SFTP
        {&IProtocol::HTTP, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol->URLScheme() + (c.useSTOU ? " with STOU" : ""));
        // The settings object was installed once, before the loop, so each case changes the
        // installed object itself and the next call must see the new value.
        settings->useFTPSTOUCommand = c.useSTOU;
        EXPECT_EQ(canUploadWithUniqueName(*c.protocol), c.allowed);
    }
    // Uninstalled again so that later tests in this program do not run with this fake.
    Utilities::InstallTransferNameSettings(nullptr);
}

TEST(UploadProtocols, AddressesAreToldFromOtherText)
{
    // Null text is valid input and counts as no address.
    EXPECT_FALSE(looksLikeURL(nullptr, Utilities::encodingUTF8));
    EXPECT_TRUE(looksLikeURL("ftp://ftp.example.com/pub/", Utilities::encodingUTF8));
    EXPECT_TRUE(looksLikeURL("sftp://user@host.example.com:2222/home", Utilities::encodingUTF8));
    EXPECT_FALSE(looksLikeURL("just some words", Utilities::encodingUTF8));
}

}  // namespace
