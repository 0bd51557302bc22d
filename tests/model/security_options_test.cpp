/*
 * Covers which pairs of authentication and protection a protocol accepts, and the values derived
 * from a pair: the effective protocol, a security level, a URL suffix and the legacy byte pair.
 * Validate judges the pair against the protocol exactly as given, while EffectiveProtocol may
 * first move to a secured one. TLS is therefore invalid for FTP in the first test, yet turns FTP
 * into FTPS in the second. The tests share no state and mostly run through tables, with the
 * failing row named in the trace.
 */
#include "model/security_options.h"
#include "model/protocol.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace {

using S = SecurityOptions;

TEST(SecurityOptions, ValidateAllowsOnlyEachProtocolsPairs)
{
    struct Case {
        S::AuthenticationType auth;
        S::ProtectionType prot;
        const IProtocol* protocol;
        bool allowed;
    };
    // Neither half of a pair is enough to decide: with FTPS, prot_Safe passes beside auth_GSSAPI
    // and fails beside auth_TLS. HTTPS is narrower than FTPS, since TLS with prot_Clear passes
    // only for the latter. SOCKS refuses even the plain pair that FTP and HTTP accept.
    const Case cases[] = {
        {S::auth_Plain, S::prot_Clear, &IProtocol::FTP, true},
        {S::auth_Plain, S::prot_Private, &IProtocol::FTP, false},
        {S::auth_TLS, S::prot_Private, &IProtocol::FTP, false},
        {S::auth_TLS, S::prot_Clear, &IProtocol::FTPS, true},
        {S::auth_TLS, S::prot_Private, &IProtocol::FTPS, true},
        {S::auth_TLS, S::prot_Safe, &IProtocol::FTPS, false},
        {S::auth_GSSAPI, S::prot_Safe, &IProtocol::FTPS, true},
        {S::auth_KerberosV4, S::prot_Confidential, &IProtocol::FTPS, true},
        {S::auth_KerberosV4, S::prot_SSH, &IProtocol::FTPS, false},
        {S::auth_Plain, S::prot_Clear, &IProtocol::FTPS, false},
        {S::auth_SSH, S::prot_SSH, &IProtocol::SFTP, true},
        {S::auth_SSH, S::prot_SSH, &IProtocol::SSH, true},
        {S::auth_SSH, S::prot_Private, &IProtocol::SFTP, false},
        {S::auth_Plain, S::prot_Clear, &IProtocol::HTTP, true},
        {S::auth_TLS, S::prot_Private, &IProtocol::HTTPS, true},
        {S::auth_TLS, S::prot_Clear, &IProtocol::HTTPS, false},
        {S::auth_Plain, S::prot_Clear, &IProtocol::SOCKS, false},
        {S::auth_TLS, S::prot_Private, &IProtocol::SOCKS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.protocol->ServiceType() << " " << c.auth << "/" << c.prot);
        EXPECT_EQ(S(c.auth, c.prot).Validate(*c.protocol), c.allowed);
    }
}

TEST(SecurityOptions, EffectiveProtocolUpgradesFTPAndRefusesWhatCannotServe)
{
    struct Case {
        const IProtocol* requested;
        S::AuthenticationType auth;
        const IProtocol* effective;  // null: refused with the text
        const char* refusal;
    };
    // Upgrades go one way. FTP moves to FTPS or SFTP and HTTP to HTTPS, but a request that already
    // names a secured protocol is refused when the authentication is plain. The refusal texts are
    // compared in full, including whether the authentication type is named at the end: SFTP with
    // TLS and HTTP with GSSAPI leave it out.
    const Case cases[] = {
        {&IProtocol::FTP, S::auth_Plain, &IProtocol::FTP, nullptr},
        {&IProtocol::FTP, S::auth_GSSAPI, &IProtocol::FTPS, nullptr},
        {&IProtocol::FTP, S::auth_KerberosV4, &IProtocol::FTPS, nullptr},
        {&IProtocol::FTP, S::auth_TLS, &IProtocol::FTPS, nullptr},
        {&IProtocol::FTP, S::auth_SSH, &IProtocol::SFTP, nullptr},
        {&IProtocol::SSH, S::auth_SSH, &IProtocol::SFTP, nullptr},
        {&IProtocol::HTTP, S::auth_TLS, &IProtocol::HTTPS, nullptr},
        {&IProtocol::FTPS, S::auth_Plain, nullptr,
         "Invalid SecurityOptions::AuthenticationType for IProtocol::FTPS: auth_Plain"},
        {&IProtocol::FTPS, S::auth_SSH, nullptr, "Invalid SecurityOptions::AuthenticationType for IProtocol::FTPS: auth_SSH"},
        {&IProtocol::SFTP, S::auth_Plain, nullptr,
         "Invalid SecurityOptions::AuthenticationType for IProtocol::SFTP: auth_Plain"},
        {&IProtocol::SFTP, S::auth_TLS, nullptr, "Invalid SecurityOptions::AuthenticationType for IProtocol::SFTP"},
        {&IProtocol::HTTP, S::auth_GSSAPI, nullptr, "Invalid SecurityOptions::AuthenticationType for IProtocol::HTTP"},
        {&IProtocol::HTTP, S::auth_SSH, nullptr, "Invalid SecurityOptions::AuthenticationType for IProtocol::HTTP: auth_SSH"},
        {&IProtocol::HTTPS, S::auth_Plain, nullptr,
         "Invalid SecurityOptions::AuthenticationType for IProtocol::HTTPS: auth_Plain"},
        {&IProtocol::SOCKS, S::auth_Plain, nullptr, "Unrecognized protocol: SOCKS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested->ServiceType() << " " << c.auth);
        // The protection is prot_Clear for all rows, even beside auth_SSH, so the expected
        // protocol depends on the authentication alone.
        const S options(c.auth, S::prot_Clear);
        if (c.effective) {
            // Compares addresses: the result must be the shared protocol object, not an equal
            // copy.
            EXPECT_EQ(&options.EffectiveProtocol(*c.requested), c.effective);
            continue;
        }
        try {
            options.EffectiveProtocol(*c.requested);
            // Reached only when nothing was thrown; without it a row that should be refused would
            // pass silently.
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.refusal);
        }
    }
}

// Authentication comes first: without it the level is 0 even with prot_Private. With it,
// prot_Private and prot_SSH give 2, while prot_Clear and also prot_Confidential stay at 1.
TEST(SecurityOptions, SecurityLevelIsNoneAuthenticatedOrPrivate)
{
    EXPECT_EQ(S(S::auth_Plain, S::prot_Private).GetSecurityLevel(), 0);
    EXPECT_EQ(S(S::auth_TLS, S::prot_Clear).GetSecurityLevel(), 1);
    EXPECT_EQ(S(S::auth_GSSAPI, S::prot_Confidential).GetSecurityLevel(), 1);
    EXPECT_EQ(S(S::auth_TLS, S::prot_Private).GetSecurityLevel(), 2);
    EXPECT_EQ(S(S::auth_SSH, S::prot_SSH).GetSecurityLevel(), 2);
}

TEST(SecurityOptions, URLSuffixLeavesOutWhatAnFtpsAddressImplies)
{
    struct Case {
        S::AuthenticationType auth;
        S::ProtectionType prot;
        const char* suffix;
    };
    // TLS and prot_Private are the implied halves, and each is left out separately: TLS with
    // prot_Clear keeps only ";prot=c", GSSAPI with prot_Private only ";auth=gssapi". Plain and SSH
    // pairs add nothing.
    const Case cases[] = {
        {S::auth_Plain, S::prot_Clear, ""},
        {S::auth_SSH, S::prot_SSH, ""},
        {S::auth_TLS, S::prot_Private, ""},
        {S::auth_TLS, S::prot_Clear, ";prot=c"},
        {S::auth_GSSAPI, S::prot_Private, ";auth=gssapi"},
        {S::auth_GSSAPI, S::prot_Safe, ";auth=gssapi;prot=s"},
        {S::auth_KerberosV4, S::prot_Confidential, ";auth=kerberos_v4;prot=e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(SecurityOptionsURLSuffix(S(c.auth, c.prot)), c.suffix);
    }
}

TEST(SecurityOptions, LegacyBytePairsConvertBothWays)
{
    struct Case {
        uint8_t connectionType;
        uint8_t encrypt;
        S::AuthenticationType auth;
        S::ProtectionType prot;
    };
    // The encrypt byte is a flag, so 7 means prot_Private just as 1 does, and it has no effect on
    // types 0 and 3, whose protection is fixed. Type bytes outside the known range, here 5 and
    // 255, are read as GSSAPI instead of being refused.
    const Case fromLegacy[] = {
        {0, 1, S::auth_Plain, S::prot_Clear},       {1, 1, S::auth_GSSAPI, S::prot_Private},
        {1, 0, S::auth_GSSAPI, S::prot_Clear},      {2, 0, S::auth_KerberosV4, S::prot_Clear},
        {2, 7, S::auth_KerberosV4, S::prot_Private}, {3, 0, S::auth_SSH, S::prot_SSH},
        {4, 1, S::auth_TLS, S::prot_Private},       {5, 1, S::auth_GSSAPI, S::prot_Private},
        {255, 0, S::auth_GSSAPI, S::prot_Clear},
    };
    for (const Case& c : fromLegacy) {
        SCOPED_TRACE(testing::Message() << int(c.connectionType) << "," << int(c.encrypt));
        const auto options = SecurityOptionsFromLegacy(LegacyConnectionType{c.connectionType}, c.encrypt);
        EXPECT_EQ(*options, S(c.auth, c.prot));
    }

    // Going back loses detail, because four protections must fit one flag: prot_Confidential
    // becomes 1 like prot_Private, and prot_Safe becomes 0 like prot_Clear. GSSAPI with prot_Safe
    // is written as {1, 0}, which reads back as GSSAPI with prot_Clear. A plain pair gives 0
    // whatever its protection, and the authentication value 9 falls to type 2.
    const Case toLegacy[] = {
        {0, 0, S::auth_Plain, S::prot_Private},        {3, 1, S::auth_SSH, S::prot_SSH},
        {1, 1, S::auth_GSSAPI, S::prot_Confidential}, {1, 0, S::auth_GSSAPI, S::prot_Safe},
        {2, 1, S::auth_KerberosV4, S::prot_Private},  {4, 0, S::auth_TLS, S::prot_Clear},
        {2, 0, S::AuthenticationType(9), S::prot_Clear},
    };
    for (const Case& c : toLegacy) {
        SCOPED_TRACE(testing::Message() << c.auth << "/" << c.prot);
        LegacyConnectionType connectionType;
        // Starts at a value no row expects, so a conversion that forgot to set it would fail.
        uint8_t encrypt = 99;
        SecurityOptionsToLegacy(boost::make_shared<const S>(c.auth, c.prot), connectionType, encrypt);
        EXPECT_EQ(connectionType, LegacyConnectionType{c.connectionType});
        EXPECT_EQ(encrypt, c.encrypt);
    }
}

// A cast between the two enums would compile but swap meanings: auth_GSSAPI is 2, and legacy type
// 2 is Kerberos. Conversions have to go through these functions.
TEST(SecurityOptions, AuthenticationAndLegacyConnectionTypesNumberGSSAPIAndKerberosDifferently)
{
    EXPECT_EQ(AuthenticationTypeFromLegacy(LegacyConnectionType::gssapi), S::auth_GSSAPI);
    EXPECT_EQ(AuthenticationTypeFromLegacy(LegacyConnectionType::kerberosV4), S::auth_KerberosV4);
    EXPECT_EQ(LegacyConnectionTypeFromAuthentication(S::auth_GSSAPI), LegacyConnectionType::gssapi);
    EXPECT_EQ(LegacyConnectionTypeFromAuthentication(S::auth_KerberosV4), LegacyConnectionType::kerberosV4);
    EXPECT_EQ(int(S::auth_GSSAPI), 2);
    EXPECT_EQ(int(LegacyConnectionType::gssapi), 1);
}

}  // namespace
