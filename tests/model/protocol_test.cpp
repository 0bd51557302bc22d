#include "model/protocol.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace {

using Utilities::MakeFourCharCode;

struct DescriptorCase {
    const IProtocol* protocol;
    const char* name;
    const char* scheme;
    const char* serviceType;
    uint16_t port;
    bool hasCode;
    Utilities::FourCharCode code;
};

TEST(ProtocolDescriptors, CarryTheirSchemePortServiceTypeAndKeychainCode)
{
    const DescriptorCase cases[] = {
        {&IProtocol::FTP, "FTP", "ftp", "_ftp._tcp.", 21, true, MakeFourCharCode("ftp ")},
        {&IProtocol::FTPS, "FTPS", "ftps", "_ftp._tcp.", 21, true, MakeFourCharCode("ftps")},
        {&IProtocol::SSH, "SFTP", "sftp", "_ssh._tcp.", 22, true, MakeFourCharCode("ssh ")},
        {&IProtocol::SFTP, "SFTP", "sftp", "_sftp-ssh._tcp.", 22, true, MakeFourCharCode("ssh ")},
        {&IProtocol::SOCKS, "SOCKS", "socks", "_socks._tcp.", 1080, false, 0},
        {&IProtocol::HTTP, "HTTP", "http", "_http._tcp.", 80, false, 0},
        {&IProtocol::HTTPS, "HTTPS", "https", "_https._tcp.", 443, false, 0},
    };
    for (const DescriptorCase& c : cases) {
        SCOPED_TRACE(c.serviceType);
        EXPECT_EQ(c.protocol->Name(), c.name);
        EXPECT_EQ(c.protocol->URLScheme(), c.scheme);
        EXPECT_EQ(c.protocol->ServiceType(), c.serviceType);
        EXPECT_EQ(c.protocol->DefaultPort(), c.port);
        ASSERT_EQ(c.protocol->HasCode(), c.hasCode);
        if (c.hasCode) {
            EXPECT_EQ(c.protocol->Code(), c.code);
        } else {
            EXPECT_THROW(c.protocol->Code(), std::logic_error);
        }
    }
    const std::pair<const IProtocol*, const char*> descriptions[] = {
        {&IProtocol::FTP, "File Transfer Protocol"},
        {&IProtocol::FTPS, "File Transfer Protocol with security"},
        {&IProtocol::SSH, "Secure File Transfer Protocol"},
        {&IProtocol::SFTP, "Secure File Transfer Protocol"},
        {&IProtocol::SOCKS, "SOCKS"},
        {&IProtocol::HTTP, "Hypertext Transfer Protocol"},
        {&IProtocol::HTTPS, "Hypertext Transfer Protocol with security"},
    };
    for (const auto& [protocol, description] : descriptions) EXPECT_EQ(protocol->Description(), description);
}

TEST(ProtocolDescriptors, CompareByIdentityNotByContents)
{
    EXPECT_EQ(IProtocol::SFTP, IProtocol::SFTP);
    EXPECT_NE(IProtocol::SFTP, IProtocol::SSH);
    EXPECT_NE(IProtocol::SFTP.Icon(), IProtocol::SSH.Icon());
    EXPECT_EQ(IProtocol::FTP.Icon(), IProtocol::FTPS.Icon());
}

TEST(ProtocolDescriptors, SchemesMapToTheirProtocolCaseSensitively)
{
    const std::pair<const char*, const IProtocol*> known[] = {
        {"ftp", &IProtocol::FTP},     {"ftps", &IProtocol::FTPS}, {"x-ftps", &IProtocol::FTPS},
        {"sftp", &IProtocol::SFTP},   {"socks", &IProtocol::SOCKS}, {"http", &IProtocol::HTTP},
        {"https", &IProtocol::HTTPS},
    };
    for (const auto& [scheme, protocol] : known) {
        SCOPED_TRACE(scheme);
        EXPECT_EQ(&IProtocol::FromURLScheme(scheme), protocol);
    }
    for (const char* unknown : {"FTP", "ssh", "ftp ", ""}) {
        SCOPED_TRACE(unknown);
        try {
            IProtocol::FromURLScheme(unknown);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Unknown protocol (") + unknown + ")");
        }
    }
}

TEST(ProtocolDescriptors, LegacyAuthCodesChooseFTPSForRFC2228AndSFTPForSSH)
{
    const std::pair<uint8_t, const IProtocol*> cases[] = {
        {0, &IProtocol::FTP},  {1, &IProtocol::FTPS}, {2, &IProtocol::FTPS},  {3, &IProtocol::SFTP},
        {4, &IProtocol::FTPS}, {5, &IProtocol::FTP},  {255, &IProtocol::FTP},
    };
    for (const auto& [code, protocol] : cases) {
        SCOPED_TRACE(int(code));
        EXPECT_EQ(&Deprecated::ProtocolFromAuthCode(LegacyConnectionType{code}), protocol);
    }
    EXPECT_EQ(WebProtocols(), (std::vector<const IProtocol*>{&IProtocol::HTTP, &IProtocol::HTTPS}));
}

}  // namespace
