// What the preferences window tests share: opening the one window afresh
// (as a new run would, or within the run), finding its controls by their
// object names, choosing menu items, and reading back what it wrote to the
// user defaults file with Python's plistlib as an outside judge.
#pragma once

#include "prefs/preference.h"
#include "support/test_home.h"
#include "ui/menu_helpers.h"
#include "ui/prefs/preferences_window_controller.h"
#include "../ui_test_support.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace prefs_test {

inline std::filesystem::path DefaultsFile()
{
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "ludra" / "com.ludralabs.Ludra.plist";
}

// The stored value of the key as Python prints it (booleans as 1 and 0,
// data as its length in bytes), or "<none>".
inline std::string Stored(const std::string& key)
{
    const std::filesystem::path script = test_support::TestHome() / "read_key.py";
    if (!std::filesystem::exists(script)) {
        test_support::WriteFile(script,
                                "import plistlib, sys, os\n"
                                "path = sys.argv[1]\n"
                                "d = plistlib.load(open(path, 'rb')) if os.path.exists(path) else {}\n"
                                "v = d.get(sys.argv[2])\n"
                                "if v is None: print('<none>', end='')\n"
                                "elif isinstance(v, bool): print(int(v), end='')\n"
                                "elif isinstance(v, bytes): print('data:%d' % len(v), end='')\n"
                                "else: print(v, end='')\n");
    }
    const auto result =
        test_support::RunCommand("/usr/bin/python3 '" + script.string() + "' '" + DefaultsFile().string() + "' '" + key + "'");
    EXPECT_EQ(result.status, 0) << "python3 with plistlib is needed: apt-get install python3";
    return result.output;
}

// The stored value, or what the preference's compiled default is when the
// key was never written (a Set to the cached value writes nothing).
inline std::string StoredOr(const std::string& key, const std::string& compiledDefault)
{
    const std::string stored = Stored(key);
    return stored == "<none>" ? compiledDefault : stored;
}

// Closes the open window and lets it go.
inline void CloseWindow()
{
    if (PreferencesWindowController* open = PreferencesWindowController::sharedController()) open->close();
    ui_test::RunLaterTurns();
}

// A window made afresh; newRun also forgets every cached preference, as
// the next start of the program would.
inline PreferencesWindowController* OpenWindow(bool newRun = false)
{
    ui_test::EnsureApplication();
    CloseWindow();
    if (newRun) ResetPreferencesForTesting();
    ShowPreferencesWindow();
    PreferencesWindowController* window = PreferencesWindowController::sharedController();
    EXPECT_NE(window, nullptr);
    return window;
}

template <class Widget>
Widget* Control(QWidget* window, const char* name)
{
    auto* found = window->findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The pop-up button's selected item.
inline QAction* Selected(QWidget* window, const char* button)
{
    return Utilities::selectedPopUpItem(*Control<QPushButton>(window, button));
}

inline QAction* ItemTagged(QWidget* window, const char* button, int tag)
{
    for (QAction* item : Control<QPushButton>(window, button)->menu()->actions()) {
        if (!item->isSeparator() && item->data().toInt() == tag) return item;
    }
    ADD_FAILURE() << "no item tagged " << tag << " in " << button;
    return nullptr;
}

inline QAction* ItemTitled(QWidget* window, const char* button, const QString& title)
{
    for (QAction* item : Control<QPushButton>(window, button)->menu()->actions()) {
        if (item->text() == title) return item;
    }
    return nullptr;
}

inline QStringList Titles(QWidget* window, const char* button)
{
    QStringList titles;
    for (QAction* item : Control<QPushButton>(window, button)->menu()->actions()) {
        titles << (item->isSeparator() ? QString("-") : item->text());
    }
    return titles;
}

inline void Choose(QAction* item)
{
    ASSERT_NE(item, nullptr);
    item->trigger();
    ui_test::RunLaterTurns();
}

}  // namespace prefs_test
