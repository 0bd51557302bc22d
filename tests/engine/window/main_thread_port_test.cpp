// Messages on the main-thread port are delivered on a later turn of the run
// loop and released there.
#include "engine/window/main_thread_port.h"

#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

TEST(MainThreadMessagePort, AMessageIsDeliveredLaterAndReleasesItsItem)
{
    RemoteItemSpecPtr item(new RemoteItemSpec());
    bool completed = false;
    GetMainThreadMessagePort().PostDownloadStart(item, [&completed] { completed = true; });
    GetMainThreadMessagePort().PostDownloadReceived(item, {});
    EXPECT_EQ(GetMainThreadMessagePort().Pending(), 2);
    EXPECT_EQ(item.use_count(), 3);  // never run at once
    RunPendingWork();
    EXPECT_EQ(GetMainThreadMessagePort().Pending(), 0);
    EXPECT_EQ(item.use_count(), 1);
    EXPECT_FALSE(completed);
}

}  // namespace
