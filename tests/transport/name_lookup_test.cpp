/*
 * Checks forward and reverse host lookups made through a stream, both the started kind, polled
 * while the run loop turns, and the blocking kind. The NameLookup tests install a table as the
 * process-wide resolver and remove it afterwards, while the SystemNameLookup tests run without it.
 * A started lookup reports "in progress" until the loop has delivered its answer, so the tests
 * wait with RunUntil before they compare results.
 */
#include "stream_test_support.h"

#include "transport/host_lookup.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/socket.h>

using namespace transport_test;
using transport::HostAddress;
using transport::HostLookupAnswer;

namespace {

// Answers from a table; "unanswered.test" waits until Answer() is called,
// like a name server that does not reply. Nothing leaves the machine.
class TableResolver : public transport::HostResolver {
public:
    // Both tables are read without the mutex, so fill them before the resolver is installed and
    // leave them alone while lookups run.
    std::map<std::string, HostLookupAnswer> names;
    std::map<uint32_t, HostLookupAnswer> addresses;

    HostLookupAnswer LookUpAddresses(const std::string& name) override
    {
        if (name == "unanswered.test") {
            std::unique_lock lock(mMutex);
            // The predicate lets a lookup that starts after Answer() pass straight through, and
            // ignores spurious wakeups.
            mReleased.wait(lock, [&] { return mAnswer; });
            mUnansweredDone = true;
            return {DomainError(), {{AF_INET, 0x0A000001}}, {}};
        }
        auto found = names.find(name);
        return found != names.end() ? found->second : HostLookupAnswer{transport::kLookupFoundNothing, {}, {}};
    }
    HostLookupAnswer LookUpNames(uint32_t address) override
    {
        auto found = addresses.find(address);
        return found != addresses.end() ? found->second : HostLookupAnswer{transport::kLookupFoundNothing, {}, {}};
    }
    void Answer()
    {
        std::lock_guard lock(mMutex);
        mAnswer = true;
        mReleased.notify_all();
    }
    // Set just before the held lookup returns, so it tells that the answer is on its way, not that
    // the loop has delivered it. Atomic because the test polls it without the mutex.
    std::atomic<bool> mUnansweredDone{false};

private:
    std::mutex mMutex;
    std::condition_variable mReleased;
    // Never reset: once released, later lookups of the name don't wait, and calling Answer() twice
    // is harmless.
    bool mAnswer = false;
};

class NameLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        mResolver = std::make_shared<TableResolver>();
        mResolver->names = {
            {"v4.test", {DomainError(), {{AF_INET6, 0}, {AF_INET, 0x7F000001}, {AF_INET, 0x7F000002}}, {}}},
            {"v6only.test", {DomainError(), {{AF_INET6, 0}}, {}}},
            {"zero.test", {DomainError(), {{AF_INET, 0}}, {}}},
            {"failing.test", {DomainError(kErrorDomainNetDB, -3), {}, {}}},
        };
        mResolver->addresses = {
            {0x7F000001, {DomainError(), {}, {"localhost"}}},
            {0x7F000002, {DomainError(), {}, {}}},
        };
        transport::InstallHostResolver(mResolver);
    }
    void TearDown() override
    {
        // Releases a lookup still waiting when a failed ASSERT left the test before its own
        // Answer(); otherwise it would wait for ever.
        mResolver->Answer();
        transport::InstallHostResolver(nullptr);
    }

    std::shared_ptr<TableResolver> mResolver;
};

struct LookupCase {
    const char* name;
    DomainError result;
    uint32_t address;
};

const LookupCase kLookupCases[] = {
    {"v4.test", DomainError(), 0x7F000001},  // the first IPv4 address, whatever comes before it
    {"v6only.test", transport::kLookupFoundNothing, 0},
    {"zero.test", transport::kLookupFoundNothing, 0},
    {"failing.test", DomainError(kErrorDomainNetDB, -3), 0},
    {"unknown.test", transport::kLookupFoundNothing, 0},
};

}  // namespace

TEST_F(NameLookup, AsynchronousAndBlockingLookupsAgree)
{
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        StreamPtr stream = MakeStream(owner);
        ASSERT_FALSE(stream->ResolveStart(c.name));
        // Starts at 1 so that the 0 expected below proves ResolveResult clears it while the lookup
        // is still running.
        uint32_t address = 1;
        EXPECT_TRUE(stream->ResolveResult(&address).IsInProgress());
        EXPECT_EQ(address, 0u);
        EXPECT_GT(owner.cancels, 0);
        ASSERT_TRUE(RunUntil([&] { return !stream->ResolveResult(&address).IsInProgress(); }));
        // Asking again after the end gives the same result, so the polling above doesn't use it
        // up.
        EXPECT_EQ(stream->ResolveResult(&address), c.result);
        EXPECT_EQ(address, c.address);
        EXPECT_GT(owner.wakes, 0);

        uint32_t blocking = 0;
        EXPECT_EQ(stream->Resolve(c.name, &blocking), c.result);
        EXPECT_EQ(blocking, c.address);
    }
}

TEST_F(NameLookup, ReverseLookupsGiveTheFirstNameOrNothingFound)
{
    // The second address is in the table with success but no names, which must still count as
    // nothing found.
    const std::pair<uint32_t, DomainError> cases[] = {
        {0x7F000001, DomainError()}, {0x7F000002, transport::kLookupFoundNothing}};
    for (const auto& [address, expected] : cases) {
        Owner owner;
        StreamPtr stream = MakeStream(owner);
        ASSERT_FALSE(stream->CanonicalNameStart(static_cast<int32_t>(address)));
        // A leftover value shows that a failed lookup empties the name instead of leaving it
        // untouched.
        std::string name = "stale";
        ASSERT_TRUE(RunUntil([&] { return !stream->CanonicalNameResult(&name).IsInProgress(); }));
        EXPECT_EQ(stream->CanonicalNameResult(&name), expected);
        // A DomainError is true when it holds an error, so the empty string belongs to the failing
        // case.
        EXPECT_EQ(name, expected ? "" : "localhost");
        std::string blocking;
        EXPECT_EQ(stream->CanonicalName(address, &blocking), expected);
    }
}

TEST_F(NameLookup, ConnectingToAHostWithoutIPv4AddressFails)
{
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    // Connect itself reports no error, since the name is looked up later; the failure shows as a
    // disconnected stream whose Result() is the lookup's error.
    ASSERT_FALSE(stream->Connect("v6only.test", 21, 0, true, 4096, false, false, "", false, false));
    ASSERT_TRUE(RunUntil([&] { return stream->Disconnected(); }));
    EXPECT_EQ(stream->Result(), transport::kLookupFoundNothing);
}

TEST_F(NameLookup, UnansweredLookupNeverBlocksTheLoopAndANewLookupReplacesIt)
{
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    int ticks = 0;
    auto& loop = platform::RunLoop::Main();
    // Ten ticks at 5 ms need about 50 ms of turning loop, which a lookup blocking the loop would
    // prevent.
    const auto timer = loop.addTimer(std::chrono::milliseconds(5), std::chrono::milliseconds(5), [&] { ++ticks; });
    ASSERT_FALSE(stream->ResolveStart("unanswered.test"));
    uint32_t address = 0;
    EXPECT_TRUE(RunUntil([&] { return ticks >= 10; }, std::chrono::seconds(10)));
    EXPECT_TRUE(stream->ResolveResult(&address).IsInProgress());

    // A second lookup abandons the first: only the second answers.
    ASSERT_FALSE(stream->ResolveStart("v4.test"));
    ASSERT_TRUE(RunUntil([&] { return !stream->ResolveResult(&address).IsInProgress(); }));
    mResolver->Answer();
    ASSERT_TRUE(RunUntil([&] { return mResolver->mUnansweredDone.load(); }));
    loop.runOnce(std::chrono::milliseconds(50));  // where the abandoned answer would arrive
    EXPECT_FALSE(stream->ResolveResult(&address));
    EXPECT_EQ(address, 0x7F000001u);
    loop.cancelTimer(timer);
}

TEST(SystemNameLookup, NumericAndLocalNamesResolveWithoutTheNetwork)
{
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    uint32_t address = 0;
    ASSERT_FALSE(stream->Resolve("127.0.0.1", &address));
    // INADDR_LOOPBACK is 0x7F000001 in host byte order, so addresses are handed out in host order
    // too.
    EXPECT_EQ(address, INADDR_LOOPBACK);
    ASSERT_FALSE(stream->ResolveStart("localhost"));
    ASSERT_TRUE(RunUntil([&] { return !stream->ResolveResult(&address).IsInProgress(); }));
    EXPECT_FALSE(stream->ResolveResult(&address));
    EXPECT_EQ(address, INADDR_LOOPBACK);
}

// A dotted address is answered without a resolver thread, yet still from the
// loop: the stream that asked sees "in progress" first, as for any name, and
// a second lookup started before the answer drops the first one's.
TEST(SystemNameLookup, DottedAddressesAnswerFromTheLoopAndTheLastOneWins)
{
    Owner owner;
    StreamPtr stream = MakeStream(owner);
    uint32_t address = 1;
    ASSERT_FALSE(stream->ResolveStart("10.1.2.3"));
    EXPECT_TRUE(stream->ResolveResult(&address).IsInProgress());
    ASSERT_FALSE(stream->ResolveStart("192.168.7.9"));
    ASSERT_TRUE(RunUntil([&] { return !stream->ResolveResult(&address).IsInProgress(); }));
    EXPECT_FALSE(stream->ResolveResult(&address));
    EXPECT_EQ(address, 0xC0A80709u);
    platform::RunLoop::Main().runOnce(std::chrono::milliseconds(0));  // where the first answer would arrive
    EXPECT_FALSE(stream->ResolveResult(&address));
    EXPECT_EQ(address, 0xC0A80709u);
}
