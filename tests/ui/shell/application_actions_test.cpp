// The application's menu items: the window that carries them when no other
// window is open, their titles and enabling, what the Get items hand the
// engine, the Go menu's rule for the recent folders, and the items a
// transfer window's menu bar gains.
#include "engine/commands/command_flags.h"
#include "engine/window/window_states.h"
#include "support/recording_action_engine.h"
#include "core/transcript.h"
#include "ui/shell/application_actions.h"
#include "support/test_home.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/prefs/preferences_window_controller.h"
#include "ui/resume/resume_download_window.h"
#include "ui/transfer/quit_question.h"
#include "ui/transfer/transfer_window_test_support.h"
#include "ui/window_ref.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::string HexText(uint64_t value)
{
    // The longest text is "0x", 16 digits and the terminator, 19 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The suffix is added here, so "get" finds the object named "getAction". The result is null when
// the owner has no such item.
QAction* Item(QWidget& owner, const char* name) { return owner.findChild<QAction*>(QString(name) + "Action"); }

// Each test gets its own main window with freshly built menus and no record behind it. Transfer
// windows opened by a test are closed in TearDown, while the main window goes with the fixture
// object.
class ApplicationActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        transfer_test::EnsureTransferWindows();
        mWindow = std::make_unique<QMainWindow>();
        BuildApplicationMenus(*mWindow->menuBar());
    }
    void TearDown() override { transfer_test::CloseAll(); }

    // What a person sees when the menu opens.
    QMenu& Opened(const char* menuName)
    {
        QMenu* menu = mWindow->menuBar()->findChild<QMenu*>(menuName);
        EXPECT_NE(menu, nullptr) << menuName;
        // This is the signal Qt sends just before a menu appears, so whatever is brought up to
        // date on opening is brought up to date here without a popup on screen.
        emit menu->aboutToShow();
        return *menu;
    }

    std::unique_ptr<QMainWindow> mWindow;
};

TEST_F(ApplicationActionsTest, TheGetItemsReadGetAndGetAsAndAskForTheName)
{
    // Made before the items are triggered, since the calls they lead to are read from its list.
    test_support::RecordingActionEngine engine;
    Opened("remoteMenu");
    QAction* get = Item(*mWindow, "get");
    QAction* getAs = Item(*mWindow, "getAs");
    ASSERT_NE(get, nullptr);
    ASSERT_NE(getAs, nullptr);
    EXPECT_EQ(get->text().toStdString(), "Get…");
    EXPECT_EQ(getAs->text().toStdString(), "Get As…");
    EXPECT_TRUE(get->isEnabled());
    get->trigger();
    getAs->trigger();
    // Both items must pass the same flags except for the bit 0x100000, which only Get As carries.
    // The calls are compared as a whole list, so an extra call or a changed order fails too.
    const uint64_t flags = encode_download_args(false, false, false, true, false) | 0x40;
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"dlog 4 " + HexText(flags) + " ask",
                                                      "dlog 4 " +
                                                          HexText(flags | 0x100000) +
                                                          " ask"}));
}

TEST_F(ApplicationActionsTest, ResumeDownloadIsDisabledWithoutAFreeRecord)
{
    Opened("fileMenu");
    QAction* resume = Item(*mWindow, "resumeDownloadWindow");
    ASSERT_NE(resume, nullptr);
    EXPECT_FALSE(resume->isEnabled());
    // Asks the rule directly by name, without the "Action" suffix, and expects the answer that the
    // menu item shows.
    EXPECT_FALSE(ApplicationActionEnabled("resumeDownloadWindow"));
    // No shortcut windows in this build: nothing to make a shortcut in.
    EXPECT_FALSE(Item(*mWindow, "newShortcut")->isEnabled());
    EXPECT_TRUE(Item(*mWindow, "showAboutWindow")->isEnabled());
    // An unknown name counts as disabled.
    EXPECT_FALSE(ApplicationActionEnabled("noSuchAction"));
}

// A shortcuts window that the frame can show and activate.
class ShownShortcutsWindow final : public ShortcutWindowsHook {
public:
    void PreloadDefaultShortcutsWindow() override {}
    bool DefaultShortcutsWindowExists() override { return true; }
    // The widget is a member of the hook, so this pointer is good only while the hook lives. The
    // test holds a shared pointer of its own for that reason.
    QWidget* DefaultShortcutsWindowIfMade() override { return &window; }
    void ShowDefaultShortcutsWindow() override
    {
        window.show();
        // Showing alone may leave another window in front, and the check mark follows the active
        // window.
        window.activateWindow();
    }
    bool DefaultShortcutsWindowOnScreen() override { return window.isVisible(); }
    void ReloadDefaultShortcutsIfChanged() override {}
    int32_t ReloadDefaultShortcuts() override { return 0; }
    void OpenShortcutListDocument(const std::filesystem::path&) override {}
    void OpenUntitledShortcutList(const ShortcutCollectionSavedDataPtr&) override {}
    void NewShortcut() override {}
    QWidget window;
};

TEST_F(ApplicationActionsTest, TheWindowItemsAreCheckedWhileTheirWindowIsTheActiveOne)
{
    auto shortcuts = std::make_shared<ShownShortcutsWindow>();
    InstallShortcutWindowsHook(shortcuts);
    QAction* show = Item(*mWindow, "showShortcuts");
    QAction* transcript = Item(*mWindow, "windowMenuShowTranscript");
    ASSERT_TRUE(show != nullptr && transcript != nullptr);
    mWindow->show();
    mWindow->activateWindow();
    // The window system activates windows in its own time, so each step waits for the change
    // before the menu is opened and its check marks are read.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow.get()));
    Opened("windowMenu");
    EXPECT_FALSE(show->isChecked());
    EXPECT_FALSE(transcript->isChecked()) << "the transcript is not in front";

    show->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shortcuts->window));
    Opened("windowMenu");
    EXPECT_TRUE(show->isChecked());
    EXPECT_FALSE(transcript->isChecked());

    transcript->trigger();
    // Looked up after the trigger, which is what brings the transcript window up.
    QWidget* transcriptWindow = FromWindowRef(TextWindowRef::Window(GetTranscriptWindow()));
    ASSERT_NE(transcriptWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(transcriptWindow));
    Opened("windowMenu");
    EXPECT_TRUE(transcript->isChecked());
    EXPECT_FALSE(show->isChecked());

    // Neither item stands for this window, so both marks must go although the other two windows
    // are still open.
    mWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow.get()));
    Opened("windowMenu");
    EXPECT_FALSE(show->isChecked());
    EXPECT_FALSE(transcript->isChecked());
    shortcuts->window.hide();
    // Other tests count on there being no hook: without one, New Shortcut is disabled.
    InstallShortcutWindowsHook(nullptr);
}

TEST_F(ApplicationActionsTest, EveryItemIsNamedForAssistiveTools)
{
    for (QAction* item : mWindow->findChildren<QAction*>()) {
        // Separators have no text to check, and an action that carries a menu is covered by the
        // loop over the menus below.
        if (item->isSeparator() || item->menu() != nullptr) continue;
        EXPECT_FALSE(item->objectName().isEmpty()) << item->text().toStdString();
        EXPECT_FALSE(item->text().isEmpty()) << item->objectName().toStdString();
    }
    for (QMenu* menu : mWindow->menuBar()->findChildren<QMenu*>()) {
        EXPECT_FALSE(menu->objectName().isEmpty()) << menu->title().toStdString();
        EXPECT_FALSE(menu->accessibleName().isEmpty()) << menu->objectName().toStdString();
    }
}

TEST(RecentFoldersRule, BusyIdleAndPowerUserAsync)
{
    struct Case {
        int state;
        bool powerUserAsync;
        bool enabled;
    };
    // While a listing is being fetched, the power user setting decides. An idle window allows the
    // folders with the setting off, and a window that is not connected refuses them with it on or
    // off.
    const Case cases[] = {
        {WindowState::GETTING_LIST, false, false}, {WindowState::GETTING_LIST, true, true},
        {WindowState::IDLE, false, true},          {WindowState::IDLE_DISC, false, true},
        {WindowState::NOT_CONNECTED, true, false}, {WindowState::NOT_CONNECTED, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        SCOPED_TRACE(c.powerUserAsync);
        EXPECT_EQ(RecentFoldersEnabled(c.state, c.powerUserAsync), c.enabled);
    }
}

TEST_F(ApplicationActionsTest, ATransferWindowsMenusGainTheApplicationsItems)
{
    // Called before the transfer window is made, as in the other tests that look for these items
    // in a real window.
    InstallApplicationMenus();
    TransferWindow* tw = nullptr;
    ASSERT_EQ(NewTransferWindow("menus", &tw), 0);
    TransferWindowController* window = nullptr;
    // NewTransferWindow hands back the record, so the controller is found as the one that holds
    // it.
    for (TransferWindowController* open : TransferWindowsInOrder())
        if (open->Record() == tw) window = open;
    ASSERT_NE(window, nullptr);
    for (const char* name : {"showAboutWindow", "showPreferences", "newConnection", "collectDiagnostics",
                             "resumeDownloadWindow", "windowMenuShowTranscript"}) {
        EXPECT_NE(Item(*window, name), nullptr) << name;
    }
    // No key stands for two items.
    std::set<QString> keys;
    for (QAction* item : window->findChildren<QAction*>()) {
        // An item may have several keys. Each goes into the one set, and insert reports false for
        // a key that an earlier item already put there.
        for (const QKeySequence& key : item->shortcuts())
            EXPECT_TRUE(keys.insert(key.toString()).second) << key.toString().toStdString();
    }
    // Its own Get and Mirror stay the window's: one item of each name.
    EXPECT_EQ(window->findChildren<QAction*>("getAction").size(), 1);
    EXPECT_EQ(window->findChildren<QAction*>("mirrorAction").size(), 1);
    QMenu* help = window->menuBar()->findChild<QMenu*>("helpMenu");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(window->menuBar()->actions().last(), help->menuAction()) << "Help stays the last menu";
    // A window that is not connected lists no recent folders: the Go menu
    // ends with its separator.
    QMenu* go = window->menuBar()->findChild<QMenu*>("goMenu");
    ASSERT_NE(go, nullptr);
    // The recent folders are judged as the menu opens, so the signal comes before its last entry
    // is read.
    emit go->aboutToShow();
    ASSERT_FALSE(go->actions().isEmpty());
    EXPECT_TRUE(go->actions().last()->isSeparator());
}

// Preferences and Resume Download have no menu bar: Ctrl+Q and Ctrl+,
// pressed in them still quit and show Preferences.
TEST_F(ApplicationActionsTest, WindowsWithoutMenusTakeTheApplicationsKeys)
{
    InstallApplicationMenus();
    int quits = 0;
    // Counting instead of quitting lets Ctrl+Q be pressed twice in one run. The handler refers to
    // the local counter, so it must be removed before the test returns.
    InstallApplicationQuit([&quits] { ++quits; });
    const auto press = [](QWidget* window, Qt::Key key) {
        // Keys go to the widget with the focus, as from a real keyboard, and to the window itself
        // when nothing in it has the focus.
        QWidget* focus = window->focusWidget() != nullptr ? window->focusWidget() : window;
        QTest::keyClick(focus, key, Qt::ControlModifier);
    };
    ShowResumeDownloadWindow();
    // The call above hands back no window, so the test waits until the active one has the expected
    // name.
    ASSERT_TRUE(QTest::qWaitFor([] {
        return QApplication::activeWindow() != nullptr &&
               QApplication::activeWindow()->objectName() == "ResumeDownloadWindow";
    }));
    QWidget* resume = QApplication::activeWindow();
    press(resume, Qt::Key_Q);
    // keyClick delivers the key before it returns, so the count can be read at once. Preferences
    // below needs a wait, because it must first become the active window.
    EXPECT_EQ(quits, 1);
    press(resume, Qt::Key_Comma);
    ASSERT_TRUE(QTest::qWaitFor([] {
        return QApplication::activeWindow() != nullptr &&
               qobject_cast<PreferencesWindowController*>(QApplication::activeWindow()) != nullptr;
    })) << "Ctrl+, shows Preferences";
    QWidget* preferences = QApplication::activeWindow();
    press(preferences, Qt::Key_Q);
    EXPECT_EQ(quits, 2);
    // Both windows are hidden so that neither is still on screen or active when the next test
    // starts.
    preferences->hide();
    resume->hide();
    InstallApplicationQuit(nullptr);
}

TEST_F(ApplicationActionsTest, OnScreen)
{
    InstallApplicationMenus();
    TransferWindow* tw = nullptr;
    ASSERT_EQ(NewTransferWindow("Application menus", &tw), 0);
    TransferWindowController* window = ControllerOf(tw);
    ASSERT_NE(window, nullptr);
    // At 20, 20 this size reaches to 740 by 440, which leaves room for the frame inside the 780 by
    // 500 area grabbed below.
    window->resize(720, 420);
    window->move(20, 20);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QMenu* menu = window->findChild<QMenu*>("windowMenu");
    ASSERT_NE(menu, nullptr);
    QMenu* help = window->menuBar()->findChild<QMenu*>("helpMenu");
    ASSERT_NE(help, nullptr);
    // popup returns at once, where exec would hold the test until an item was chosen.
    help->popup(window->mapToGlobal(window->menuBar()->actionGeometry(help->menuAction()).bottomLeft()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    // Lets pending paint events run, so that the open menu is drawn before the picture is taken.
    QCoreApplication::processEvents();
    // The whole screen where there is one, so that the open menu shows.
    QPixmap picture = QGuiApplication::platformName() == "xcb"
                          ? window->screen()->grabWindow(0, 0, 0, 780, 500)
                          : window->grab();
    // Closed after the grab but before the checks, so a failed check does not leave the menu open
    // for later tests.
    help->hide();
    ASSERT_FALSE(picture.isNull());
    const std::filesystem::path file = test_support::ScreenshotFolder() / "application-menus.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
}

}  // namespace
