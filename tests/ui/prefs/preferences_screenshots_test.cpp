// The eight panes as a person sees them: on a display of its own (Xvfb),
// each pane is photographed into build/screenshots/, and every control on
// it is found through the accessibility interface with its name.
#include "prefs_window_test_support.h"
#include "support/test_home.h"

#include <QAccessible>
#include <QImage>
#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

// Starts a private X server, points Qt at it through the environment, then walks the panes of one
// preferences window, checking the accessible names of its controls and saving a grab of each pane
// as a PNG. The order matters: the server must be up and DISPLAY and QT_QPA_PLATFORM set before
// EnsureApplication, because Qt picks its platform plugin when the application object is built.
// VirtualDisplay owns the server process, and an empty display string is how a failed start
// reaches the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace prefs_test;

// Xvfb on a free display, which it writes to a file; stopped at the end.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const fs::path folder = test_support::MakeScratchFolder("xvfb");
        const fs::path number = folder / "display";
        // The exec replaces the shell with Xvfb, so mPid is the server itself and the destructor's
        // SIGTERM reaches it. Descriptor 3 is the redirected file, which receives the bare display
        // number.
        const std::string command = "exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>'" +
                                    number.string() + "' 2>'" + (folder / "xvfb.log").string() + "'";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        if (::posix_spawn(&mPid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) mPid = -1;
        // 400 polls 25 ms apart wait about ten seconds, after which mDisplay stays empty. A failed
        // spawn leaves mPid at -1 and skips the loop.
        for (int i = 0; i < 400 && mPid > 0; ++i) {
            std::ifstream file(number);
            std::string display;
            if (std::getline(file, display) && !display.empty()) {
                mDisplay = ":" + display;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~VirtualDisplay()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& display() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

bool IsUniform(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    // Reading one pixel in seven each way keeps this quick: 700 by 420 pixels take 100 x 60 = 6000
    // reads. The image must not be null, which the caller checks first.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixel(x, y) != first) return false;
        }
    }
    return true;
}

TEST(PreferencesScreenshots, EveryPaneIsPhotographedAndItsControlsNamed)
{
    ASSERT_EQ(std::system("command -v Xvfb >/dev/null 2>&1"), 0) << "apt-get install xvfb";
    // One display for the program: the application stays connected to it
    // from the first run on.
    static VirtualDisplay display;
    ASSERT_FALSE(display.display().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_ACCESSIBILITY", "1", 1);
    ui_test::EnsureApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    const fs::path shots = test_support::ScreenshotFolder();
    PreferencesWindowController* window = OpenWindow(true);
    window->move(40, 40);
    const char* names[] = {"general", "download", "upload", "webview", "proxy", "security", "miscellaneous", "obscure"};
    for (int pane = 0; pane < PreferencesWindowController::kPaneCount; ++pane) {
        SCOPED_TRACE(names[pane]);
        window->tabView()->setCurrentIndex(pane);
        // Thirty rounds of 5 ms leave about 150 ms for the resize and paint events to pass between
        // Qt and the X server; a grab made at once could still show the pane before.
        for (int i = 0; i < 30; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Every control a person can act on, as assistive tools see it.
        for (QWidget* control : window->tabView()->currentWidget()->findChildren<QWidget*>()) {
            if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus) continue;
            // The inner parts of a scroll area, such as its viewport, are passed over; the area
            // itself is still checked.
            if (control->objectName().startsWith("qt_") || control->parentWidget()->inherits("QAbstractScrollArea")) {
                continue;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(accessible, nullptr) << control->objectName().toStdString();
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
                << control->metaObject()->className() << " " << control->objectName().toStdString();
        }
        const QPixmap picture = window->screen()->grabWindow(window->winId());
        ASSERT_FALSE(picture.isNull());
        EXPECT_FALSE(IsUniform(picture.toImage())) << "an empty picture";
        const fs::path file = shots / ("preferences-" + std::string(names[pane]) + ".png");
        EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
    }
    CloseWindow();
}

}  // namespace
