// The About window: one window however often it is shown, its version and
// copyright from the information dictionary, every control named; and its
// picture as a person sees it.
#include "platform/bundle.h"
#include "support/test_home.h"
#include "ui/shell/about_window.h"
#include "../ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests call ShowAboutWindow, reach the one shared controller through Instance, and look up
// its labels and buttons by object name. The first test spoils a label and closes the window
// between calls, to show that the same object returns with its fields filled again. The second
// saves a picture of it. Instance is read only after a first show.
int AboutWindowsOpen()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "aboutWindow" && widget->isVisible()) ++count;
    return count;
}

// A missing label gives an empty string, so the caller's comparison fails instead of a null
// pointer being followed.
QString Field(const char* name)
{
    QLabel* label = AboutWindowController::Instance()->findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString();
}

TEST(AboutWindow, ShownTwiceIsOneWindowWithTheVersionAndCopyright)
{
    ui_test::EnsureApplication();
    ShowAboutWindow();
    AboutWindowController* first = AboutWindowController::Instance();
    ASSERT_NE(first, nullptr);
    // No filling of the field would give this text, so finding the version there later proves that
    // the second call wrote it.
    first->findChild<QLabel*>("versionTextField")->setText("stale");
    ShowAboutWindow();
    EXPECT_EQ(AboutWindowController::Instance(), first);
    EXPECT_EQ(AboutWindowsOpen(), 1);
    const std::string version =
        platform::Bundle::Main().infoString("com.ludralabs.Ludra.ShortVersionString").value_or("");
    // With an empty version the next check would be satisfied by a bare "Version ".
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(Field("versionTextField").toStdString(), "Version " + version) << "the fields are filled again";
    EXPECT_TRUE(Field("copyrightTextField").startsWith("Copyright"));
    // Closed and opened again: the same window.
    first->close();
    ShowAboutWindow();
    EXPECT_EQ(AboutWindowController::Instance(), first);
    EXPECT_EQ(AboutWindowsOpen(), 1);
    for (QPushButton* button : first->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->objectName().isEmpty());
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
    }
    // Also keeps the loop above from passing because it found no buttons.
    EXPECT_EQ(first->findChildren<QPushButton*>().size(), 3);
}

TEST(AboutWindow, OnScreen)
{
    ui_test::EnsureApplication();
    ShowAboutWindow();
    AboutWindowController* window = AboutWindowController::Instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Renders the widget itself, not the screen, so other windows cannot cover it.
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    const std::filesystem::path file = test_support::ScreenshotFolder() / "about-window.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
}

}  // namespace
