// Droplets on disk: the desktop entry made from the template, executable,
// with the destination attribute exactly "address\ncode\nquit\n"; its name;
// an item in the way goes to the Trash or gives a numbered name; and on a
// file system that keeps no user attributes the save fails and leaves
// nothing behind. The entry names the droplet and the program that made it
// (by its path, however odd), as GIO reads and launches it.
#include "core/error.h"
#include "platform/desktop_apps.h"
#include "platform/value.h"
#include "support/test_home.h"
#include "system/file_ref.h"
#include "ui/shortcuts/droplets.h"
#include "../ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A folder on the build tree's file system, which keeps user attributes.
fs::path AttributeFolder(const std::string& name)
{
    const fs::path folder = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "test-attributes" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string AttributeOf(const fs::path& item)
{
    return test_support::RunCommand("getfattr --only-values -n user.com.ludralabs.Ludra.DropletShortcut.DestinationInfo '" +
                                    item.string() + "'")
        .output;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the file is there within 20 seconds (a launched program writes it).
bool Appears(const fs::path& file)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(Droplets, FileNamesEndInDesktopCaseSensitively)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Uploads", "Uploads.desktop"},       {"Uploads.desktop", "Uploads.desktop"},
        {"Uploads.DESKTOP", "Uploads.DESKTOP.desktop"}, {"Uploads.app", "Uploads.app.desktop"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(DropletFileName(name), expected) << name;
}

TEST(Droplets, ADropletIsAnExecutableEntryWithItsDestinationAttribute)
{
    const fs::path folder = AttributeFolder("droplet");
    std::optional<Utilities::FileRef> made;
    CreateDropletShortcut("Uploads", false, "ftp://kim@h.example.com/pub/", 9, false, &made,
                          Utilities::FileRef(folder.string(), true));
    ASSERT_TRUE(made);
    const fs::path droplet = folder / "Uploads.desktop";
    EXPECT_EQ(made->GetPath(), droplet.string());
    EXPECT_EQ(AttributeOf(droplet), "ftp://kim@h.example.com/pub/\n9\n0\n");
    EXPECT_EQ(access(droplet.c_str(), X_OK), 0);
    // The desktop offers it (its program is there, named by its path, not
    // looked up on PATH) under the droplet's own name.
    const std::optional<platform::DesktopApp> entry = platform::DesktopAppFromFile(droplet);
    ASSERT_TRUE(entry) << test_support::ReadFile(droplet);
    EXPECT_EQ(entry->name, "Uploads");
    EXPECT_NE(test_support::ReadFile(droplet).find(" --droplet %k %F\n"), std::string::npos);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Uploads.desktop"}) << "no build folder left";

    // In the way, without replacing: the next free number, which names it.
    CreateDropletShortcut("Uploads", false, "ftp://kim@h.example.com/other/", 4, true, nullptr,
                          Utilities::FileRef(folder.string(), true));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Uploads 2.desktop", "Uploads.desktop"}));
    EXPECT_EQ(AttributeOf(folder / "Uploads 2.desktop"), "ftp://kim@h.example.com/other/\n4\n1\n");
    const std::optional<platform::DesktopApp> second = platform::DesktopAppFromFile(folder / "Uploads 2.desktop");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "Uploads 2");

    // Replacing: the old one goes to the Trash.
    CreateDropletShortcut("Uploads.desktop", true, "ftp://kim@h.example.com/new/", 1, false, nullptr,
                          Utilities::FileRef(folder.string(), true));
    EXPECT_EQ(AttributeOf(droplet), "ftp://kim@h.example.com/new/\n1\n0\n");
    const auto trash = test_support::RunCommand("dbus-run-session -- gio trash --list 2>/dev/null");
    ASSERT_EQ(trash.status, 0) << "gio trash --list failed: install the packages gvfs and dbus";
    EXPECT_NE(trash.output.find(droplet.string()), std::string::npos) << trash.output;
}

// The program's path and the droplet's name as the entry holds them: GIO
// (the file managers' reader) finds the same name and starts that very
// program with the droplet and the dropped file, whatever the path holds.
TEST(Droplets, TheEntryNamesTheDropletAndStartsTheProgramByItsPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "Uploads"},
        {"two  spaces", "  leading blanks"},
        {"it's \"quoted\"", "back\\slash"},
        {"$HOME `id` \\ back;&|<>*?#()~", "line\nbreak"},
    };
    const std::string templateText = "[Desktop Entry]\nType=Application\nName=Ludra Droplet\n"
                                     "Exec=ludra --droplet %k %F\nTerminal=false\n";
    const fs::path scratch = test_support::MakeScratchFolder();
    int index = 0;
    for (const auto& [folderName, name] : cases) {
        SCOPED_TRACE(folderName);
        const fs::path folder = scratch / std::to_string(++index) / folderName;
        fs::create_directories(folder);
        const fs::path record = scratch / (std::to_string(index) + ".record");
        const fs::path program = folder / "ludra";
        test_support::WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                                             record.string() + ".partial'\nmv '" + record.string() + ".partial' '" +
                                             record.string() + "'\n");
        fs::permissions(program, fs::perms::owner_all);
        const fs::path droplet = scratch / (std::to_string(index) + ".desktop");
        test_support::WriteFile(droplet, DropletEntryText(templateText, name, program));
        const fs::path dropped = scratch / "dropped file.txt";
        test_support::WriteFile(dropped, "x");

        const std::optional<platform::DesktopApp> entry = platform::DesktopAppFromFile(droplet);
        ASSERT_TRUE(entry) << test_support::ReadFile(droplet);
        EXPECT_EQ(entry->name, name);
        ASSERT_TRUE(platform::LaunchDesktopApp(*entry, {platform::Url::FromFilePath(dropped.string())->text()}).ok());
        ASSERT_TRUE(Appears(record)) << test_support::ReadFile(droplet);
        const std::string arguments = test_support::ReadFile(record);
        EXPECT_EQ(arguments, "--droplet" + std::string(1, '\0') + droplet.string() + '\0' + dropped.string() + '\0');
    }
    // A percent sign is doubled, as the rules ask (GIO checks the program
    // before it undoes that, so it refuses such a path however written).
    EXPECT_NE(DropletEntryText(templateText, "x", "/opt/100% sure/ludra")
                  .find("\nExec=\"/opt/100%% sure/ludra\" --droplet %k %F\n"),
              std::string::npos);
}

// A folder of the build tree with a file system mounted on it that keeps no
// user attributes; unmounted when the holder goes.
struct FolderWithoutAttributes {
    fs::path path;
    bool mounted = false;
    explicit FolderWithoutAttributes(const std::string& name)
    {
        // A run that ended before its unmount (killed, or an exception)
        // leaves the file system mounted: it goes before the folder is made
        // afresh.
        const fs::path stale = fs::path(std::getenv("LUDRA_BINARY_DIR")) / "test-attributes" / name;
        while (::umount2(stale.c_str(), MNT_DETACH) == 0) {
        }
        path = AttributeFolder(name);
        // ramfs keeps no user attributes (nor does vfat, which this kernel may lack).
        mounted = ::mount("ramfs", path.c_str(), "ramfs", 0, nullptr) == 0;
        EXPECT_TRUE(mounted) << std::strerror(errno);
    }
    ~FolderWithoutAttributes()
    {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    FolderWithoutAttributes(const FolderWithoutAttributes&) = delete;
    FolderWithoutAttributes& operator=(const FolderWithoutAttributes&) = delete;
};

TEST(Droplets, WithoutUserAttributesTheSaveFailsAndLeavesNothing)
{
    ASSERT_EQ(geteuid(), 0u) << "mounting the file system without user attributes needs root, as CI runs";
    const FolderWithoutAttributes mount("no-attributes");
    ASSERT_TRUE(mount.mounted);
    const fs::path& folder = mount.path;
    int32_t code = 0;
    try {
        CreateDropletShortcut("Uploads", true, "ftp://h.example.com/pub/", 9, false, nullptr,
                              Utilities::FileRef(folder.string(), true));
    } catch (const OSError& error) {
        code = error.GetCode();
    }
    EXPECT_NE(code, 0);
    EXPECT_TRUE(Names(folder).empty());
}

struct SavePanelTest : ::testing::Test, ui_test::WithApplication {};

TEST_F(SavePanelTest, TheSheetSavesWithTheChosenFormatAndQuitFlagAndCancelSavesNothing)
{
    const fs::path folder = AttributeFolder("save-panel");
    QWidget parent;
    parent.show();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        RunSaveDropletShortcutPanel(&parent, "ftp://kim@h.example.com/pub/", "Uploads", 4);
        auto* panel = parent.findChild<QFileDialog*>("saveDropletPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        auto* formats = panel->findChild<QComboBox*>("formatPopUpButton");
        auto* quit = panel->findChild<QCheckBox*>("quitAfterUploadingCheckbox");
        ASSERT_TRUE(formats && quit);
        EXPECT_EQ(formats->currentData().toInt(), 4) << "opens on the given format";
        formats->setCurrentIndex(formats->findData(9));
        quit->setChecked(true);
        panel->selectFile(QString::fromStdString((folder / "Uploads").string()));
        if (cancel) panel->reject();
        else static_cast<QDialog*>(panel)->accept();  // as the Save button does
        ui_test::RunLaterTurns();
        EXPECT_EQ(parent.findChild<QFileDialog*>("saveDropletPanel"), nullptr);
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Uploads.desktop"});
    EXPECT_EQ(AttributeOf(folder / "Uploads.desktop"), "ftp://kim@h.example.com/pub/\n9\n1\n");
}

// Saved from the panel as a person does (the name typed, Return) into a
// folder whose disk keeps no user attributes: the alert on the window names
// the droplet and why it could not be kept there, and nothing is left.
TEST_F(SavePanelTest, OnADiskWithoutUserAttributesTheAlertNamesTheDropletAndTheCause)
{
    ASSERT_EQ(geteuid(), 0u) << "mounting the file system without user attributes needs root, as CI runs";
    const FolderWithoutAttributes mount("no-attributes-panel");
    ASSERT_TRUE(mount.mounted);
    QWidget parent;
    parent.show();
    RunSaveDropletShortcutPanel(&parent, "ftp://kim@h.example.com/pub/", "Uploads", 9);
    auto* panel = parent.findChild<QFileDialog*>("saveDropletPanel");
    ASSERT_NE(panel, nullptr);
    // The panel opens on the folder; the name is typed over the proposed one.
    panel->setDirectory(QString::fromStdString(mount.path.string()));
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "Uploads");
    QTest::keyClick(name, Qt::Key_Return);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = parent.findChild<QMessageBox*>("alert")) != nullptr; }));
    EXPECT_EQ(alert->text().toStdString(),
              "The droplet \u201cUploads.desktop\u201d could not be saved because the disk does not support the "
              "operation.");
    const std::string explanation = alert->informativeText().toStdString();
    EXPECT_NE(explanation.find("extended attribute"), std::string::npos) << explanation;
    EXPECT_NE(explanation.find("\u201c" + mount.path.string() + "\u201d"), std::string::npos) << explanation;
    EXPECT_TRUE(Names(mount.path).empty());
    QTest::keyClick(alert, Qt::Key_Return);
    ui_test::RunLaterTurns();
    EXPECT_EQ(parent.findChild<QMessageBox*>("alert"), nullptr);
}

}  // namespace
