// What a window knows of its connection: answers from the protocol engine
// kept for after it has gone, the answers that follow from the protocol and
// the preferences alone, the stall limit and the reset of every engine's
// data-connection learning.
#include "engine/services/capability_cache.h"
#include "engine/services/server_paths.h"
#include "engine/window/transfer_window.h"
#include "prefs/preference_settings.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

#include <memory>

using namespace test_support;

namespace {

// A scripted engine that names its server's type and MacBinary support.
class TypedProtocol : public ScriptedProtocol {
public:
    TypedProtocol(int32_t type, bool macBinary)
    {
        mServerType = type;
        mMacBinaryAvailable = macBinary;
    }
};

class CapabilityCache : public EngineWindowTest {
protected:
    CapabilityCache() : EngineWindowTest(false) {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallPreferenceSettings();  // the model reads "UseFTPSTOUCommand" through it
    }
    void TearDown() override
    {
        StallTimeout.Set(60);
        UseFTPSTOUCommand.Set(false);
        EngineWindowTest::TearDown();
    }
};

TEST_F(CapabilityCache, AWindowThatNeverConnectedAnswersZeroAndFalse)
{
    EXPECT_EQ(ProtocolCapabilities::GetServerType(tw), 0u);
    EXPECT_FALSE(ProtocolCapabilities::IsDataChannelProtected(tw));
    EXPECT_FALSE(ProtocolCapabilities::ServerSupportsMacBinary(tw));
    EXPECT_FALSE(ProtocolCapabilities::ServerAcceptsUnixPaths(tw));
    EXPECT_FALSE(ProtocolCapabilities::ServerUsesUnixPaths(tw));
    // The glue's answers are the cache's.
    EXPECT_EQ(GetServerType(tw), 0);
    EXPECT_FALSE(GetTransferWindowGlue().ServerUsesUnixPaths(tw));
}

TEST_F(CapabilityCache, AnswersOutliveTheEngine)
{
    struct Case {
        int32_t type;
        bool macBinary;
        bool unixPaths;
    } const cases[] = {{2, false, false}, {1, true, true}, {15, false, false}, {14, false, true}, {19, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        tw->protocol = std::make_unique<TypedProtocol>(c.type, c.macBinary);
        CacheProtocolCapabilities(tw);
        tw->protocol.reset();
        EXPECT_EQ(ProtocolCapabilities::GetServerType(tw), uint32_t(c.type));
        EXPECT_EQ(ProtocolCapabilities::ServerSupportsMacBinary(tw), c.macBinary);
        EXPECT_EQ(ProtocolCapabilities::ServerUsesUnixPaths(tw), c.unixPaths);
        EXPECT_EQ(ProtocolCapabilities::ServerAcceptsUnixPaths(tw), c.unixPaths);
        EXPECT_FALSE(ProtocolCapabilities::IsDataChannelProtected(tw));
    }
    // After a VMS connection the joins keep the bracket rules.
    tw->protocol = std::make_unique<TypedProtocol>(2, false);
    EXPECT_EQ(GetServerType(tw), 2);  // an accessor refreshes its own field
    tw->protocol.reset();
    EXPECT_EQ(GetTransferWindowGlue().JoinSubfolderPath(tw, "[USER]", "A"), "[USER.A]");
}

TEST_F(CapabilityCache, StoreUniqueAndPlainFTPFollowTheProtocol)
{
    struct Case {
        int32_t connectionType;
        bool plain;
        bool uniqueWithout;  // "UseFTPSTOUCommand" off
    } const cases[] = {{0, true, false}, {1, false, false}, {2, false, false},
                       {3, false, true}, {4, false, false}, {9, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connectionType);
        tw->connection_type = c.connectionType;
        EXPECT_EQ(IsPlainFTP(tw), c.plain);
        UseFTPSTOUCommand.Set(false);
        EXPECT_EQ(IsStoreUniqueSupported(tw), c.uniqueWithout);
        UseFTPSTOUCommand.Set(true);
        EXPECT_TRUE(IsStoreUniqueSupported(tw));
    }
}

TEST_F(CapabilityCache, StallTimeoutGrowsWithEachStallAndZeroSwitchesItOff)
{
    struct Case {
        unsigned seconds;
        uint32_t stalls;
        uint32_t expected;
    } const cases[] = {
        {60, 0, 3600},
        {60, 1, 7200},
        {60, 2, 10800},
        {0, 0, 0},
        {0, 7, 0},
        {1, 0, 60},
        // Would wrap in 32 bits; held at the largest limit instead.
        {0xffffffffu, 0, kMaxStallTimeoutTicks},
        {36000000, 3, kMaxStallTimeoutTicks},
        {60, 0xffffffffu, kMaxStallTimeoutTicks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s, " + std::to_string(c.stalls) + " stalls");
        StallTimeout.Set(c.seconds);
        tw->stall_count = c.stalls;
        EXPECT_EQ(StallTimeoutTicks(tw), c.expected);
    }
}

TEST_F(CapabilityCache, ResetReachesEveryConnectedWindowOnly)
{
    TransferWindow* second = OpenTestWindow();
    TransferWindow* idle = OpenTestWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(idle, nullptr);
    tw->protocol = std::make_unique<ScriptedProtocol>();
    second->protocol = std::make_unique<ScriptedProtocol>();
    EngineCalls().clear();
    ResetAllDataConnectionLogic();
    EXPECT_EQ(EngineCallsStartingWith("ftp_reset_data_connection_logic").size(), 2u);
    tw->protocol.reset();
    second->protocol.reset();
    CloseTestWindow(second);
    CloseTestWindow(idle);
}

}  // namespace
