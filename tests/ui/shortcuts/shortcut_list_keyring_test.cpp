// A shortcut list window saving in place with a real keyring
// (gnome-keyring-daemon on a private session bus): a Duplicate of a shortcut
// whose address has an empty password leaves the keyring's password alone,
// and a keyring service without a default keyring has the list saved, the
// window unedited and the user told once that the passwords were not kept
// (through the active error handler, as the program's alerts are).
#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_fixtures.h"
#include "shortcuts/shortcut_keychain.h"
#include "support/test_home.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "system/keyring_session.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_list_document.h"
#include "ui/shortcuts/shortcut_list_documents.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "../ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <functional>

using namespace shortcut_fixtures;
namespace fs = std::filesystem;
using SavedData = ShortcutCollectionSavedData;

namespace {

auto* const kKeyring = new test_support::KeyringSession;
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(kKeyring);

bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

std::string Lookup(const std::string& server, const std::string& account)
{
    return test_support::RunCommand("secret-tool lookup server " + server + " account " + account + " port 21 2>&1")
        .output;
}

// The visible alerts, on a window or on their own.
std::vector<QMessageBox*> ShownAlerts()
{
    std::vector<QMessageBox*> shown;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) shown.push_back(box);
    return shown;
}

class ShortcutListKeyringTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        InstallShortcutWindows();
        DefaultShortcutsFile.Set(Utilities::Alias());
        folder = test_support::MakeScratchFolder("documents");
    }
    void TearDown() override
    {
        for (QMessageBox* box : ShownAlerts()) box->buttons().front()->click();
        for (ShortcutListDocument* document : OpenShortcutListDocuments()) delete document;
        ui_test::RunLaterTurns();
        kKeyring->RestartKeyringDaemon();
    }

    // A list file of the shortcuts, written as a saved list is.
    fs::path ListFile(const std::string& name, const std::vector<std::pair<std::string, std::string>>& shortcuts)
    {
        auto list = boost::make_shared<ShortcutCollection>(name);
        for (const auto& [title, url] : shortcuts) list->Append(Make(title, url));
        const fs::path path = folder / (name + ".ludraShortcuts");
        test_support::WriteFile(path, "");
        SavedData::SaveToPropertyListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                                          Utilities::FileRef(path.string(), false));
        return path;
    }

    // Duplicate of the first row from the window's Edit menu, as a person
    // picks it; the window saves the list in place afterwards.
    static void DuplicateFirstRow(ShortcutListWindowController& window)
    {
        window.selectAll(false);
        window.selectItem(0, true);
        auto* item = window.findChild<QAction*>("duplicateAction");
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_TRUE(window.isWindowModified());
    }

    fs::path folder;
};

TEST_F(ShortcutListKeyringTest, ADuplicateWithAnEmptyPasswordKeepsTheKeyringsPassword)
{
    // "ann@" with no colon: a password that is there and empty.
    const fs::path file = ListFile("Copies", {{"Local", "ftp://ann@127.0.0.1/"}});
    ListFile("Stored", {{"Local", "ftp://ann:real-secret@127.0.0.1/"}});
    ASSERT_EQ(Lookup("127.0.0.1", "ann"), "real-secret");

    ShortcutListDocument* document = OpenShortcutListDocument(file);
    ASSERT_NE(document, nullptr);
    ShortcutListWindowController& window = *document->slwc();
    DuplicateFirstRow(window);
    ASSERT_TRUE(WaitFor([&] { return !window.isWindowModified(); })) << "saved in place";
    EXPECT_EQ(window.count(), 2u);
    EXPECT_EQ(Lookup("127.0.0.1", "ann"), "real-secret");
    EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(ShortcutListKeyringTest, WithoutADefaultKeyringTheSavedWindowIsNotEditedAndTheLossToldOnce)
{
    const fs::path file = ListFile("NoDefault", {{"Open", "ftp://open.example.com/"}});
    // The run tells a lost keyring once, until a keyring answers again: a
    // save with the daemon running first has it answer, so that a loss an
    // earlier case or run told is told again here.
    auto answering = boost::make_shared<ShortcutCollection>("Answering");
    answering->Append(Make("Answering", "ftp://ivy:answering@answering.example.com/"));
    StoreShortcutPasswordsInKeychain(answering);
    kKeyring->RestartKeyringDaemonWithoutDefault();
    // What the program's main error handler would show, as the texts of
    // its alerts.
    std::vector<std::string> told;
    const ScopedErrorHandler recording(ErrorHandler([&told] { told.push_back(DescribeCurrentException().message); }));
    ShortcutListDocument* document = OpenShortcutListDocument(file);
    ASSERT_NE(document, nullptr);
    ShortcutListWindowController& window = *document->slwc();

    // A shortcut with a password joins the list, as the editor's OK adds it.
    window.appendShortcut(Make("Remote", "ftp://bea:kept-nowhere@nodefault.example.com/"));
    window.markDirty();
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_TRUE(WaitFor([&] { return !window.isWindowModified(); })) << "the written list is not called unsaved";
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(ShownAlerts().empty()) << ShownAlerts().front()->text().toStdString();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].find("could not be saved"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("passwords could not be kept in the keyring because"), std::string::npos) << told[0];
    EXPECT_EQ(SavedData::FromPropertyListFile(Utilities::FileRef(file.string(), false))->GetCollection()->Count(),
              2u);

    // A second change is saved without a word.
    DuplicateFirstRow(window);
    ASSERT_TRUE(WaitFor([&] { return !window.isWindowModified(); }));
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(SavedData::FromPropertyListFile(Utilities::FileRef(file.string(), false))->GetCollection()->Count(),
              3u);
}

}  // namespace
