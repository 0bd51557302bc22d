/*
 * Pins down the value type that pairs an error domain with a code: when two errors are equal, when
 * one counts as a failure, and how domains convert to and from names. Code 0 means no error in any
 * domain, and most of the special cases follow from that. The tables compare domain and code
 * together, because the same number means different things in different domains.
 */
#include "core/domain_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DomainErrorTest, EqualityIgnoresTheDomainOnlyWhenThereIsNoError)
{
    struct Case {
        DomainError a;
        DomainError b;
        bool equal;
    };
    // With code 0 on both sides the domain is ignored, so {1, 0} equals {2, 0}. Any other code
    // needs both parts to match, so {1, 5} differs from {2, 5}, and {1, 0} differs from {1, 6}.
    const Case cases[] = {
        {{1, 0}, {2, 0}, true},
        {{7, 0}, DomainError(), true},
        {{1, 5}, {2, 5}, false},
        {{2, 5}, {2, 5}, true},
        {{2, 5}, {2, 6}, false},
        {{1, 0}, {1, 6}, false},
        {kDomainErrorPartialFileMissing, {kErrorDomainMacOS, -21025}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "{" << c.a.GetDomain() << ", " << c.a.GetCode() << "} vs {"
                                        << c.b.GetDomain() << ", " << c.b.GetCode() << "}");
        EXPECT_EQ(c.a == c.b, c.equal);
        // Swapping the operands must not change the answer, and != has to stay the exact opposite
        // of ==.
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(DomainErrorTest, TruthMeansAnErrorHappenedWhateverTheDomain)
{
    struct Case {
        DomainError error;
        bool failed;
        bool inProgress;
    };
    // An operation in progress converts to true like a failure, so a caller that tests only for
    // truth would take it for one; IsInProgress tells them apart.
    const Case cases[] = {
        {DomainError(), false, false},
        {{7, 0}, false, false},
        {kDomainErrorInProgress, true, true},
        {{1, 1}, true, false},
        {{2, -43}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "{" << c.error.GetDomain() << ", " << c.error.GetCode() << "}");
        EXPECT_EQ(static_cast<bool>(c.error), c.failed);
        EXPECT_EQ(c.error.IsInProgress(), c.inProgress);
    }
    EXPECT_EQ(DomainError().GetDomain(), kErrorDomainMacOS);
    EXPECT_EQ(DomainError::FromErrno(2), DomainError(kErrorDomainPOSIX, 2));
    EXPECT_EQ(DomainError::FromOSStatus(-43), DomainError(kErrorDomainMacOS, -43));
}

TEST(DomainErrorTest, DomainNamesAndNumbersConvertBothWays)
{
    const char* names[] = {"POSIX", "Mac OS", "Net DB", "Net Services", "Mach",
                           "FTP",   "HTTP",   "SOCKS",  "System Configuration", "SSL"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const DomainError error = DomainError::FromDomainName(name, 7);
        EXPECT_EQ(error.GetCode(), 7);
        // Turning the number back into a name must give the same spelling, so no two names of the
        // list may share a domain number.
        EXPECT_EQ(ErrorDomainName(error.GetDomain()), name);
    }
    EXPECT_EQ(DomainError::FromDomainName("POSIX", 3).GetDomain(), kErrorDomainPOSIX);
    // Case-sensitive, and an unknown name falls back to Mac OS.
    EXPECT_EQ(DomainError::FromDomainName("mac os", 3), DomainError(kErrorDomainMacOS, 3));
    // "UNIX" is not taken as another name for POSIX. The fallback changes the domain but keeps the
    // code.
    EXPECT_EQ(DomainError::FromDomainName("UNIX", 32), DomainError(kErrorDomainMacOS, 32));
    // A number without a name still gets a text, made from the number itself, negative ones
    // included.
    EXPECT_EQ(ErrorDomainName(99), "CFStream domain 99");
    EXPECT_EQ(ErrorDomainName(-4), "CFStream domain -4");
}

TEST(DomainErrorTest, CertificateTrustFailuresAreTlsDomainCodesOnly)
{
    // The code alone does not decide: each of these numbers is a trust failure in the SSL domain
    // and not in the Mac OS one.
    for (int32_t code : {-9807, -9812, -9813, -9814, -9815, -9843}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(DomainError(kErrorDomainSSL, code).IsCertificateTrustFailure());
        EXPECT_FALSE(DomainError(kErrorDomainMacOS, code).IsCertificateTrustFailure());
    }
    EXPECT_FALSE(DomainError(kErrorDomainSSL, -9806).IsCertificateTrustFailure());
}

TEST(DomainErrorTest, PlatformErrorObjectCarriesTheDomainAsDecimalText)
{
    const DomainErrorObject object = NSErrorFromDomainError({kErrorDomainSSL, -9814});
    // The domain number is written as digits, not as the name that ErrorDomainName would give.
    EXPECT_EQ(object.domain, "3");
    EXPECT_EQ(object.code, -9814);
    // The user info has to be present even though it is empty; the ASSERT stops the test before
    // the next line would dereference nothing.
    ASSERT_TRUE(object.userInfo);
    EXPECT_TRUE(object.userInfo->empty());
}

}  // namespace
