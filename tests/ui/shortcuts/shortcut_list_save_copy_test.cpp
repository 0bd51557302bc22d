// Saving a copy of the default shortcuts window's list: the sheet and what
// it proposes, the copy with and without "make default" (which list takes
// the next change, where the Default flag ends up), Cancel, a copy over the
// list's own file, a copy over a file on a full file system, and where the
// command is offered.
#include "core/error_handler.h"
#include "core/user_action.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"
#include "ui/shortcuts/shortcut_list_menu_validation.h"
#include "ui/shortcuts/shortcut_list_save_copy.h"
#include "default_shortcuts_fixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace shortcut_fixtures;
using namespace default_shortcuts_fixtures;
namespace fs = std::filesystem;

namespace {

class SaveACopyTest : public DefaultShortcutsWindowTest {
protected:
    void TearDown() override
    {
        DefaultShortcutsFile.Set(Utilities::Alias());
        for (QFileDialog* panel : DefaultWindow().findChildren<QFileDialog*>()) delete panel;
        for (QMessageBox* box : DefaultWindow().findChildren<QMessageBox*>()) delete box;
    }

    static QFileDialog& OpenSheet()
    {
        QFileDialog* panel = ShortcutListSaving::saveACopyAs(DefaultWindow());
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    static QCheckBox& MakeDefaultBox(QFileDialog& panel)
    {
        auto* box = panel.findChild<QCheckBox*>("makeTheseDefaultShortcutsCheckbox");
        EXPECT_NE(box, nullptr);
        return *box;
    }
    // OK for the path; the question about replacing a file is Qt's own.
    static void SaveAs(QFileDialog& panel, const fs::path& path, bool makeDefault)
    {
        MakeDefaultBox(panel).setChecked(makeDefault);
        panel.selectFile(QString::fromStdString(path.string()));
        panel.QDialog::accept();
        ui_test::RunLaterTurns();
    }
    static std::optional<std::string> DefaultFilePath()
    {
        const std::optional<Utilities::FileRef> file = DefaultShortcutsFile.Get().Resolve();
        if (!file) return std::nullopt;
        return file->GetPath();
    }
    static bool LiveListIsDefault() { return DefaultWindow().model()->savedData()->GetPreferences()->IsDefault(); }
    static void MarkLiveList(bool isDefault)
    {
        DefaultWindow().model()->savedData()->GetPreferences()->SetDefault(isDefault);
    }
    static std::vector<std::string> Listing(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

bool Holds(const fs::path& file, const std::string& name)
{
    return PlistlibReading(file, "Shortcuts").find("\"Name\": \"" + name + "\"") != std::string::npos;
}

TEST_F(SaveACopyTest, TheSheetProposesTheListFilesNameOrNoneAndStartsWithTheBoxOff)
{
    struct Case {
        const char* list;
        bool fromFile;
        const char* proposed;
    };
    for (const Case& c : {Case{"in the user defaults", false, ""}, Case{"from a file", true, "Team shortcuts"}}) {
        SCOPED_TRACE(c.list);
        const fs::path folder = test_support::MakeScratchFolder("proposed");
        if (c.fromFile) UseDefaultFileIn(folder, Entry("First", "ftp://one.example.org/"));
        for (int opening = 0; opening < 2; ++opening) {
            QFileDialog& panel = OpenSheet();
            EXPECT_EQ(panel.parentWidget(), &DefaultWindow());
            EXPECT_EQ(panel.windowModality(), Qt::WindowModal);
            EXPECT_TRUE(panel.isVisible());
            EXPECT_EQ(panel.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(panel.labelText(QFileDialog::FileName), "Save shortcut list as:");
            EXPECT_EQ(panel.nameFilters(), QStringList{"Shortcut lists (*.ludraShortcuts)"});
            EXPECT_EQ(panel.defaultSuffix(), "ludraShortcuts");
            auto* name = panel.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text().toStdString(), c.proposed);
            QCheckBox& box = MakeDefaultBox(panel);
            EXPECT_FALSE(box.isChecked()) << "opening " << opening;
            EXPECT_FALSE(box.accessibleName().isEmpty());
            if (c.fromFile && opening == 0)
                EXPECT_TRUE(panel.grab().save(
                    QString::fromStdString((test_support::ScreenshotFolder() / "shortcut-save-copy.png").string())));
            box.setChecked(true);
            panel.reject();
            ui_test::RunLaterTurns();
        }
    }
}

TEST_F(SaveACopyTest, CancelWritesNothingAndChangesNoPreference)
{
    const fs::path folder = test_support::MakeScratchFolder("cancel");
    const std::string stored = test_support::ReadFile(DomainFile());
    QFileDialog& panel = OpenSheet();
    MakeDefaultBox(panel).setChecked(true);
    panel.selectFile(QString::fromStdString((folder / "Copy").string()));
    panel.reject();
    ui_test::RunLaterTurns();
    EXPECT_TRUE(Listing(folder).empty());
    EXPECT_EQ(DefaultFilePath(), std::nullopt);
    EXPECT_EQ(test_support::ReadFile(DomainFile()), stored);
    EXPECT_FALSE(DefaultWindow().model()->savedData()->GetFileRef());
}

TEST_F(SaveACopyTest, TheCopyCarriesTheDefaultFlagOnlyWhenMadeDefaultAndTheNextChangeGoesWhereTheListNowLives)
{
    struct Case {
        const char* what;
        bool fromFile;
        bool liveDefault;
        bool makeDefault;
    };
    const Case cases[] = {
        {"the stored list made default through its copy", false, false, true},
        {"a default file's list copied aside", true, true, false},
        {"a plain file's list copied aside", true, false, false},
        {"a default file's list moved to its copy", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = test_support::MakeScratchFolder("copy");
        std::optional<fs::path> original;
        if (c.fromFile) original = UseDefaultFileIn(folder, Entry("First", "ftp://one.example.org/"));
        const std::optional<std::string> defaultBefore = DefaultFilePath();
        MarkLiveList(c.liveDefault);
        const std::vector<std::string> rows = RowNames(DefaultWindow());

        SaveAs(OpenSheet(), folder / "Copy", c.makeDefault);
        const fs::path copy = folder / "Copy.ludraShortcuts";
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(OpenQuestion(DefaultWindow()), nullptr) << "no failure reported";
        const std::string flag = PlistlibReading(copy, "Preferences");
        EXPECT_NE(flag.find(std::string("\"Default\": ") + (c.makeDefault ? "true," : "false,")), std::string::npos)
            << flag;
        for (const std::string& row : rows) EXPECT_TRUE(Holds(copy, row)) << row;
        EXPECT_EQ(LiveListIsDefault(), c.makeDefault || c.liveDefault);
        EXPECT_EQ(DefaultFilePath(), c.makeDefault ? std::optional<std::string>(copy.string()) : defaultBefore);

        AddBookmark(Make("Later", "ftp://later.example.org/"), GetDefaultShortcutsWindow());
        EXPECT_FALSE(DefaultWindow().isWindowModified());
        EXPECT_EQ(Holds(copy, "Later"), c.makeDefault);
        if (c.fromFile)
            EXPECT_EQ(Holds(*original, "Later"), !c.makeDefault);
        else
            EXPECT_EQ(PlistlibReading(DomainFile(), "Shortcuts v2").find("\"Later\"") != std::string::npos,
                      !c.makeDefault);
        // The next start reads the list from where the window now saves it.
        ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
        const std::vector<std::string> reread = RowNames(DefaultWindow());
        EXPECT_NE(std::find(reread.begin(), reread.end(), "Later"), reread.end());
        DefaultShortcutsFile.Set(Utilities::Alias());
        StoreUserList(kFixtureEntries);
        ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
    }
}

TEST_F(SaveACopyTest, ACopyOverTheListsOwnFileLeavesTheWindowSavingThere)
{
    const fs::path file = test_support::MakeScratchFolder("own") / "Team.ludraShortcuts";
    PlistlibWrite(file, List(Entry("First", "ftp://one.example.org/")), true);
    DefaultShortcutsFile.Set(Utilities::Alias(Utilities::FileRef(file.string(), false)));
    ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
    MarkLiveList(true);
    SaveAs(OpenSheet(), file, false);
    EXPECT_EQ(OpenQuestion(DefaultWindow()), nullptr);
    EXPECT_TRUE(LiveListIsDefault());

    std::vector<std::string> reports;
    const ScopedErrorHandler recording(ErrorHandler([&] { reports.push_back(CurrentUserActionDescription()); }));
    AddBookmark(Make("Later", "ftp://later.example.org/"), GetDefaultShortcutsWindow());
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_TRUE(Holds(file, "Later"));
    EXPECT_NE(PlistlibReading(file, "Preferences").find("\"Default\": true,"), std::string::npos);
}

TEST_F(SaveACopyTest, ACopyThatCannotBeWrittenIsReportedAndLeavesTheFileTheListAndItsFlagAsTheyWere)
{
    const fs::path folder = test_support::MakeScratchFolder("full");
    const ScopedSmallFileSystem small(folder);
    if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root or a user namespace): "
                                       << small.error();
    const fs::path existing = folder / "Old.ludraShortcuts";
    PlistlibWrite(existing, List(Entry("Old", "ftp://old.example.org/")), true);
    const std::string oldBytes = test_support::ReadFile(existing);
    FillUp(folder / "filler");
    const std::vector<std::string> listedBefore = Listing(folder);
    const std::string stored = test_support::ReadFile(DomainFile());

    struct Case {
        const char* target;
        bool liveDefault;
        bool makeDefault;
    };
    const Case cases[] = {
        {"Old.ludraShortcuts", false, true},
        {"Old.ludraShortcuts", true, false},
        {"New.ludraShortcuts", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.makeDefault ? " made default" : " aside"));
        MarkLiveList(c.liveDefault);
        const ShortcutCollectionSavedDataPtr liveData = DefaultWindow().model()->savedData();
        SaveAs(OpenSheet(), folder / c.target, c.makeDefault);

        QMessageBox* report = OpenQuestion(DefaultWindow());
        ASSERT_NE(report, nullptr) << "the failure is reported";
        EXPECT_EQ(report->windowModality(), Qt::WindowModal);
        EXPECT_NE(report->text().toStdString().find(std::string("A copy of the shortcuts could not be saved as \"") +
                                                    c.target + "\""),
                  std::string::npos)
            << report->text().toStdString();
        delete report;
        EXPECT_EQ(test_support::ReadFile(existing), oldBytes) << "byte for byte";
        EXPECT_EQ(Listing(folder), listedBefore) << "no temporary or empty file is left";
        EXPECT_EQ(LiveListIsDefault(), c.liveDefault);
        EXPECT_EQ(DefaultWindow().model()->savedData(), liveData) << "the window keeps its storage";
        EXPECT_EQ(DefaultFilePath(), std::nullopt);
        EXPECT_EQ(test_support::ReadFile(DomainFile()), stored);
    }
}

TEST_F(SaveACopyTest, OfferedInTheFileMenuOfTheDefaultWindowOnlyWhileItsListIsStored)
{
    ShortcutListWindowController& window = DefaultWindow();
    auto* item = window.findChild<QAction*>("saveACopyAsAction");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Save a Copy As…");
    auto* fileMenu = window.findChild<QMenuBar*>("shortcutsWindowMenuBar")->findChild<QMenu*>("fileMenu");
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_TRUE(fileMenu->actions().contains(item));
    EXPECT_TRUE(ValidateShortcutListItem(window, *item));
    item->trigger();
    QFileDialog* panel = window.findChild<QFileDialog*>("saveACopyAsPanel");
    ASSERT_NE(panel, nullptr) << "the menu item opens the sheet";
    panel->reject();
    ui_test::RunLaterTurns();

    // Another list window, as a document's, with a list of its own file.
    const fs::path file = test_support::MakeScratchFolder("document") / "Document.ludraShortcuts";
    PlistlibWrite(file, List(Entry("First", "ftp://one.example.org/")), true);
    ShortcutListWindowController other;
    other.populate(ShortcutCollectionSavedData::FromFile(Utilities::FileRef(file.string(), true)));
    EXPECT_FALSE(ShortcutListActionEnabled(other, "saveACopyAs", {}));
    EXPECT_FALSE(ShortcutListSaving::canSaveACopy(other));

    // A list shown without a storage has nothing to copy from.
    window.populateWithShortcuts(boost::make_shared<ShortcutCollection>(std::string()));
    EXPECT_FALSE(ValidateShortcutListItem(window, *item));
}

}  // namespace
