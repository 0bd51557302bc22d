// What the default shortcuts window's tests share: lists written by an
// outside writer into the user defaults or a file of their own, the window
// read from them, its open alerts, and a small file system that fills up.
#pragma once

#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/user_shortcut_list.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_table_model.h"
#include "../ui_test_support.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace default_shortcuts_fixtures {

using shortcut_fixtures::PlistlibWrite;

inline std::string Entry(const std::string& name, const std::string& url)
{
    return "{'Name': '" + name + "', 'ID': 'ID-" + name + "', 'Remote Item': {'Options': {'Retries': 0}, "
           "'Location': {'URL': '" + url + "'}, 'Info': {}}}";
}

inline std::string List(const std::string& entries)
{
    return "{'Preferences': {'Default': False}, 'Shortcuts': {'Name': '', 'Shortcuts': [" + entries + "]}}";
}

// Stored order: not sorted by any column.
inline const std::string kFixtureEntries =
    Entry("Mirror", "ftp://anonymous@mirror.example.org/pub/") + ", " +
    Entry("Archive", "sftp://kim@zeta.example.net/srv/archive/") + ", " +
    Entry("Web site", "ftp://webmaster@alpha.example.com/www/") + ", " +
    Entry("Backups", "ftps://backup@beta.example.com/nightly/");

inline std::filesystem::path DomainFile()
{
    return platform::UserDefaultsFolder() / (std::string(kShortcutsDomain) + ".plist");
}

inline void StoreUserList(const std::string& entries)
{
    PlistlibWrite(DomainFile(), "{'Shortcuts v2': " + List(entries) + "}", false);
    platform::UserDefaults::ResetAllForTesting();
}

inline std::vector<std::string> RowNames(ShortcutListWindowController& window)
{
    std::vector<std::string> names;
    for (uint32_t row = 0; row < window.count(); ++row) names.push_back(window.itemAtIndex(row)->GetName());
    return names;
}

inline ShortcutListWindowController& DefaultWindow()
{
    return *GetDefaultShortcutsWindow()->controller;
}

class DefaultShortcutsWindowTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        InstallShortcutWindows();
        DefaultShortcutsFile.Set(Utilities::Alias());
        StoreUserList(kFixtureEntries);
        ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
        DefaultWindow().shortcutsTableView()->sortByColumn(ShortcutTableModel::kNameColumn, Qt::AscendingOrder);
    }
};

// The default window's file in a folder of its own, named by
// "DefaultShortcutsFile" and read into the window.
inline std::filesystem::path UseDefaultFileIn(const std::filesystem::path& folder, const std::string& entries)
{
    const std::filesystem::path file = folder / "Team shortcuts";
    PlistlibWrite(file, List(entries), true);
    DefaultShortcutsFile.Set(Utilities::Alias(Utilities::FileRef(file.string(), false)));
    EXPECT_EQ(ShortcutWindows().ReloadDefaultShortcuts(), 0);
    return file;
}

inline QMessageBox* OpenQuestion(QWidget& window)
{
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

inline void Answer(QMessageBox& box, const QString& button)
{
    for (QAbstractButton* candidate : box.buttons())
        if (candidate->text() == button) candidate->click();
    ui_test::RunLaterTurns();
}

// A small tmpfs mounted for one test and taken away after it.
class ScopedSmallFileSystem {
public:
    explicit ScopedSmallFileSystem(std::filesystem::path folder) : mFolder(std::move(folder))
    {
        mMounted = ::mount("tmpfs", mFolder.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mMounted) mError = std::strerror(errno);
    }
    ~ScopedSmallFileSystem()
    {
        if (mMounted) ::umount2(mFolder.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mMounted; }
    const std::string& error() const { return mError; }

private:
    std::filesystem::path mFolder;
    bool mMounted = false;
    std::string mError;
};

// Writes until the file system refuses another byte.
inline void FillUp(const std::filesystem::path& filler)
{
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) {
    }
}

}  // namespace default_shortcuts_fixtures
