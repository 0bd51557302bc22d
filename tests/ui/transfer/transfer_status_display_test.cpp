// The transfer-status display: when the two lines are rewritten on a clock
// the test moves, the progress bar's scale, the one timer that byte counts
// arm, and the registry of status records by serial.
#include "transfer_window_test_support.h"

#include "transfer/transfer_status.h"
#include "ui/transfer/transfer_status_ui.h"

#include <QLabel>
#include <QProgressBar>

#include <functional>
#include <memory>

// The engine names its forwarding functions TransferStatusUI too.
using StatusDisplay = ui::TransferStatusUI;

namespace {

constexpr short kConnecting = 7;
constexpr short kGettingFileList = 105;
constexpr short kGetting = 111;
constexpr short kPutting = 113;

int64_t gTicks = 1000;

// The application comes before the fixture's views.
struct Application {
    Application() { transfer_test::EnsureTransferWindows(); }
};

class TransferStatusDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTicks = 1000;
        SetTransferTickSourceForTesting([] { return gTicks; });
        display = std::make_unique<StatusDisplay>(kConnecting, &line1, &line2, &bar, 7);
        // The constructor wrote state 0's lines; the window then shows state 7.
        Advance(StatusDisplay::kRewriteTicks);
        display->Update();
    }
    void TearDown() override
    {
        display.reset();
        SetTransferTickSourceForTesting(nullptr);
    }
    static void Advance(int64_t ticks) { gTicks += ticks; }
    std::string Line1() const { return line1.text().toStdString(); }

    Application application;
    QLabel line1, line2;
    QProgressBar bar;
    std::unique_ptr<StatusDisplay> display;
};

TEST_F(TransferStatusDisplayTest, FirstUpdateWritesBothLinesAtOnce)
{
    QLabel first, second;
    QProgressBar progress;
    // A clock that has barely started: the first update still writes.
    gTicks = 3;
    StatusDisplay fresh(kConnecting, &first, &second, &progress, 8);
    EXPECT_EQ(fresh.Rewrites(), 1u);
    EXPECT_EQ(first.text().toStdString(), TransferStatus(8, 0).GetStatusString());
}

// A changed first line shows at once when it is complete; an incomplete one
// ("Putting file..." before the name) and an unchanged one wait for 45 ticks.
TEST_F(TransferStatusDisplayTest, LinesAreRewrittenAtMostOncePer45TicksUnlessACompleteLineArrives)
{
    struct Case {
        const char* what;
        short state;       // set 10 ticks after the last rewrite
        bool atOnce;       // shown on that call
    };
    const Case cases[] = {
        {"a complete new first line", kGettingFileList, true},
        {"an incomplete first line", kPutting, false},
        {"the same first line", kConnecting, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string before = Line1();
        const uint64_t rewrites = display->Rewrites();
        Advance(10);
        display->SetState(c.state);
        const std::string expected = display->Status().GetStatusString();
        EXPECT_EQ(display->Rewrites(), rewrites + (c.atOnce ? 1 : 0));
        EXPECT_EQ(Line1(), c.atOnce ? expected : before);
        if (c.atOnce) continue;
        // The rest of the 45 ticks is armed as a one-shot refresh.
        EXPECT_EQ(display->Timer().CurrentTimer(), TxStatusTimerController::Armed::Once);
        EXPECT_DOUBLE_EQ(display->Timer().OnceDelay(), 35.0 / 60.0);
        Advance(34);
        display->Update();
        EXPECT_EQ(display->Rewrites(), rewrites);
        Advance(1);
        display->Update();
        EXPECT_EQ(display->Rewrites(), rewrites + 1);
        EXPECT_EQ(Line1(), expected);
        TearDown();
    }
}

TEST_F(TransferStatusDisplayTest, MovingByteCountsUnderAnUnchangedFirstLineRewriteEvery45Ticks)
{
    display->SetState(kGetting);
    display->StartFileXfer("a.bin", 0, false);
    display->SetFormat(1);
    display->SetApproxSize(1 << 20);
    Advance(StatusDisplay::kRewriteTicks);
    display->Update();
    const uint64_t rewrites = display->Rewrites();
    const std::string second = line2.text().toStdString();
    for (int tick = 1; tick <= 90; ++tick) {
        Advance(1);
        display->IncrementTxferCount(1000);
        display->Update();
    }
    EXPECT_EQ(display->Rewrites(), rewrites + 2);
    EXPECT_NE(line2.text().toStdString(), second);
}

TEST_F(TransferStatusDisplayTest, TheBarRunsFrom0To1000AndHidesWithoutAFraction)
{
    display->SetState(kGettingFileList);
    EXPECT_TRUE(bar.isHidden()) << "busy, no fraction";
    display->SetState(kGetting);
    display->StartFileXfer("a.bin", 0, false);
    display->SetApproxSize(1000);
    display->IncrementTxferCount(500);
    display->Update();
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.maximum(), 1000);
    EXPECT_EQ(bar.value(), 500);
    display->IncrementTxferCount(800);  // a fraction of 1.3
    display->Update();
    EXPECT_EQ(bar.value(), 1000);
}

TEST_F(TransferStatusDisplayTest, TheNameShownAlreadyDoesNotRefresh)
{
    display->SetState(kGetting);
    display->SetFilename("a.bin");
    const uint64_t rewrites = display->Rewrites();
    Advance(StatusDisplay::kRewriteTicks);
    display->SetFilename("a.bin");
    EXPECT_EQ(display->Rewrites(), rewrites);
    display->SetFilename("b.bin");
    EXPECT_EQ(display->Rewrites(), rewrites + 1);
}

TEST_F(TransferStatusDisplayTest, ByteCountsOfOneTurnArmOneZeroDelayTimer)
{
    display->SetState(kGetting);
    display->StartFileXfer("a.bin", 0, false);
    const unsigned armed = display->Timer().TimersArmed();
    const uint64_t rewrites = display->Rewrites();
    for (int chunk = 0; chunk < 10000; ++chunk) display->IncrementTxferCount(512);
    EXPECT_EQ(display->Timer().TimersArmed(), armed + 1);
    EXPECT_EQ(display->Timer().CurrentTimer(), TxStatusTimerController::Armed::Once);
    EXPECT_EQ(display->Timer().OnceDelay(), 0.0);
    EXPECT_EQ(display->Rewrites(), rewrites) << "byte counts never draw themselves";
    // The timer's refresh decides the next timer: none while no remaining
    // time can be shown.
    Advance(StatusDisplay::kRewriteTicks);
    ASSERT_TRUE(platform::RunLoop::Main().runUntil(
        [&] { return display->Timer().CurrentTimer() != TxStatusTimerController::Armed::Once; },
        std::chrono::seconds(10)));
    EXPECT_EQ(display->Rewrites(), rewrites + 1);
    EXPECT_EQ(display->Timer().CurrentTimer(), TxStatusTimerController::Armed::None);
}

TEST_F(TransferStatusDisplayTest, EndTransferGoesOnUnderANewSerialAndErasesTheOldEntry)
{
    const int before = display->Serial();
    ASSERT_TRUE(StatusDisplay::IsValidTransferSerial(before));
    display->SetState(kGetting);
    display->EndTransfer(DomainError());
    EXPECT_GT(display->Serial(), before);
    EXPECT_FALSE(StatusDisplay::IsValidTransferSerial(before));
    EXPECT_EQ(StatusDisplay::TransferAt(display->Serial()).get(), &display->Status());
    EXPECT_FALSE(display->Status().IsDone());
    EXPECT_EQ(display->Status().GetState(), kGetting);
}

TEST_F(TransferStatusDisplayTest, QueuedCommandsGetConsecutiveSerialsInState9AndTheDisplayTakesThemOver)
{
    const int first = StatusDisplay::PreallocateQueuedOperation(7);
    const int second = StatusDisplay::PreallocateQueuedOperation(7);
    EXPECT_EQ(second, first + 1);
    for (const int serial : {first, second}) {
        ASSERT_TRUE(StatusDisplay::TransferAt(serial));
        EXPECT_EQ(StatusDisplay::TransferAt(serial)->GetState(), 9);
    }
    const int own = display->Serial();
    display->BeginQueuedOperation(first);
    EXPECT_EQ(display->Serial(), first);
    EXPECT_EQ(display->Status().GetState(), kConnecting) << "the record takes over the window's fields";
    EXPECT_FALSE(StatusDisplay::IsValidTransferSerial(own));
    // A serial that was never handed out is misuse.
    EXPECT_ANY_THROW(display->BeginQueuedOperation(second + 1000));
    EXPECT_EQ(display->Serial(), first);
    StatusDisplay::RemoveTransfer(second);
}

}  // namespace
