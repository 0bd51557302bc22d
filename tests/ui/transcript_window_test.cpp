/*
 * Follows text from tprintf into the transcript window and the log file. On the way the argument
 * of a password command is dropped while its verb stays, trailing blanks are made visible, and old
 * lines are cut to bound the window. The window and its text outlive a single test, so the
 * fixture's tests look for parts of the text or clear it first. The last test swaps the window
 * services underneath the transcript and checks that old handles go empty and that new text lands
 * in a new window.
 */
#include "core/logging.h"
#include "core/log_object.h"
#include "core/transcript.h"
#include "platform/system_log.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "ui/text_window_controller.h"
#include "ui_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char* kPassword = "w1ndow-Secret-42";

// Set during static initialization, so the variable is in place before any test sets up logging.
// An assertion cannot run here, so the result is kept for SetUp to check. The last argument
// replaces a value already in the environment.
const bool kLogToFile = [] { return ::setenv("LUDRA_LOG_FILE_ONLY", "1", 1) == 0; }();

class TranscriptWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kLogToFile);
        // The application has to exist before the transcript window is asked for; without one
        // there would be no window to test.
        ui_test::EnsureApplication();
        Utilities::Logging::shared().setup();
        window = GetTranscriptWindow();
        ASSERT_TRUE(window) << "the transcript window is made once an application exists";
    }

    QString WindowText() const { return window.controller()->textView()->toPlainText(); }

    TextWindowRef window;
};

TEST_F(TranscriptWindowTest, PasswordsReachNeitherTheWindowNorTheLog)
{
    tprintf("220 (vsFTPd 3.0.3)\n");
    tprintf("USER anonymous\n");
    tprintf("331 Please specify the password.\n");
    for (const char* verb : {"PASS", "pass", "  Pass", "ACCT", "adat"}) tprintf("%s %s\r\n", verb, kPassword);
    // Here the password line sits in the middle of one call, so masking has to go line by line and
    // not just look at how the call's text begins.
    tprintf("USER bob\nPASS %s\nSYST\n", kPassword);
    tprintf("230 Login successful.   \n");
    // The log is read back from its file below, so what is still buffered must be written out
    // first.
    Utilities::Logging::shared().transcriptLog()->flush();

    const std::string shown = WindowText().toStdString();
    EXPECT_THAT(shown, Not(HasSubstr(kPassword)));
    EXPECT_THAT(shown, HasSubstr("USER anonymous\n331 Please specify the password.\nPASS\npass\n  Pass\nACCT\nadat\n"));
    // Each of the three trailing blanks shows as a white diamond, U+25C7.
    EXPECT_THAT(shown, HasSubstr("230 Login successful.\xE2\x97\x87\xE2\x97\x87\xE2\x97\x87\n"));
    const std::string logged = test_support::ReadFile(platform::SystemLogFilePath());
    EXPECT_THAT(logged, Not(HasSubstr(kPassword)));
    EXPECT_THAT(logged, HasSubstr("transcript info:   Pass\n"));
    EXPECT_FALSE(IsWindowThingVisible(window)) << "hidden unless \"TranscriptVisible\" is on";
    EXPECT_EQ(window.controller()->window()->windowTitle(), "Ludra Transcript");
}

TEST_F(TranscriptWindowTest, CtrlWClosesTheWindow)
{
    ShowWindowThing(window);
    SetWindowThingVisible(window, true);
    QWidget* shown = window.controller()->window();
    shown->activateWindow();
    // The key is meant for a window shortcut, and Qt matches those against the active window, so
    // the test waits for activation before pressing it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    QPlainTextEdit* text = window.controller()->textView();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->isVisible(); }));
    EXPECT_FALSE(IsWindowThingVisible(window));
}

TEST_F(TranscriptWindowTest, WindowStaysBoundedAndStartsWithAWholeLine)
{
    // The number takes the place of the first four x's: 4 digits, 95 x's and the line end make 100
    // characters. 1500 such lines are 150000 characters, well past the 100000 the window is held
    // to, and the check below leaves room for one more line.
    const std::string line(99, 'x');  // 100 characters with the line end
    for (int i = 0; i < 1500; ++i) tprintf("%04d%s\n", i, line.c_str() + 4);
    const QString text = WindowText();
    EXPECT_LE(text.size(), 100000 + 100);
    EXPECT_TRUE(text.endsWith(QString("1499") + QString(line.c_str() + 4) + "\n"));
    // Each line starts with its own number, so the first four characters tell how many lines were
    // cut. A cut inside a line would leave x's there, which toInt() turns into 0, and the check
    // for more than 0 would fail.
    const int first = text.left(4).toInt();
    EXPECT_GT(first, 0) << "old lines were cut";
    EXPECT_EQ(text.left(100), QString("%1").arg(first, 4, 10, QChar('0')) + QString(line.c_str() + 4) + "\n")
        << "the text starts with a whole line";
}

// A picture of the transcript window with a masked password line, for people
// to look at: under Xvfb (QT_QPA_PLATFORM=xcb) from the screen, else drawn
// from the widget. Saved under the build folder.
TEST_F(TranscriptWindowTest, ScreenshotShowsAMaskedPasswordLine)
{
    window.controller()->textView()->clear();  // only this session in the picture
    tprintf("220 Welcome to the test server\n");
    tprintf("USER alice\n");
    tprintf("331 Password required for alice\n");
    tprintf("PASS %s\n", kPassword);
    tprintf("230 User alice logged in   \n");
    tprintf("SYST\n215 UNIX Type: L8\n");

    QWidget* shown = window.controller()->window();
    SetWindowThingVisible(window, true);
    shown->resize(560, 300);
    ShowWindowThing(window);
    // processEvents() does not wait, so several passes let the events that showing and resizing
    // set off settle before the scroll and the picture.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    TextWindowRef::ScrollToEnd(window);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_THAT(WindowText().toStdString(), HasSubstr("331 Password required for alice\nPASS\n230"));

    QPixmap picture = QGuiApplication::platformName() == "xcb" && shown->screen() != nullptr
                          ? shown->screen()->grabWindow(shown->winId())
                          : shown->grab();
    ASSERT_FALSE(picture.isNull());
    const char* binary = std::getenv("LUDRA_BINARY_DIR");
    const std::filesystem::path folder =
        binary != nullptr ? std::filesystem::path(binary) / "screenshots" : test_support::MakeScratchFolder("shots");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "transcript-window.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    // The window is shared with the other tests, and the password test expects to find it hidden.
    SetWindowThingVisible(window, false);
}

// The transcript written before the window services are installed (a test
// program's recorders, or start-up before its windows) keeps no window of
// theirs once the program's are in: the text goes to a window of the
// services installed now, each time they change.
TEST(TranscriptWindowServices, TheTranscriptWindowComesFromTheServicesInstalledNow)
{
    ui_test::EnsureApplication();
    // The program's services again at the end, however the test ends.
    struct Reinstall {
        ~Reinstall() { InstallWindowServices(); }
    } reinstall;
    test_support::InstallHeadlessServices();
    tprintf("before the windows\n");
    const TextWindowRef recorded = GetTranscriptWindow();
    ASSERT_TRUE(recorded);
    EXPECT_THAT(test_support::TextWindowState(recorded)->text, HasSubstr("before the windows"));

    InstallWindowServices();
    // The handle is const and nobody assigned to it: replacing the services empties it from
    // outside. A handle kept across such a change must therefore be tested before use.
    EXPECT_FALSE(recorded) << "a handle holds nothing once its windows are replaced";
    tprintf("with the windows\n");
    const TextWindowRef shown = GetTranscriptWindow();
    ASSERT_TRUE(shown);
    // Compared whole, since the new window starts empty and the line written to the earlier one
    // must not be carried over.
    EXPECT_EQ(shown.controller()->textView()->toPlainText(), "with the windows\n");
    EXPECT_EQ(shown.controller()->window()->windowTitle(), "Ludra Transcript");
    EXPECT_FALSE(IsWindowThingVisible(shown)) << "hidden unless \"TranscriptVisible\" is on";

    test_support::InstallHeadlessServices();
    EXPECT_FALSE(shown);
    tprintf("recorded again\n");
    const TextWindowRef again = GetTranscriptWindow();
    ASSERT_TRUE(again);
    // The recorder keeps the carriage return the transcript ends its lines with; in the real view
    // the same line end reads as a line feed.
    EXPECT_EQ(test_support::TextWindowState(again)->text, "recorded again\r");
}

}  // namespace
