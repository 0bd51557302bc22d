#include "core/logging.h"
#include "core/services_alerts.h"
#include "core/services_notifications.h"
#include "core/transcript.h"
#include "support/test_home.h"
#include "ui/text_window_controller.h"
#include "ui/transfer_window_widgets.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

const bool kLogToFile = [] { return ::setenv("LUDRA_LOG_FILE_ONLY", "1", 1) == 0; }();

class TaskNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kLogToFile);
        ui_test::EnsureApplication();
        Utilities::Logging::shared().setup();
        transcript = GetTranscriptWindow();
        ASSERT_TRUE(transcript);
        transcript.controller()->textView()->clear();
    }
    void TearDown() override { ApplicationIsInBackground = false; }

    QString TranscriptText() const { return transcript.controller()->textView()->toPlainText(); }

    TextWindowRef transcript;
};

TEST_F(TaskNotificationsTest, ASoundThatIsNowhereIsNamedInTheTranscript)
{
    do_notif(kNotifySound, "ludra-no-such-sound", true);
    EXPECT_TRUE(TranscriptText().contains("do_notif() sound file not found: ludra-no-such-sound"));

    // Kinds that do nothing, and a sound kind without a sound.
    transcript.controller()->textView()->clear();
    for (const int kind : {0, 2, 5}) do_notif(kind, "ludra-no-such-sound", true);
    do_notif(kNotifySound, "", true);
    EXPECT_EQ(TranscriptText(), "");
}

TEST_F(TaskNotificationsTest, SpeakingWithoutASpeechServiceStillEnds)
{
    // The speech service is looked for where nothing listens, so no speech
    // service of the machine is started or used; the call still returns and
    // writes nothing to the transcript.
    const std::string socket = (test_support::MakeScratchFolder("speech") / "none").string();
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket).c_str(), 1);
    do_notif(kNotifySpeak, "", true);
    ::unsetenv("SPEECHD_ADDRESS");
    EXPECT_EQ(TranscriptText(), "");
}

TEST_F(TaskNotificationsTest, AttentionBringsTheTransfersWindowToTheFront)
{
    auto* record = reinterpret_cast<TransferWindow*>(0x1000);
    // A window not shown yet, and one minimized: each comes to the front.
    for (const bool minimized : {false, true}) {
        SCOPED_TRACE(minimized ? "minimized" : "not shown");
        QWidget transfer;
        QWidget other;
        transfer.resize(200, 100);
        other.resize(200, 100);
        SetTransferWindowWidget(record, &transfer);
        if (minimized) transfer.showMinimized();
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

        ApplicationIsInBackground = true;
        notify_attention(record);
        EXPECT_TRUE(transfer.isVisible());
        EXPECT_FALSE(transfer.isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&transfer));
    }

    notify_attention(nullptr);  // no window: only the beep
    SetTransferWindowWidget(record, nullptr);
    EXPECT_EQ(TransferWindowWidget(record), nullptr);
}

}  // namespace
