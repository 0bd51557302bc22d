// Shortcut list documents: a list file opens in a window of its own, an edit
// marks it and it is then saved in place as a binary property list; untitled
// lists and their names; closing with changes asks (and the default window
// never does); lists of other forms keep their bytes and are saved only
// under a new name; failed reads and writes are shown; and its picture.
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "ui/shell/open_files.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_list_document.h"
#include "ui/shortcuts/shortcut_list_documents.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "../ui_test_support.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace shortcut_fixtures;
namespace fs = std::filesystem;
using SavedData = ShortcutCollectionSavedData;

namespace {

constexpr OSType kListType = 0x4C4C5358;  // 'LLSX'
constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

ShortcutCollectionPtr ListOf(const std::vector<std::string>& names)
{
    auto list = boost::make_shared<ShortcutCollection>("");
    for (const std::string& name : names) list->Append(Make(name, "ftp://" + name + ".example.com/"));
    return list;
}

fs::path OwnFormFile(const fs::path& path, const std::vector<std::string>& names)
{
    test_support::WriteFile(path, "");
    SavedData::SaveToPropertyListFile(ListOf(names), boost::make_shared<ShortcutCollectionPreferences>(),
                                      Utilities::FileRef(path.string(), false));
    return path;
}

std::vector<std::string> RowNames(ShortcutListWindowController& window)
{
    std::vector<std::string> names;
    for (uint32_t row = 0; row < window.count(); ++row) names.push_back(window.itemAtIndex(row)->GetName());
    return names;
}

std::vector<std::string> StoredNames(const fs::path& file)
{
    const auto read = SavedData::FromPropertyListFile(Utilities::FileRef(file.string(), false));
    return Names(*read->GetCollection(), kStored);
}

// An edit as every command ends it.
void Edit(ShortcutListWindowController& window, const std::string& name = "Added")
{
    window.appendShortcut(Make(name, "ftp://added.example.com/"));
    window.markDirty();
}

template <class Widget>
Widget* Shown(QWidget* parent, const char* objectName)
{
    Widget* found = nullptr;
    WaitFor([&] {
        found = parent->findChild<Widget*>(objectName);
        return found != nullptr && found->isVisible();
    });
    return found;
}

QMessageBox* ShownTopLevelAlert()
{
    QMessageBox* found = nullptr;
    WaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) found = box;
        return found != nullptr;
    });
    return found;
}

void Press(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title) return button->click();
    ADD_FAILURE() << "no button " << title.toStdString();
}

QString ProposedName(QFileDialog* panel)
{
    return QFileInfo(panel->selectedFiles().value(0)).fileName();
}

void Choose(QFileDialog* panel, const fs::path& file)
{
    panel->setDirectory(QString::fromStdString(file.parent_path().string()));
    // Typed, as a person does: the panel may still be reading its folder.
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(file.filename().string()));
    // Through the panel's own accept, as pressing its Save button does.
    QMetaObject::invokeMethod(panel, "accept", Qt::DirectConnection);
}

class ShortcutListDocumentTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        InstallShortcutWindows();
        DefaultShortcutsFile.Set(Utilities::Alias());
        folder = test_support::MakeScratchFolder("documents");
    }
    void TearDown() override
    {
        for (ShortcutListDocument* document : OpenShortcutListDocuments()) delete document;
        ui_test::RunLaterTurns();
    }
    fs::path folder;
};

TEST_F(ShortcutListDocumentTest, AListFileOpensInItsOwnWindowAndAnEditIsSavedInPlace)
{
    ShortcutListWindowController& defaults = *GetDefaultShortcutsWindow()->controller;
    const std::vector<std::string> defaultNames = RowNames(defaults);
    const fs::path file = OwnFormFile(folder / "Servers.ludraShortcuts", {"Mirror", "Archive", "Web"});

    ShortcutListDocument* document = OpenShortcutListDocument(file);
    ASSERT_NE(document, nullptr);
    ShortcutListWindowController& window = *document->slwc();
    EXPECT_NE(&window, &defaults);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Servers.ludraShortcuts[*]");
    EXPECT_EQ(RowNames(window), (std::vector<std::string>{"Archive", "Mirror", "Web"})) << "by name";
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(OpenShortcutListDocument(file), document) << "an open file comes forward, not twice";
    EXPECT_EQ(OpenShortcutListDocuments().size(), 1u);

    window.deleteItem(1);  // Mirror
    window.markDirty();
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_TRUE(document->isDocumentEdited());
    ASSERT_TRUE(WaitFor([&] { return !window.isWindowModified(); })) << "saved in place after the change";

    EXPECT_EQ(test_support::ReadFile(file).substr(0, 8), "bplist00");
    const test_support::CommandResult xml = test_support::RunCommand("plistutil -i '" + file.string() + "' -f xml");
    ASSERT_EQ(xml.status, 0) << xml.output;
    EXPECT_NE(xml.output.find("<string>Archive</string>"), std::string::npos) << xml.output;
    EXPECT_NE(xml.output.find("<string>Web</string>"), std::string::npos);
    EXPECT_EQ(xml.output.find("<string>Mirror</string>"), std::string::npos);
    EXPECT_EQ(Utilities::FileRef(file.string(), false).GetType(), kListType);
    EXPECT_EQ(RowNames(defaults), defaultNames) << "the default shortcuts are not touched";
    EXPECT_FALSE(defaults.isWindowModified());

    // Nothing left unsaved: closing asks nothing and ends the document.
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(WaitFor([] { return OpenShortcutListDocuments().empty(); }));
}

TEST_F(ShortcutListDocumentTest, ASavedListKeepsItsModeAndANewOneGetsTheUmasksMode)
{
    struct Umask {
        mode_t previous = ::umask(027);
        ~Umask() { ::umask(previous); }
    } umask027;
    // A list shared with a team, and a private one: each stays as it was.
    for (const fs::perms mode : {fs::perms(0644), fs::perms(0660), fs::perms(0600)}) {
        SCOPED_TRACE(int(mode));
        const fs::path file = OwnFormFile(folder / "Team.ludraShortcuts", {"One"});
        fs::permissions(file, mode);
        // The team's group, which this user may give the file.
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        const gid_t team = ::getgid() == 0 ? 4242 : before.st_gid;
        ASSERT_EQ(::chown(file.c_str(), uid_t(-1), team), 0);
        ShortcutListDocument* document = OpenShortcutListDocument(file);
        ASSERT_NE(document, nullptr);
        Edit(*document->slwc());
        ASSERT_TRUE(WaitFor([&] { return !document->isDocumentEdited(); }));
        EXPECT_EQ(StoredNames(file), (std::vector<std::string>{"One", "Added"}));
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, mode);
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_gid, team);
        delete document;
    }
    // Saved under a new name: made as any program makes a file.
    ShortcutListDocument* untitled = OpenUntitledShortcutList(ListOf({"Two"}));
    ASSERT_NE(untitled, nullptr);
    untitled->saveDocumentAs();
    QFileDialog* panel = Shown<QFileDialog>(untitled->slwc(), "saveShortcutListPanel");
    ASSERT_NE(panel, nullptr);
    const fs::path made = folder / "New.ludraShortcuts";
    Choose(panel, made);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(made) && !untitled->isDocumentEdited(); }));
    EXPECT_EQ(StoredNames(made), (std::vector<std::string>{"Two"}));
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::mask, fs::perms(0640));
}

TEST_F(ShortcutListDocumentTest, UntitledListsAreNumberedWithTheLowestFreeNumber)
{
    ShortcutListDocument* first = OpenUntitledShortcutList(ListOf({"One"}));
    ShortcutListDocument* second = OpenUntitledShortcutList(ListOf({"Two"}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->slwc()->windowTitle(), "Untitled[*]");
    EXPECT_EQ(second->slwc()->windowTitle(), "Untitled 2[*]");
    EXPECT_TRUE(first->slwc()->isWindowModified()) << "an untitled list starts edited";
    delete first;
    ShortcutListDocument* third = OpenUntitledShortcutList(ListOf({"Three"}));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->displayName(), "Untitled");
    EXPECT_EQ(NextUntitledName(), "Untitled 3");
}

TEST_F(ShortcutListDocumentTest, ClosingWithChangesAsksAndTheDefaultWindowNeverDoes)
{
    struct Case {
        const char* answer;
        bool closes;
    };
    for (const Case& c : {Case{"Cancel", false}, Case{"Don't Save", true}, Case{"Save…", true}}) {
        SCOPED_TRACE(c.answer);
        ShortcutListDocument* document = OpenUntitledShortcutList(ListOf({"One", "Two"}));
        ASSERT_NE(document, nullptr);
        ShortcutListWindowController* window = document->slwc();
        EXPECT_FALSE(window->close()) << "the close waits for the answer";
        QMessageBox* question = Shown<QMessageBox>(window, "saveChangesAlert");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->windowModality(), Qt::WindowModal);
        EXPECT_NE(question->text().indexOf(document->displayName()), -1) << question->text().toStdString();
        Press(question, c.answer);
        const fs::path saved = folder / (std::string("Kept ") + std::to_string(int(c.closes)) + ".ludraShortcuts");
        if (std::string(c.answer) == "Save…") {
            QFileDialog* panel = Shown<QFileDialog>(window, "saveShortcutListPanel");
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(ProposedName(panel), document->displayName() + ".ludraShortcuts");
            Choose(panel, saved);
        }
        if (c.closes) {
            ASSERT_TRUE(WaitFor([] { return OpenShortcutListDocuments().empty(); }));
        } else {
            ui_test::RunLaterTurns();
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(document->isDocumentEdited());
            delete document;
        }
        EXPECT_EQ(fs::exists(saved), std::string(c.answer) == "Save…");
    }
    EXPECT_EQ(StoredNames(folder / "Kept 1.ludraShortcuts"), (std::vector<std::string>{"One", "Two"}));

    ShortcutListWindowController& defaults = *GetDefaultShortcutsWindow()->controller;
    defaults.show();
    Edit(defaults);
    EXPECT_TRUE(defaults.close());
    ui_test::RunLaterTurns();
    EXPECT_EQ(defaults.findChild<QMessageBox*>(), nullptr) << "the default window saves at once, never asks";
    EXPECT_FALSE(defaults.isVisible());
}

TEST_F(ShortcutListDocumentTest, AQuitSavesListsInPlaceAndAsksAboutEveryOtherUnsavedList)
{
    const fs::path file = OwnFormFile(folder / "Servers.ludraShortcuts", {"One"});
    ShortcutListDocument* own = OpenShortcutListDocument(file);
    ShortcutListDocument* untitled = OpenUntitledShortcutList(ListOf({"Two"}));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(untitled, nullptr);
    Edit(*own->slwc());
    for (const char* answer : {"Cancel", "Don't Save"}) {
        SCOPED_TRACE(answer);
        std::optional<bool> quits;
        ShortcutWindows().ReviewUnsavedShortcutLists([&](bool quit) { quits = quit; });
        EXPECT_EQ(StoredNames(file), (std::vector<std::string>{"One", "Added"})) << "saved at once";
        EXPECT_FALSE(own->isDocumentEdited());
        QMessageBox* question = Shown<QMessageBox>(untitled->slwc(), "saveChangesAlert");
        ASSERT_NE(question, nullptr);
        Press(question, answer);
        ASSERT_TRUE(WaitFor([&] { return quits.has_value(); }));
        EXPECT_EQ(*quits, std::string(answer) == "Don't Save");
    }
    EXPECT_TRUE(WaitFor([&] { return OpenShortcutListDocuments() == std::vector<ShortcutListDocument*>{own}; }));
}

TEST_F(ShortcutListDocumentTest, ListsOfOtherFormsKeepTheirBytesAndAreSavedUnderANewName)
{
    struct Case {
        const char* what;
        const char* fileName;
        std::string bytes;
        OSType type;
        bool throughTheOpenHandler;
        const char* proposed;
    };
    const std::string legacyList = "Legacy\tftp://legacy.example.com/\t1\t-1\t0\r";
    const std::string bookmark = "DIR ftp://bookmark.example.com/pub/\r";
    const std::vector<Case> cases{
        {"legacy text list", "Old list", legacyList, 0x4C4C5354, true, "Untitled.ludraShortcuts"},
        {"legacy text list named as a list file", "Older list.ludraShortcuts", legacyList, 0x4C4C5354, true,
         "Older list 2.ludraShortcuts"},
        {"bookmark file", "Bookmark", bookmark, 0x4155524C, false, "Bookmark.ludraShortcuts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = folder / c.fileName;
        test_support::WriteFile(file, c.bytes);
        Utilities::FileRef(file.string(), false).SetCreatorAndType(0, c.type);
        if (c.throughTheOpenHandler)
            ASSERT_TRUE(OpenFiles({file}, ProgramDocumentActions()));
        else
            ASSERT_NE(OpenShortcutListDocument(file), nullptr);
        ASSERT_EQ(OpenShortcutListDocuments().size(), 1u);
        ShortcutListDocument* document = OpenShortcutListDocuments().front();
        ShortcutListWindowController& window = *document->slwc();
        ASSERT_EQ(window.count(), 1u);

        Edit(window);
        EXPECT_TRUE(window.isWindowModified());
        EXPECT_FALSE(document->savesInPlace());
        QAction* save = window.findChild<QAction*>("saveDocumentAction");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
        save->trigger();
        QFileDialog* panel = Shown<QFileDialog>(&window, "saveShortcutListPanel");
        ASSERT_NE(panel, nullptr) << "the first save asks for a new name";
        EXPECT_EQ(ProposedName(panel), c.proposed);
        EXPECT_EQ(test_support::ReadFile(file), c.bytes);

        const fs::path converted = folder / (std::string(c.what) + ".ludraShortcuts");
        Choose(panel, converted);
        ASSERT_TRUE(WaitFor([&] { return !window.isWindowModified(); }));
        EXPECT_EQ(test_support::ReadFile(converted).substr(0, 8), "bplist00");
        EXPECT_EQ(StoredNames(converted).size(), 2u);
        EXPECT_EQ(window.windowTitle(), QString::fromStdString(converted.filename().string()) + "[*]");
        EXPECT_TRUE(document->savesInPlace()) << "from now on its own file is saved in place";
        Edit(window, "Later");
        ASSERT_TRUE(WaitFor([&] { return !window.isWindowModified(); }));
        EXPECT_EQ(StoredNames(converted).size(), 3u);
        EXPECT_EQ(test_support::ReadFile(file), c.bytes) << "the file it came from is never written";
        delete document;
    }
}

TEST_F(ShortcutListDocumentTest, RevertReadsTheFileAgainAfterAsking)
{
    // A bookmark file: never saved in place, so its changes wait for the revert.
    const fs::path file = folder / "Bookmark";
    test_support::WriteFile(file, "DIR ftp://bookmark.example.com/pub/\r");
    Utilities::FileRef(file.string(), false).SetCreatorAndType(0, 0x4155524C);  // 'AURL'
    ShortcutListDocument* document = OpenShortcutListDocument(file);
    ASSERT_NE(document, nullptr);
    ShortcutListWindowController& window = *document->slwc();
    QAction* revert = window.findChild<QAction*>("revertDocumentToSavedAction");
    ASSERT_NE(revert, nullptr);
    EXPECT_FALSE(revert->isEnabled()) << "nothing to revert";
    Edit(window);
    EXPECT_TRUE(revert->isEnabled());
    for (const char* answer : {"Cancel", "Revert"}) {
        SCOPED_TRACE(answer);
        revert->trigger();
        QMessageBox* question = Shown<QMessageBox>(&window, "alert");
        ASSERT_NE(question, nullptr);
        const QPointer<QMessageBox> asked(question);
        Press(question, answer);
        const bool reverted = std::string(answer) == "Revert";
        ASSERT_TRUE(WaitFor([&] { return window.count() == (reverted ? 1u : 2u) && (!asked || asked->isHidden()); }));
        ui_test::RunLaterTurns();
        EXPECT_EQ(window.isWindowModified(), !reverted);
        EXPECT_EQ(revert->isEnabled(), !reverted);
    }
}

TEST_F(ShortcutListDocumentTest, AFileThatDoesNotReadOpensNoWindowAndSaysWhy)
{
    const fs::path file = folder / "Broken.ludraShortcuts";
    test_support::WriteFile(file, "not a list at all");
    EXPECT_EQ(OpenShortcutListDocument(file), nullptr);
    EXPECT_TRUE(OpenShortcutListDocuments().empty());
    QMessageBox* alert = ShownTopLevelAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(alert->text().indexOf("Broken.ludraShortcuts"), -1) << alert->text().toStdString();
    EXPECT_NE(alert->text().indexOf("could not be opened"), -1) << alert->text().toStdString();
    alert->buttons().front()->click();
}

TEST_F(ShortcutListDocumentTest, AFailedWriteKeepsTheDocumentEditedAndTheOldFileWhole)
{
    const fs::path file = OwnFormFile(folder / "Kept.ludraShortcuts", {"Kept"});
    const std::string before = test_support::ReadFile(file);
    ShortcutListDocument* document = OpenShortcutListDocument(file);
    ASSERT_NE(document, nullptr);
    ShortcutListWindowController& window = *document->slwc();
    // A name that is no UTF-8 cannot be written as a property list.
    Edit(window, "bad \xFF name");
    QMessageBox* alert = Shown<QMessageBox>(&window, "alert");
    ASSERT_NE(alert, nullptr) << "the failed save in place is shown on the window";
    EXPECT_NE(alert->text().indexOf("could not be saved"), -1) << alert->text().toStdString();
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(test_support::ReadFile(file), before);
    alert->buttons().front()->click();
}

TEST_F(ShortcutListDocumentTest, OnScreen)
{
    const fs::path file = OwnFormFile(folder / "Servers.ludraShortcuts", {"Mirror", "Archive", "Website"});
    ShortcutListDocument* document = OpenShortcutListDocument(file);
    ASSERT_NE(document, nullptr);
    ShortcutListWindowController& window = *document->slwc();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Edit(window, "Backups");
    window.selectItem(1, true);
    QPixmap picture;
    if (QGuiApplication::platformName() == "xcb" && window.screen() != nullptr) {
        // With its title bar, once the window manager has framed it: the
        // title shows the edited mark.
        WaitFor([&] { return window.frameGeometry().height() > window.geometry().height(); });
        // The edit and the selection on the screen before it is read.
        window.repaint();
        QCoreApplication::processEvents();
        const QRect frame = window.frameGeometry();
        picture = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    } else {
        picture = window.grab();
    }
    ASSERT_FALSE(picture.isNull());
    const fs::path shot = test_support::ScreenshotFolder() / "shortcut-list-document.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(shot.string()), "PNG")) << shot;
}

}  // namespace
