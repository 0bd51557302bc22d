#include "protocol/sftp/file_attributes.h"
#include "protocol/sftp/mem_buff.h"
#include "protocol/sftp/sftp.h"
#include "protocol/sftp/ssh_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Unread(const mem_buff& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.bytes()), buffer.count());
}

TEST(MemBuff, WritesTheWireEncodingAndReadsItBack)
{
    mem_buff buffer;
    EXPECT_EQ(buffer.count(), 0u);
    uint32_t peeked = 0;
    EXPECT_FALSE(buffer.peeknet32(&peeked));
    buffer.putnet32(1);
    buffer.putnet64(1);
    buffer.putstring("abc");
    EXPECT_EQ(Unread(buffer), std::string("\0\0\0\1" "\0\0\0\0\0\0\0\1" "\0\0\0\3abc", 19));
    EXPECT_EQ(buffer.getnet32(), 1);
    EXPECT_EQ(buffer.getnet64(), 1);
    EXPECT_EQ(buffer.getstdstring(), "abc");
    EXPECT_EQ(buffer.count(), 0u);
}

TEST(MemBuff, MarkFollowsReadsAndRewinds)
{
    mem_buff buffer;
    buffer.putbytes("0123456789", 10);
    buffer.setmark(10);
    buffer.getnet32();
    EXPECT_EQ(buffer.getmark(), 6u);
    buffer.rewind(4);
    EXPECT_EQ(buffer.getmark(), 10u);
    EXPECT_EQ(buffer.readOffset(), 0u);
    buffer.skiptomark();
    EXPECT_EQ(buffer.count(), 0u);
    EXPECT_EQ(buffer.getmark(), 0u);

    buffer.putbytes("abcdef", 6);
    buffer.setmark(4);
    buffer.skipbytes(6);
    EXPECT_EQ(buffer.getmark(), 0u);
}

TEST(MemBuff, CompactsBeforeGrowing)
{
    struct Case {
        uint32_t offset, end, append, allocAfter, offsetAfter, endAfter;
    };
    const Case cases[] = {
        {4000, 4050, 100, 4096, 0, 150},
        {0, 4096, 5000, 9096, 0, 9096},
        {0, 4096, 10, 8192, 0, 4106},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.append);
        mem_buff buffer;
        const std::string filler(c.end, 'x');
        buffer.putbytes(filler.data(), c.end);
        buffer.skipbytes(c.offset);
        const std::string more(c.append, 'y');
        buffer.putbytes(more.data(), c.append);
        EXPECT_EQ(buffer.allocated(), c.allocAfter);
        EXPECT_EQ(buffer.readOffset(), c.offsetAfter);
        EXPECT_EQ(buffer.writeEnd(), c.endAfter);
    }
}

TEST(MemBuff, ShortInputNeverReadsPastTheWrittenBytes)
{
    mem_buff buffer;
    buffer.putnet32(20);
    buffer.putbytes("hello", 5);
    EXPECT_EQ(buffer.getstdstring(), "hello");  // reported, and only what was there
    buffer.putbytes("\xff\xff\xff\xff", 4);
    buffer.skipstring();                          // a huge length stops at the end
    EXPECT_EQ(buffer.count(), 0u);
    EXPECT_EQ(buffer.getbyte(), 0);
    buffer.putbytes("\1\2", 2);
    EXPECT_EQ(buffer.getnet32(), 0x01020000);
    EXPECT_EQ(buffer.count(), 0u);
}

TEST(SFTPFileAttributes, EncodesPresentFieldsAndSkipsExtendedPairs)
{
    SFTPFileAttributes attrs;
    attrs.flags = SFTPFileAttributes::SIZE | SFTPFileAttributes::PERMISSIONS | SFTPFileAttributes::ACMODTIME;
    attrs.size = 5;
    attrs.permissions = 0x41ED;
    attrs.atime = 1;
    attrs.mtime = 2;
    mem_buff buffer;
    attrs.Encode(buffer);
    EXPECT_EQ(buffer.count(), 24u);
    EXPECT_EQ(attrs.EncodedLength(), 24u);
    SFTPFileAttributes decoded;
    decoded.Decode(buffer);
    EXPECT_EQ(decoded.size, 5u);
    EXPECT_TRUE(decoded.IsFolder());
    EXPECT_EQ(decoded.mtime, 2u);

    mem_buff extended;
    extended.putnet32(SFTPFileAttributes::EXTENDED | SFTPFileAttributes::SIZE);
    extended.putnet64(7);
    extended.putnet32(2);
    for (const char* text : {"a", "b", "c", "d"})
        extended.putstring(text);
    extended.putstring("next");
    SFTPFileAttributes withPairs;
    withPairs.Decode(extended);
    EXPECT_EQ(withPairs.size, 7u);
    EXPECT_EQ(extended.getstdstring(), "next");
}

TEST(SSHCommand, ArgumentsPutTheDestinationAfterTheOptions)
{
    using Arguments = std::vector<std::string>;
    const Arguments fixed = {"/usr/bin/ssh", "-oFallBackToRsh=no", "-oForwardX11=no", "-oForwardAgent=no",
                             "-oClearAllForwardings=yes"};
    auto with = [&](Arguments tail) {
        Arguments all = fixed;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    EXPECT_EQ(sftp::SSHArguments("U", "H", 22, nullptr), with({"-s", "--", "U@H", "sftp"}));
    EXPECT_EQ(sftp::SSHArguments("U", "H", 2222, nullptr), with({"-p", "2222", "-s", "--", "U@H", "sftp"}));
    EXPECT_EQ(sftp::SSHArguments("", "H", 22, nullptr), with({"-s", "--", "H", "sftp"}));
    sftp::SSHGateway gateway;
    gateway.connectorPath = "/x/SFTPSocksConnect";
    gateway.host = "gw";
    EXPECT_EQ(sftp::SSHArguments("U", "H", 22, &gateway)[5], "-oProxyCommand \"/x/SFTPSocksConnect\" -4 -S gw:1080 %h %p");
}

TEST(SSHCommand, RefusesDestinationsThatSSHWouldReadAsOptions)
{
    const std::pair<const char*, const char*> refused[] = {
        {"U", "-oProxyCommand=touch /tmp/x"}, {"-oProxyCommand=x", "H"}, {"U", "h\nost"}, {"u\tser", "H"}, {"U", ""}};
    for (const auto& [user, host] : refused) {
        SCOPED_TRACE(std::string(user) + "@" + host);
        EXPECT_EQ(sftp::CheckDestination(user, host), DomainError::FromErrno(EINVAL));
    }
    // Too long for ssh: refused whole, never cut to another account.
    EXPECT_EQ(sftp::CheckDestination(std::string(200, 'u'), std::string(60, 'h')), DomainError::FromErrno(ENAMETOOLONG));
    EXPECT_FALSE(sftp::CheckDestination(std::string(194, 'u'), std::string(60, 'h')));
    EXPECT_EQ(sftp::SSHArguments(std::string(194, 'u'), std::string(60, 'h'), 22, nullptr).rbegin()[1].size(), 255u);
    EXPECT_FALSE(sftp::CheckDestination("", "host.example"));
    EXPECT_FALSE(sftp::CheckDestination("user-name", "host-1"));
}

TEST(SSHCommand, ProxyCommandTakesOnlyTextTheShellReadsLiterally)
{
    sftp::SSHGateway gateway;
    gateway.connectorPath = "/opt/my apps/libexec/ludra/SFTPSocksConnect";
    gateway.host = "gw.example";
    EXPECT_FALSE(sftp::CheckProxyCommand(gateway, "host-1.example"));
    EXPECT_FALSE(sftp::CheckProxyCommand(gateway, "::1"));
    const std::string hosts[] = {"h;touch x", "h$(id)", "h`id`", "h|x", "h x", "h'", "%h"};
    for (const auto& host : hosts) {
        SCOPED_TRACE(host);
        EXPECT_EQ(sftp::CheckProxyCommand(gateway, host), DomainError::FromErrno(EINVAL));
        sftp::SSHGateway badGateway = gateway;
        badGateway.host = host;
        EXPECT_EQ(sftp::CheckProxyCommand(badGateway, "h"), DomainError::FromErrno(EINVAL));
    }
    gateway.connectorPath = "/x\"$(id)/SFTPSocksConnect";
    EXPECT_EQ(sftp::CheckProxyCommand(gateway, "h"), DomainError::FromErrno(EINVAL));
}

TEST(SSHCommand, EnvironmentNamesTheHelperAndLeavesTheApplicationsAlone)
{
    setenv("SSH_ASKPASS", "/old/helper", 1);
    sftp::SSHGateway gateway;
    gateway.user = "proxyuser";
    gateway.password = "proxysecret";
    const auto environment = sftp::SSHEnvironment("/app/SSH Helper", "f00d", &gateway);
    auto count = [&](const std::string& entry) { return std::count(environment.begin(), environment.end(), entry); };
    EXPECT_EQ(count("SSH_ASKPASS=/app/SSH Helper"), 1);
    EXPECT_EQ(count("SSH_ASKPASS=/old/helper"), 0);
    EXPECT_EQ(count("SSH_ASKPASS_REQUIRE=force"), 1);
    EXPECT_EQ(count("DISPLAY=0"), 1);
    EXPECT_EQ(count("SOCKS5_USER=proxyuser"), 1);
    EXPECT_EQ(count("SOCKS5_PASSWD=proxysecret"), 1);
    EXPECT_EQ(count("LUDRA_PID=" + std::to_string(getpid())), 1);
    EXPECT_EQ(count("LUDRA_ASKPASS_TOKEN=f00d"), 1);
    EXPECT_STREQ(getenv("SSH_ASKPASS"), "/old/helper");
    EXPECT_EQ(getenv("SOCKS5_PASSWD"), nullptr);
    EXPECT_EQ(sftp::SSHEnvironment("/h", "f00d", nullptr).size(), environment.size() - 2);
    unsetenv("SSH_ASKPASS");
}

TEST(SFTPPaths, JoinPathFollowsTheCurrentFolder)
{
    EXPECT_EQ(SFTP::join_path("/tmp", "a"), "/tmp/a");
    EXPECT_EQ(SFTP::join_path("/", "a"), "/a");
    EXPECT_EQ(SFTP::join_path("", "a"), "a");
    EXPECT_EQ(SFTP::join_path("/tmp", "/x"), "/x");
}

}  // namespace
