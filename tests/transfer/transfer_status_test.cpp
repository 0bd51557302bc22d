/*
 * Format codes, transfer progress and status texts are checked against fixed numbers, without a
 * real transfer. Time is the fixture's own tick counter, which a test advances by hand between
 * calls on a TransferStatus. A transfer goes from StartFileXfer through byte counts to
 * EndFileXfer, which writes its result to the transcript window; in a batch, PrepareBatch,
 * StartBatch and SetBatchTotals come first. Preferences are read at the time of a call, so
 * changing one affects a status that already exists.
 */
#include "core/transcript.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"
#include "transfer/format_codes.h"
#include "transfer/transfer_states.h"
#include "transfer/transfer_status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

std::string Transcript()
{
    return test_support::TextWindowState(GetTranscriptWindow())->text;
}

class TransferStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock reads the member "now" through this fixture, so a test moves time by adding to
        // it.
        SetTransferTickSourceForTesting([this] { return now; });
        test_support::ClearTextWindow(GetTranscriptWindow());
    }
    void TearDown() override
    {
        // The clock refers to this fixture and must be detached before the fixture is destroyed.
        // The two preferences go back to the values the other tests count on.
        SetTransferTickSourceForTesting(nullptr);
        StallTimeout.Set(60);
        KilobyteIs1024Bytes.Set(false);
    }
    // Counted in ticks of a sixtieth of a second: 600 ticks are 10 seconds.
    int64_t now = 1000;
};

TEST(FormatCodes, ConversionsMapInvalidInputToBinaryData)
{
    // This test runs without the fixture, so it clears the transcript itself.
    test_support::ClearTextWindow(GetTranscriptWindow());
    EXPECT_EQ(FormatCodeToCommand(0), FourCharCode("fBIN"));
    EXPECT_EQ(FormatCodeToCommand(15), FourCharCode("fBIN"));
    EXPECT_THAT(Transcript(), HasSubstr("FormatCodeToCommand(): not IsValidFormatCode(15)"));
    EXPECT_EQ(CommandToFormatCode(FourCharCode("fXYZ")), kFormatBinary);
    // The rejected command is reported in hexadecimal: 66 58 59 5a are the letters fXYZ.
    EXPECT_THAT(Transcript(), HasSubstr("CommandToFormatCode(): not IsValidFormatCommand(0x6658595a)"));
    struct Case {
        int code;
        // Several codes share one command, so the way back is not always the same code: 2 returns
        // as 1, and 7, 8 and 10 return as 3.
        int roundTrip;
        const char* type;
        const char* suffix;
    } cases[] = {
        {1, 1, "public.text", " as text file"},          {2, 1, "public.data", " as text file"},
        {3, 3, "com.apple.macbinary-archive", " as MacBinary"}, {5, 5, "com.apple.binhex-archive", " as BinHex"},
        {6, 6, "com.ludralabs.applesingle", " as AppleSingle"}, {7, 3, "public.data", " as MacHost"},
        {8, 3, "public.data", " as MacBinary"},          {10, 3, "public.data", " as MacBinary"},
        {14, 14, "org.gnu.gnu-zip-tar-archive", " as Gzipped Tar Archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CommandToFormatCode(FormatCodeToCommand(c.code)), c.roundTrip);
        EXPECT_EQ(FormatCodeToAbstractType(c.code).GetIdentifier(), c.type);
        EXPECT_EQ(GetFormatString(c.code), c.suffix);
    }
    EXPECT_EQ(AbstractTypeToFormatCode(AbstractType("public.plain-text")), kFormatBinary) << "identity, not conformance";
    EXPECT_EQ(GetFormatString(0), "");
    EXPECT_EQ(GetFormatString(9), "");
    EXPECT_THROW(FormatCodeToAbstractType(AUTOMATIC_FORMAT), std::logic_error);
}

TEST_F(TransferStatusTest, ResumedDownloadCountsOnlyItsNewBytes)
{
    TransferStatus status(1, 0);
    // One million bytes are already present. They count towards progress but not towards the rate.
    status.StartFileXfer("big.iso", 1000000, false);
    status.SetApproxSize(2000000);
    now += 30;
    status.IncrementTxferCount(500000);
    EXPECT_EQ(status.GetFileRate(), 0) << "under one second";
    EXPECT_EQ(status.GetProgressString(), "1.5 of 2MB") << "no remaining time without a rate";
    // Now 600 ticks, or 10 seconds, have passed: 500000 new bytes give 50000 a second, and the
    // 500000 still missing need 10 seconds more.
    now += 570;
    EXPECT_EQ(status.GetFileRate(), 50000);
    EXPECT_EQ(status.GetFileTimeRemaining(), 10);
    EXPECT_EQ(status.GetProgressString(), "1.5 of 2MB, 50KB/s, 0:10 remaining");
    status.EndFileXfer(DomainError());
    // The numbers are grouped as the locale groups them.
    EXPECT_THAT(Transcript(), ::testing::ContainsRegex("Successful download of big.iso \\(500.?000 bytes, 50.?000 "
                                                       "bytes/sec, 0:10 elapsed\\) completed at "));
    status.StartFileXfer("next", 0, true);
    // A default DomainError means success; one with a domain and a code is logged as an
    // unsuccessful transfer with both numbers.
    status.EndFileXfer(DomainError(1, 54));
    EXPECT_THAT(Transcript(), HasSubstr("Unsuccessful upload of next (0/0 bytes, 0 bytes/sec, 0:00 elapsed) stopped at"));
    EXPECT_THAT(Transcript(), HasSubstr("(error: 1,54)"));
}

TEST_F(TransferStatusTest, StallNeedsMoreThanTheTimeoutAndZeroTurnsItOff)
{
    TransferStatus status(1, 0);
    status.StartFileXfer("f", 0, false);
    status.SetTxferBuffered(0);  // unchanged: the activity tick stays
    // Exactly 60 seconds, equal to the timeout and so not yet a stall; one tick more is.
    now += 3600;
    EXPECT_FALSE(status.IsStalled());
    now += 1;
    EXPECT_TRUE(status.IsStalled());
    EXPECT_EQ(status.GetProgressString(), "0 bytes (stalled)");
    StallTimeout.Set(0);
    EXPECT_FALSE(status.IsStalled());
    // In ticks this timeout is 60 times as large, more than 32 bits can hold.
    StallTimeout.Set(4294967295u);
    EXPECT_FALSE(status.IsStalled()) << "a huge timeout does not wrap around";
}

TEST_F(TransferStatusTest, BatchFractionWeighsEveryItem)
{
    TransferStatus status(1, 0);
    status.PrepareBatch();
    status.StartBatch();
    // Four items and 32768 bytes. Each item is given a weight of 32768 besides its bytes, so the
    // whole is 4 * 32768 + 32768 = 163840.
    status.SetBatchTotals(4, 32768);
    status.StartFileXfer("empty", 0, false);
    now += 120;
    status.EndFileXfer(DomainError());
    EXPECT_DOUBLE_EQ(status.GetFractionComplete(), 0.0) << "no bytes done yet: no progress shown";
    status.StartFileXfer("failed", 0, false);
    status.IncrementTxferCount(100);
    now += 60;
    status.EndFileXfer(DomainError(2, -36));
    EXPECT_EQ(status.GetBatchRate(), 0) << "a failed file's bytes do not count, its time does";
    status.StartFileXfer("data", 0, false);
    status.IncrementTxferCount(32768);
    // One finished item and 32768 bytes make 65536 of 163840, or 0.4. The failed file adds neither
    // its weight nor its 100 bytes.
    EXPECT_DOUBLE_EQ(status.GetFractionComplete(), double(32768 + 32768) / 163840);

    TransferStatus noBytes(2, 0);
    noBytes.PrepareBatch();
    noBytes.StartBatch();
    noBytes.SetBatchTotals(3, 0);
    noBytes.StartFileXfer("a", 0, false);
    noBytes.EndFileXfer(DomainError());
    // The batch has three items but no byte total, so no progress can be shown even after one has
    // finished.
    EXPECT_FALSE(noBytes.CanShowProgress());
}

TEST_F(TransferStatusTest, StatusLinesFollowTheStateAndTheBatch)
{
    // Passed to GetStatusVerb, which sets it on every call. The expected values change in both
    // directions, so a call that left the old value would fail.
    bool deferrable = true;
    struct Case {
        short state;
        bool completed;
        std::string name;
        std::string last;
        int format;
        bool batch;
        // The item number passed is fixed at 2. It appears as "(2 of 3)" when the batch has more
        // than one item and is left out when the count is 1.
        long count;
        std::string text;
        bool deferrable;
    } cases[] = {
        {-1, false, "", "", 0, false, 0, "Not Connected.", false},
        {0, false, "", "", 0, false, 0, "Not Connected.", false},
        {106, true, "", "", 0, false, 0, "Transfer complete.", false},
        {106, true, "", "a.txt", 0, false, 0, "Transfer of a.txt complete.", false},
        {111, false, "a.txt", "", 5, true, 3, "Getting a.txt (2 of 3)", false},
        {111, false, "a.txt", "", 0, false, 1, "Getting a.txt", true},
        {113, false, "", "", 4, false, 0, "Putting file...", true},
        {116, false, "", "", 0, false, 0, "Deleting file...", true},
        {212, false, "", "", 0, false, 0, "Receiving...", false},
        {50, false, "", "", 0, false, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(GetStatusVerb(c.state, c.completed, c.name, c.last, c.format, deferrable, false, c.batch, 2, c.count,
                                0),
                  c.text);
        EXPECT_EQ(deferrable, c.deferrable);
    }
    // With this flag set, state 181 names the file being checked, while state 111 shows the last
    // argument, 5, in place of a file name.
    EXPECT_EQ(GetStatusVerb(181, false, "f", "", 0, deferrable, true, false, 1, 1, 5), "Checking f modification date...");
    EXPECT_EQ(GetStatusVerb(111, false, "f", "", 0, deferrable, true, false, 1, 1, 5), "Preparing to transfer (5)...");

    TransferStatus status(1, TransferState::IDLE);
    status.StartFileXfer("a.txt", 0, false);
    status.SetFormat(kFormatMacBinary);
    status.SetState(111);
    EXPECT_EQ(status.GetStatusString(), "Getting a.txt as MacBinary");
    status.EndTransfer(DomainError());
    EXPECT_THROW(status.SetState(106), std::logic_error) << "a finished record takes no more changes";
}

TEST_F(TransferStatusTest, ByteCountsAndDurations)
{
    KilobyteIs1024Bytes.Set(true);
    EXPECT_EQ(FormatByteCount(1536, 0), "1.5KB");
    // The total would be shown in the same unit, so the unit is left to it, as in "1.5 of 2MB".
    EXPECT_EQ(FormatByteCount(1536, 2048), "1.5");
    EXPECT_EQ(FormatByteCount(2048, 0), "2KB");
    // Negative counts are shown as zero.
    EXPECT_EQ(FormatByteCount(-5, 0), "0 bytes");
    EXPECT_EQ(FormatByteCount(500, 900), "500");
    KilobyteIs1024Bytes.Set(false);
    EXPECT_EQ(FormatByteCount(2500000000, 0), "2.5GB");
    // A whole number is written without a decimal part.
    EXPECT_EQ(FormatByteCount(25000000000, 0), "25GB");
    EXPECT_EQ(FormatDuration(75), "1:15");
    // 3600 + 120 + 5 seconds; once hours are shown, the minutes take two digits.
    EXPECT_EQ(FormatDuration(3725), "1:02:05");
}

}  // namespace
