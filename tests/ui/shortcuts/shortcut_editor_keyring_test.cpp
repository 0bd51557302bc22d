// The shortcut editor's passwords in a real keyring (gnome-keyring-daemon on
// a private session bus), looked at with secret-tool before and after: a
// typed password is stored on OK and neither the shortcut nor the saved list
// holds it; emptying a password the keyring filled deletes exactly that
// item, and an 'ftpa' item of the same server stays; Cancel changes nothing.
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/shortcut_fixtures.h"
#include "shortcuts/storage_names.h"
#include "support/test_home.h"
#include "system/alias.h"
#include "system/keyring_session.h"
#include "ui/connect_keychain.h"
#include "ui/shortcuts/bookmark_window.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_editing_commands.h"
#include "ui/shortcuts/shortcut_editor_window_controller.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "../ui_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace shortcut_fixtures;
using test_support::RunCommand;
namespace fs = std::filesystem;

namespace {

const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

constexpr uint32_t kFTPCode = 0x66747020;  // 'ftp '

// The server's items as secret-tool lists them, without the times they
// were last changed (a fill marks its item again). The keyring hands items
// and their attributes out in no fixed order, so both are sorted.
std::string Items(const std::string& server)
{
    std::vector<std::vector<std::string>> items;
    std::istringstream lines(RunCommand("secret-tool search --all server " + server + " 2>&1").output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[") || items.empty()) items.emplace_back();
        if (!line.starts_with("modified = ")) items.back().push_back(line);
    }
    for (std::vector<std::string>& item : items) std::sort(item.begin(), item.end());
    std::sort(items.begin(), items.end());
    std::string text;
    for (const std::vector<std::string>& item : items)
        for (const std::string& line : item) text += line + "\n";
    return text;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Changes the editor's fields once it runs, then presses OK or Cancel.
void AnswerEditor(std::function<void(ShortcutEditorWindowController&)> edit, bool ok)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, edit, ok] {
        auto* editor = qobject_cast<ShortcutEditorWindowController*>(QApplication::activeModalWidget());
        if (editor == nullptr) return;
        timer->stop();
        timer->deleteLater();
        edit(*editor);
        QTest::mouseClick(editor->findChild<QPushButton*>(ok ? "okButton" : "cancelButton"), Qt::LeftButton);
    });
    timer->start(10);
}

void Set(ShortcutEditorWindowController& editor, const char* field, const QString& text)
{
    editor.findChild<QLineEdit*>(field)->setText(text);
}

class ShortcutEditorKeyringTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        // The items an earlier case or run stored go first.
        for (const char* server : {"typed.example", "filled.example"})
            RunCommand(std::string("secret-tool clear server ") + server + " 2>&1");
        InstallConnectKeychain(nullptr);
        InstallShortcutWindows();
        DefaultShortcutsFile.Set(Utilities::Alias());
        PlistlibWrite(platform::UserDefaultsFolder() / (std::string(kShortcutsDomain) + ".plist"),
                      "{'Shortcuts v2': {'Preferences': {'Default': False}, 'Shortcuts': {'Name': '', "
                      "'Shortcuts': []}}}",
                      false);
        platform::UserDefaults::ResetAllForTesting();
        ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
    }
    ShortcutListWindowController& Window() { return *GetDefaultShortcutsWindow()->controller; }
};

TEST_F(ShortcutEditorKeyringTest, ATypedPasswordGoesToTheKeyringOnlyAndCancelStoresNothing)
{
    const std::string before = Items("typed.example");
    EXPECT_EQ(Count(before, "attribute.server = typed.example"), 0u) << before;

    const auto fill = [](ShortcutEditorWindowController& editor) {
        Set(editor, "nameTextField", "Typed");
        Set(editor, "hostnameTextField", "typed.example");
        Set(editor, "usernameTextField", "bob");
        Set(editor, "passwordTextField", "t0p-s3cret");
    };
    AnswerEditor(fill, false);
    ShortcutEditingCommands::newShortcut(Window());
    EXPECT_EQ(Items("typed.example"), before) << "Cancel adds nothing";
    EXPECT_EQ(Window().count(), 0u);

    AnswerEditor(fill, true);
    ShortcutEditingCommands::newShortcut(Window());
    ASSERT_EQ(Window().count(), 1u);
    EXPECT_FALSE(Window().itemAtIndex(0)->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetPassword());
    const std::string after = Items("typed.example");
    EXPECT_EQ(Count(after, "attribute.server = typed.example"), 1u) << after;
    EXPECT_EQ(RunCommand("secret-tool lookup server typed.example account bob port 21 2>&1").output, "t0p-s3cret");
    const std::string stored =
        PlistlibReading(platform::UserDefaultsFolder() / (std::string(kShortcutsDomain) + ".plist"));
    EXPECT_NE(stored.find("typed.example"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("t0p-s3cret"), std::string::npos) << "the saved list holds no password";
}

TEST_F(ShortcutEditorKeyringTest, EmptyingAFilledPasswordDeletesExactlyThatItem)
{
    GetConnectKeychain().StorePassword("filled.example", "ann", 21, kFTPCode, "from-keyring");
    ASSERT_EQ(RunCommand("printf %s 'account-pw' | secret-tool store --label='ann account' xdg:schema "
                         "com.ludralabs.Ludra.InternetPassword server filled.example account ann path '' port 0 "
                         "protocol ftpa auth-type dflt 2>&1")
                  .status,
              0);
    const std::string before = Items("filled.example");
    ASSERT_EQ(Count(before, "attribute.server = filled.example"), 2u) << before;

    // Cancel after emptying: both stay.
    const ShortcutPtr shortcut = Make("Filled", "ftp://ann:@filled.example/");
    Window().insert(shortcut);
    QString filled;
    Window().selectItem(0, true);
    AnswerEditor([&](ShortcutEditorWindowController& editor) {
        filled = editor.findChild<QLineEdit*>("passwordTextField")->text();
        Set(editor, "passwordTextField", "");
    }, false);
    ShortcutEditingCommands::editShortcut(Window(), nullptr);
    EXPECT_EQ(filled, "from-keyring");
    EXPECT_EQ(Items("filled.example"), before);

    // OK after emptying: our item goes, the account item stays.
    AnswerEditor([](ShortcutEditorWindowController& editor) { Set(editor, "passwordTextField", ""); }, true);
    ShortcutEditingCommands::editShortcut(Window(), nullptr);
    const std::string after = Items("filled.example");
    EXPECT_EQ(Count(after, "attribute.server = filled.example"), 1u) << after;
    EXPECT_EQ(Count(after, "attribute.protocol = ftpa"), 1u) << after;
}

}  // namespace
