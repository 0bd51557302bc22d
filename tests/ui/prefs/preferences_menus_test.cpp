// The menus of the preferences window that list things of the desktop, in
// a private desktop (fixture desktop entries, sound folders, user folders):
// the default applications, the notification sounds, the download folder,
// and the WebView mapping list.
#include "prefs_window_test_support.h"

#include "model/protocol.h"
#include "platform/desktop_fixture.h"
#include "prefs/preferences_table.h"
#include "system/alias.h"
#include "system/application_lookup.h"
#include "ui/prefs/pop_up_buttons.h"
#include "webmap/webview_mappings_controller.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using namespace prefs_test;
using test_support::DesktopFixture;
namespace fs = std::filesystem;

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture({
    {"org.example.Alpha.desktop", "[Desktop Entry]\nType=Application\nName=Alpha FTP\nExec=@RECORD@ alpha %U\n"
                                  "MimeType=x-scheme-handler/ftp;\nX-Ludra-Creator=AlpF\n"},
    {"org.example.Twin.desktop", "[Desktop Entry]\nType=Application\nName=Twin FTP\nExec=@RECORD@ twin %U\n"
                                 "MimeType=x-scheme-handler/ftp;\nX-Ludra-Creator=TwiN\n"},
    {"org.example.TwinCopy.desktop", "[Desktop Entry]\nType=Application\nName=Twin FTP\nExec=@RECORD@ twin2 %U\n"
                                     "MimeType=x-scheme-handler/ftp;\nX-Ludra-Creator=TwiN\n"},
    // No handler of sftp addresses at all: the desktop would make the only
    // one the default.
    {"org.example.Shell.desktop", "[Desktop Entry]\nType=Application\nName=Shell SFTP\nExec=@RECORD@ shell %U\n"},
}));

fs::path Entry(const char* id)
{
    return DesktopFixture::ApplicationsFolder() / id;
}

// A folder not made before in this program: the download folder menu keeps
// the other folders it showed for the whole run, repeats of a case included.
fs::path NewFolder(const std::string& name)
{
    static int made = 0;
    const fs::path folder = test_support::MakeScratchFolder("folder" + std::to_string(++made)) / name;
    fs::create_directories(folder);
    return folder;
}

std::unique_ptr<QMimeData> Dragged(const std::vector<fs::path>& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const fs::path& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    data->setUrls(urls);
    return data;
}

TEST(DefaultApplications, MenusListTheHandlersAndAChoiceBecomesTheDefault)
{
    // No handler chosen by an earlier case or run.
    fs::remove(DesktopFixture::ConfigFolder() / "mimeapps.list");
    ASSERT_TRUE(DesktopFixture::WaitForDesktop([] { return !Utilities::DefaultHandlerForURLScheme("sftp"); }));
    PreferencesWindowController* window = OpenWindow(true);
    // No handler for sftp yet: "None Selected", disabled and selected.
    QAction* none = Selected(window, "defaultSFTPApplicationPopUpButton");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "None Selected");
    EXPECT_FALSE(none->isEnabled());

    // Two entries with one creator code are one item, "name (version)".
    const QStringList ftp = Titles(window, "defaultFTPApplicationPopUpButton");
    EXPECT_EQ(ftp.filter("Twin FTP").size(), 1) << ftp.join(" | ").toStdString();
    EXPECT_EQ(ftp.filter("Twin FTP (").size(), 1) << ftp.join(" | ").toStdString();
    EXPECT_TRUE(ftp.contains("Alpha FTP"));
    EXPECT_EQ(ftp.last(), "Other…");

    window->changeHelper(Utilities::ApplicationRef(Utilities::FileRef(Entry("org.example.Shell.desktop").string(), false)),
                         IProtocol::SFTP);
    EXPECT_EQ(test_support::RunCommand("xdg-mime query default x-scheme-handler/sftp").output,
              "org.example.Shell.desktop\n");
    EXPECT_EQ(Selected(window, "defaultSFTPApplicationPopUpButton")->text(), "Shell SFTP");
    EXPECT_EQ(ItemTitled(window, "defaultSFTPApplicationPopUpButton", "None Selected"), nullptr);

    // The FTP menu sets ftps too.
    Choose(ItemTitled(window, "defaultFTPApplicationPopUpButton", "Alpha FTP"));
    for (const char* scheme : {"ftp", "ftps"}) {
        const auto handler = Utilities::DefaultHandlerForURLScheme(scheme);
        ASSERT_TRUE(handler) << scheme;
        EXPECT_EQ(handler->GetBundleIdentifier(), "org.example.Alpha.desktop") << scheme;
    }
    EXPECT_EQ(Selected(window, "defaultFTPApplicationPopUpButton")->text(), "Alpha FTP");
    CloseWindow();
}

TEST(DefaultApplications, OnlyOneDroppedApplicationIsTaken)
{
    const fs::path text = test_support::MakeScratchFolder("drops") / "notes.txt";
    test_support::WriteFile(text, "not an application\n");
    EXPECT_FALSE(ProtocolHelperPopUpButton::DraggedApplication(*Dragged({text})));
    EXPECT_FALSE(ProtocolHelperPopUpButton::DraggedApplication(
        *Dragged({Entry("org.example.Alpha.desktop"), Entry("org.example.Twin.desktop")})));
    EXPECT_FALSE(ProtocolHelperPopUpButton::DraggedApplication(*Dragged({})));
    const auto dropped = ProtocolHelperPopUpButton::DraggedApplication(*Dragged({Entry("org.example.Twin.desktop")}));
    ASSERT_TRUE(dropped);
    PreferencesWindowController* window = OpenWindow(true);
    window->changeHelper(Utilities::ApplicationRef(*dropped), IProtocol::SFTP);
    EXPECT_EQ(test_support::RunCommand("xdg-mime query default x-scheme-handler/sftp").output,
              "org.example.Twin.desktop\n");
    EXPECT_TRUE(Titles(window, "defaultSFTPApplicationPopUpButton").contains("Twin FTP"));
    EXPECT_EQ(Selected(window, "defaultSFTPApplicationPopUpButton")->text(), "Twin FTP");

    // A program without a desktop entry cannot be the handler: the window
    // says so and the handler stays.
    window->Attempt([&] {
        window->changeHelper(Utilities::ApplicationRef(Utilities::FileRef(text.string(), false)), IProtocol::SFTP);
    });
    auto* sheet = window->findChild<QMessageBox*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    sheet->accept();
    ui_test::RunLaterTurns();
    EXPECT_EQ(test_support::RunCommand("xdg-mime query default x-scheme-handler/sftp").output,
              "org.example.Twin.desktop\n");
    EXPECT_EQ(Selected(window, "defaultSFTPApplicationPopUpButton")->text(), "Twin FTP");
    CloseWindow();
}

TEST(NotificationSounds, SoundsAreListedByExactExtensionAndChoicesStored)
{
    const fs::path userSounds = fs::path(std::getenv("XDG_DATA_HOME")) / "sounds";
    test_support::WriteFile(userSounds / "Glass.AIFF", "x");
    test_support::WriteFile(userSounds / "Glass.aiff", "x");
    test_support::WriteFile(userSounds / "Bark.aiff", "x");
    test_support::WriteFile(userSounds / "Notes.txt", "x");
    test_support::WriteFile(userSounds / "freedesktop" / "stereo" / "bell.oga", "x");

    PreferencesWindowController* window = OpenWindow(true);
    const QStringList titles = Titles(window, "backgroundNotificationPopUpButton");
    EXPECT_EQ(titles.count("Glass"), 1) << titles.join(" | ").toStdString();
    EXPECT_FALSE(titles.contains("Glass.AIFF"));
    EXPECT_FALSE(titles.contains("Notes"));
    EXPECT_TRUE(titles.contains("bell"));
    EXPECT_EQ(titles.count("Bark"), 2) << "the program's own and the file";
    EXPECT_EQ(Selected(window, "backgroundNotificationPopUpButton")->data().toInt(), 1);

    // A chosen file's path is stored and selects its item again.
    Choose(ItemTitled(window, "backgroundNotificationPopUpButton", "Glass"));
    EXPECT_EQ(Stored("NotifyOptions"), "4");
    EXPECT_EQ(Stored("NotifySound"), (userSounds / "Glass.aiff").string());
    EXPECT_EQ(Selected(window, "backgroundNotificationPopUpButton")->text(), "Glass");

    // "Bark" is the program's own sound, whatever a Sounds folder holds.
    QAction* bark = nullptr;
    for (QAction* item : Control<QPushButton>(window, "backgroundNotificationPopUpButton")->menu()->actions()) {
        if (bark == nullptr && item->text() == "Bark") bark = item;
    }
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(bark->data().toUrl().toLocalFile().toStdString().find(userSounds.string()), std::string::npos);
    Choose(bark);
    EXPECT_EQ(Stored("NotifySound"), "Bark");
    window = OpenWindow(true);
    QAction* selected = Selected(window, "backgroundNotificationPopUpButton");
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(), "Bark");
    EXPECT_EQ(selected->data().toUrl().toLocalFile().toStdString().find(userSounds.string()), std::string::npos);

    // The fixed choices, and the value no item offers.
    Choose(ItemTagged(window, "backgroundNotificationPopUpButton", 2));
    EXPECT_EQ(Stored("NotifyOptions"), "1");
    EXPECT_EQ(Stored("NotifySound"), "Bark");
    StorePreference(NotifyOptions, 2);
    window = OpenWindow(true);
    EXPECT_EQ(Selected(window, "backgroundNotificationPopUpButton")->data().toInt(), 1);
    // A stored sound that is gone shows the first item and keeps the choice.
    StorePreference(NotifyOptions, 4);
    StorePreference(NotifySound, (userSounds / "Gone.aiff").string());
    window = OpenWindow(true);
    EXPECT_EQ(Selected(window, "backgroundNotificationPopUpButton")->data().toInt(), 1);
    EXPECT_EQ(Stored("NotifyOptions"), "4");
    CloseWindow();
}

TEST(DownloadFolder, StandardFoldersOtherFoldersAndDrops)
{
    PreferencesWindowController* window = OpenWindow(true);
    const QString desktop = QString::fromStdString(Utilities::FindFolder(Utilities::kUserDomain, 0x6465736B, true).GetDisplayName());
    Choose(ItemTitled(window, "saveDownloadedFilesToPopUpButton", desktop));
    EXPECT_EQ(StoredOr("UseDownloadFolder", "1"), "1");
    EXPECT_NE(Stored("DownloadFolder").rfind("data:", 0), std::string::npos);
    EXPECT_EQ(DownloadFolder.Get(), Utilities::Alias::FromFolder(Utilities::kUserDomain, 0x6465736B, true));
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(), desktop);

    const fs::path first = NewFolder("First folder");
    const fs::path second = NewFolder("Second folder");
    window->setOtherDownloadFolder(Utilities::FileRef(first.string(), false));
    window->setOtherDownloadFolder(Utilities::FileRef(second.string(), false));
    QStringList titles = Titles(window, "saveDownloadedFilesToPopUpButton");
    const QString firstName = QString::fromStdString(first.filename().string());
    const QString secondName = QString::fromStdString(second.filename().string());
    EXPECT_EQ(titles.value(2), secondName) << titles.join(" | ").toStdString();
    EXPECT_EQ(titles.value(3), firstName);
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(), secondName);

    // Downloads through Other… is the standard item and adds nothing.
    const fs::path downloads = Utilities::FindFolder(Utilities::kUserDomain, 0x646F776E, true).GetPath();
    window->setOtherDownloadFolder(Utilities::FileRef(downloads.string(), false));
    const QStringList after = Titles(window, "saveDownloadedFilesToPopUpButton");
    EXPECT_EQ(after.size(), titles.size());
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(),
              QString::fromStdString(Utilities::FileRef(downloads.string(), false).GetDisplayName()));
    EXPECT_TRUE(after.contains(secondName)) << "kept for the run";

    // No download folder keeps the alias; the lists outlive the window.
    Choose(ItemTagged(window, "saveDownloadedFilesToPopUpButton", 1));
    EXPECT_EQ(Stored("UseDownloadFolder"), "0");
    window = OpenWindow(true);
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->data().toInt(), 1);
    EXPECT_TRUE(Titles(window, "saveDownloadedFilesToPopUpButton").contains(firstName));

    // Drops: one folder only.
    const fs::path file = first / "a file.txt";
    test_support::WriteFile(file, "x");
    EXPECT_FALSE(FolderPopUpButton::DraggedFolder(*Dragged({file})));
    EXPECT_FALSE(FolderPopUpButton::DraggedFolder(*Dragged({first, second})));
    EXPECT_TRUE(FolderPopUpButton::DraggedFolder(*Dragged({first})));
    // A real drop of one folder makes it the download folder.
    auto* button = Control<FolderPopUpButton>(window, "saveDownloadedFilesToPopUpButton");
    const auto data = Dragged({first});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(button)->event(&drop);  // as the drag manager delivers it
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Stored("UseDownloadFolder"), "1");
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(), firstName);
    const auto refused = Dragged({file});
    QDropEvent fileDrop(QPointF(5, 5), Qt::CopyAction, refused.get(), Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(button)->event(&fileDrop);
    EXPECT_FALSE(fileDrop.isAccepted());
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(), firstName);
    CloseWindow();

    // A standard folder that cannot be made is listed all the same, and
    // choosing it says why it cannot be used; the choice stays as it was.
    const fs::path dirs = fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs";
    test_support::WriteFile(dirs, "XDG_DOWNLOAD_DIR=\"" + (file / "Downloads").string() + "\"\n");
    window = OpenWindow(true);
    EXPECT_EQ(window->findChild<QMessageBox*>(), nullptr) << "showing the window tries to make nothing";
    EXPECT_NE(Selected(window, "backgroundNotificationPopUpButton"), nullptr);
    EXPECT_NE(Selected(window, "preferredEncodingPopUpButton"), nullptr);
    Choose(ItemTitled(window, "saveDownloadedFilesToPopUpButton", "Downloads"));
    auto* sheet = window->findChild<QMessageBox*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    sheet->accept();
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(), firstName);
    fs::remove(dirs);
    CloseWindow();
}

// A new user's home holds none of the standard folders: showing the window
// makes none of them. The download folder is the desktop's Downloads folder,
// listed and selected before it exists; choosing a standard folder makes it.
TEST(DownloadFolder, ShowingTheWindowMakesNoFolder)
{
    const fs::path home = test_support::TestHome();
    const fs::path folders[] = {home / "Desktop", home / "Documents", home / "Downloads",
                                fs::path(std::getenv("XDG_DATA_HOME")) / "sounds"};
    // As a new user: none of the folders earlier cases made, and the
    // download folder as it first is. The values are written whatever is
    // cached: an alias to a folder that is gone equals the empty one, so a
    // Set over it would write nothing.
    for (const fs::path& folder : folders) fs::remove_all(folder);
    ResetPreferencesForTesting();
    StorePreference(UseDownloadFolder, true);
    StorePreference(DownloadFolder, Utilities::Alias());
    PreferencesWindowController* window = OpenWindow(true);
    for (const fs::path& folder : folders) EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(), "Downloads");
    EXPECT_TRUE(Titles(window, "saveDownloadedFilesToPopUpButton").contains("Desktop"));
    EXPECT_NE(Selected(window, "backgroundNotificationPopUpButton"), nullptr);

    Choose(ItemTitled(window, "saveDownloadedFilesToPopUpButton", "Desktop"));
    ASSERT_TRUE(fs::is_directory(home / "Desktop"));
    EXPECT_EQ(DownloadFolder.Get(), Utilities::Alias(Utilities::FileRef((home / "Desktop").string(), false)));
    EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(), "Desktop");
    EXPECT_FALSE(fs::exists(home / "Documents"));
    EXPECT_FALSE(fs::exists(home / "Downloads"));
    CloseWindow();
}

// The Other… items open their panels as sheets on the window; OK makes the
// choice, Cancel leaves the menu as it was.
TEST(OtherPanels, FolderChosenInItsPanelAndTheApplicationPanelOffered)
{
    PreferencesWindowController* window = OpenWindow(true);
    const fs::path third = NewFolder("Third folder");
    const QString before = Selected(window, "saveDownloadedFilesToPopUpButton")->text();
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        Choose(window->findChild<QAction*>("downloadFolderOtherItem"));
        auto* panel = window->findChild<QFileDialog*>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->accessibleName(), "Choose a download folder:");
        panel->setDirectory(QString::fromStdString(third.string()));
        if (accept) {
            static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        } else {
            panel->reject();
        }
        ui_test::RunLaterTurns();
        ui_test::RunLaterTurns();
        EXPECT_EQ(Selected(window, "saveDownloadedFilesToPopUpButton")->text(), accept ? "Third folder" : before);
    }
    EXPECT_EQ(StoredOr("UseDownloadFolder", "1"), "1");
    EXPECT_EQ(Titles(window, "saveDownloadedFilesToPopUpButton").value(2), "Third folder");

    // The application panel is offered with the protocol's name.
    const QString handler = Selected(window, "defaultSFTPApplicationPopUpButton")->text();
    Choose(window->findChild<QAction*>("sftpHelperOtherItem"));
    QFileDialog* panel = nullptr;
    for (QFileDialog* open : window->findChildren<QFileDialog*>()) {
        if (open->isVisible()) panel = open;
    }
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->accessibleName(), "Choose an application for SFTP:");
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    panel->reject();
    ui_test::RunLaterTurns();
    EXPECT_EQ(Selected(window, "defaultSFTPApplicationPopUpButton")->text(), handler);
    CloseWindow();
}

TEST(WebViewList, RowsDeleteWithReselection)
{
    const Utilities::TextEncodingList utf8(Utilities::encodingUTF8);
    auto controller = GetWebViewMappingsController();
    // No mapping an earlier case left.
    WebViewMappingCollection& mappings = *controller->GetUserMappings()->GetCollection();
    while (mappings.Count() > 0) mappings.EraseItemAtIndex(0);
    PreferencesWindowController* window = OpenWindow(true);
    QTableWidget* table = window->webViewTableView();
    auto* edit = Control<QPushButton>(window, "webViewEditButton");
    auto* remove = Control<QPushButton>(window, "webViewDeleteButton");
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    remove->click();  // nothing selected: nothing happens

    for (const char* host : {"one", "two", "three", "four"}) {
        controller->AddMapping(boost::make_shared<const WebViewMapping>(
            std::string("ftp://ftp.") + host + ".example.net/pub/", std::string("http://www.") + host + ".example.net/",
            utf8, false));
    }
    // The mappings controller asks the open window to reload.
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(0, 0)->text(), "ftp://ftp.one.example.net/pub/ -> http://www.one.example.net");

    auto selectedRow = [&] {
        const auto rows = table->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    };
    table->selectRow(3);  // the last
    remove->click();
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(selectedRow(), 2);
    table->selectRow(1);  // the middle
    remove->click();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(table->item(1, 0)->text().toStdString().find("three"), std::string("ftp://ftp.").size());
    table->selectRow(0);
    remove->click();
    remove->click();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(controller->GetUserMappings()->GetCollection()->Count(), 0u);
    CloseWindow();
    // With the window closed, a change reaches no table.
    controller->AddMapping(boost::make_shared<const WebViewMapping>("ftp://ftp.five.example.net/",
                                                                    "http://www.five.example.net/", utf8, false));
    window = OpenWindow();
    EXPECT_EQ(window->webViewTableView()->rowCount(), 1);
    CloseWindow();
}

}  // namespace
