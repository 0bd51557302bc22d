// The mirror window: every control by its names, the seeds, the rule of
// Mirror and Save (same, nested, trailing-slash and password-only sides),
// the delete-strays warning, the empty pop-up menu, drags of shortcuts,
// folders and files, the commands Mirror gives, and Save read back.
#include "core/error.h"
#include "engine/commands/commands.h"
#include "engine/documents/mirror_document.h"
#include "engine/documents/mirror_hosts.h"
#include "engine/window/transfer_window.h"
#include "model/coded_url.h"
#include "model/remote_item_spec.h"
#include "shortcuts/shortcut_conversions.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/location_for_address.h"
#include "support/test_home.h"
#include "ui/connect/connect_window_controller.h"
#include "ui/mirror/mirror_window_controller.h"
#include "ui/mirror/mirror_windows.h"
#include "ui/transfer/dragged_items.h"
#include "../ui_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <boost/make_shared.hpp>

#include <chrono>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using test_support::MakeScratchFolder;

namespace {

// Drives a MirrorWindowController as a user would, by clicks, keys, panels and drag events, and
// reads the result from its fields, its two access specs and the engine's transfer window. The
// small functions at the top build locations and drags and deliver the events; the fixture puts up
// a fresh window over faked engine parts for each test. Panels, sheets and alerts do their work in
// later turns of the event loop, so a test answers them, calls RunLaterTurns and only then checks.
// The tests of the engine's entry points and of saved documents use the one shared window instead,
// whose state outlives them.
ItemAccessSpecConstPtr Location(const std::string& url) { return test_support::LocationForAddress(url); }

// A missing location reads "-". A password is part of the text when the spec holds one, which lets
// the tests see whether it was kept or dropped.
std::string URLOf(const ItemAccessSpecConstPtr& spec)
{
    return spec ? spec->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, true, false) : "-";
}

std::unique_ptr<QMimeData> ShortcutDrag(const std::string& url, int copies = 1)
{
    // The drag carries the raw bytes of the coded record, cut to the length CodedURLSize gives.
    // With copies above 1 the same record is repeated back to back, which stands for a drag of
    // several shortcuts.
    const CodedURL record = CodedURLForShortcut(shortcut_fixtures::Make("Site", url), true);
    QByteArray bytes;
    for (int i = 0; i < copies; ++i)
        bytes.append(reinterpret_cast<const char*>(&record), CodedURLSize(record));
    auto data = std::make_unique<QMimeData>();
    data->setData(kShortcutMimeType, bytes);
    return data;
}

std::unique_ptr<QMimeData> FileDrag(const std::vector<fs::path>& files)
{
    // Files travel as a list of local URLs, one for each path, so a path listed twice makes a drag
    // of two items.
    QList<QUrl> urls;
    for (const fs::path& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// Sends a drag's entry to the view; true when the view offered to take it.
bool Enter(QWidget* view, const QMimeData& data)
{
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent runs the view's handler before it returns, so the event can live on the stack and
    // already holds the answer. A drop event starts out ignored, and true therefore means that a
    // handler accepted it.
    QApplication::sendEvent(view, &event);
    return event.isAccepted();
}
// A leave event has no answer to read; its effect shows in the selected tab.
void Leave(QWidget* view)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(view, &event);
}
// This sends the drop alone. A test that wants the course of a real drag calls Enter first,
// because the change of tab happens on entry.
bool Drop(QWidget* view, const QMimeData& data)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
    return event.isAccepted();
}

// The fakes are installed before the window is built and removed after it is gone, so the
// controller does not meet the engine without them.
class MirrorWindow : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        fakes = test_support::InstallEngineFakes();
        window = std::make_unique<MirrorWindowController>();
        // Drags reach the views on screen only.
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, then the turns still queued are run, and only then are the fakes
        // removed, so deferred work finds them in place.
        window.reset();
        ui_test::RunLaterTurns();
        test_support::UninstallEngineFakes();
    }
    bool ButtonsEnabled() const
    {
        // The two buttons follow one rule, so each look at them also checks that they agree; the
        // result is then read from one of them.
        EXPECT_EQ(window->mirrorButton()->isEnabled(), window->saveButton()->isEnabled());
        return window->mirrorButton()->isEnabled();
    }
    // The window-modal alert on the window, answered with the button.
    QMessageBox* Alert() const { return window->findChild<QMessageBox*>(); }

    test_support::EngineFakes fakes;
    std::unique_ptr<MirrorWindowController> window;
};

TEST_F(MirrorWindow, EveryControlHasItsNames)
{
    const char* names[] = {"leftTabView", "leftLocalPathTextField", "leftRemoteHostTextField",
                           "leftRemoteUserTextField", "leftRemotePathTextField", "leftRemoteSecurityImage",
                           "leftRemotePopUpButton", "rightRemoteHostTextField", "rightRemoteUserTextField",
                           "rightRemotePathTextField", "rightRemoteSecurityImage", "rightRemotePopUpButton",
                           "deleteStrayItemsCheckbox", "mirrorLeftToRightButton", "mirrorRightToLeftButton",
                           "mirrorButton", "saveButton", "helpButton", "leftChooseLocalFolderButton",
                           "leftChooseRemoteLocationButton", "rightChooseRemoteLocationButton"};
    // Children are found by object name at any depth. The accessible name is a separate property,
    // the one screen readers speak, and is only required not to be empty.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->accessibleName().isEmpty());
    }
    EXPECT_EQ(window->leftTabView()->tabText(0), "Local");
    EXPECT_EQ(window->leftTabView()->tabText(1), "Remote");
}

TEST_F(MirrorWindow, SeedsSetSidesDirectionAndStrays)
{
    const fs::path folder = MakeScratchFolder("site");
    // After the folder and the right location come the direction, true for left to right, and the
    // delete-strays setting. This seed uses false and true, the next one the opposite, so a value
    // left over from before would show.
    window->seedWithFolder(Utilities::FileRef(folder.string(), true), Location("ftp://ann@h/pub/"), false, true);
    EXPECT_TRUE(window->leftIsLocal());
    EXPECT_FALSE(window->mirrorLeftToRight());
    EXPECT_TRUE(window->deleteStrays());
    // The expected path goes through a FileRef as well, so that both sides are compared in the
    // same spelling.
    EXPECT_EQ(window->leftLocalPathTextField()->text().toStdString(), Utilities::FileRef(folder.string(), true).GetPath());
    EXPECT_EQ(window->rightRemoteHostTextField()->text(), "h");
    EXPECT_EQ(window->rightRemoteUserTextField()->text(), "ann");
    // The field leaves out the leading slash of the address: "/pub/" is shown as "pub/".
    EXPECT_EQ(window->rightRemotePathTextField()->text(), "pub/");
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(Alert(), nullptr) << "a seed turns the check box on without the warning";

    // A second seed on the same window has to replace the first one completely: the folder is
    // forgotten, and the Remote tab takes the left side.
    window->seedWithLeftAccessSpec(Location("ftp://ann@h/a/"), Location("sftp://bob@k/b/"), true, false);
    EXPECT_FALSE(window->leftIsLocal());
    EXPECT_TRUE(window->mirrorLeftToRight());
    EXPECT_FALSE(window->deleteStrays());
    EXPECT_FALSE(window->leftFolder().has_value());
    EXPECT_EQ(window->leftRemotePathTextField()->text(), "a/");
    EXPECT_TRUE(ButtonsEnabled());

    // A single location fills the right side and empties the left one. The Local tab comes forward
    // with its field disabled and reading "None", and with one side missing neither button can be
    // used.
    window->seedWithAccessSpec(Location("ftp://ann@h/pub/"), true, false);
    EXPECT_TRUE(window->leftIsLocal());
    EXPECT_FALSE(window->leftFolder().has_value());
    EXPECT_FALSE(window->leftAccessSpec());
    EXPECT_FALSE(window->leftLocalPathTextField()->isEnabled());
    EXPECT_EQ(window->leftLocalPathTextField()->text(), "None");
    EXPECT_FALSE(ButtonsEnabled());

    // This seed carries no location at all, so the right side left by the call before must be
    // emptied too.
    window->seedWithUpload(true, false);
    EXPECT_FALSE(window->rightAccessSpec());
    EXPECT_FALSE(window->rightRemoteHostTextField()->isEnabled());
    // isHidden tells whether the image itself was hidden; isVisible would also be false if only a
    // parent were out of sight.
    EXPECT_TRUE(window->rightRemoteSecurityImage()->isHidden());
}

TEST_F(MirrorWindow, TheFolderPanelSetsTheLeftFolderAndCancelKeepsIt)
{
    const fs::path first = MakeScratchFolder("first");
    const fs::path second = MakeScratchFolder("second");
    window->seedWithFolder(Utilities::FileRef(first.string(), true), Location("ftp://ann@h/pub/"), true, false);
    // The Remote tab is brought forward so that the panel's effect on the tab can be seen. The
    // folder seeded before stays stored behind it.
    window->setLeftIsLocal(false);
    const struct {
        bool accept;
        fs::path expected;
    } cases[] = {{false, first}, {true, second}};
    // Cancel comes first, while the folder is still the seeded one: it keeps "first" and the
    // Remote tab. OK then sets "second" and shows the Local tab.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accept ? "OK" : "Cancel");
        window->leftChooseLocalFolder();
        auto* panel = window->findChild<QFileDialog*>("openPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        // The panel is put into the parent folder, so that the selection names the folder itself
        // and not something inside it.
        panel->setDirectory(QString::fromStdString(second.parent_path().string()));
        panel->selectFile(QString::fromStdString(second.string()));
        // QFileDialog declares accept as protected while QDialog has it public. The call is
        // virtual, so the file dialog's own version still runs.
        if (c.accept) static_cast<QDialog*>(panel)->accept();
        else static_cast<QDialog*>(panel)->reject();
        // The outcome is handled in later turns of the event loop; without them the folder would
        // be read too early.
        ui_test::RunLaterTurns();
        ASSERT_TRUE(window->leftFolder().has_value());
        EXPECT_EQ(window->leftFolder()->GetPath(), Utilities::FileRef(c.expected.string(), true).GetPath());
        EXPECT_EQ(window->leftIsLocal(), c.accept) << "a chosen folder shows the Local tab";
    }
}

TEST_F(MirrorWindow, TwoRemoteSidesMustBeApart)
{
    // Sides on one server are refused when the folders are equal or one holds the other, whichever
    // side the outer one is on. A missing trailing slash or a different password does not make
    // them differ. Folders are compared by whole names: "/a/" and "/ab/" share their first letter
    // and are still apart.
    const struct {
        const char* left;
        const char* right;
        bool enabled;
    } cases[] = {
        {"ftp://ann@h/a/", "ftp://ann@h/b/", true},
        {"ftp://ann@h/a/", "ftp://ann@k/a/", true},
        {"ftp://ann@h/a/", "ftp://ann@h/a/", false},
        {"ftp://ann@h/a/", "ftp://ann@h/a", false},
        {"ftp://ann:one@h/a/", "ftp://ann:two@h/a/", false},
        {"ftp://ann@h/a/", "ftp://ann@h/a/b/", false},
        {"ftp://ann@h/a/b/c/", "ftp://ann@h/a/", false},
        {"ftp://ann@h/a/", "ftp://ann@h/ab/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + c.right);
        window->seedWithLeftAccessSpec(Location(c.left), Location(c.right), true, false);
        EXPECT_EQ(ButtonsEnabled(), c.enabled);
    }
}

// One server spelt two ways, or reached with TLS on one side, is one server:
// the window offers no mirror of a folder into itself.
TEST_F(MirrorWindow, OneServerUnderTwoNamesIsOneServer)
{
    // The rows below depend on the address of localhost being known, so the lookup is done first,
    // with five seconds allowed for it. If it fails the test stops, because the rows would then
    // say nothing about the rule.
    LookUpHostsWithin({"localhost"}, std::chrono::seconds(5));
    ASSERT_TRUE(KnownHostAddresses("localhost")) << "localhost resolves";
    // The letter case of the host and the choice between ftp and ftps make no difference. The user
    // does: in the last row the folders are nested, but ann and bob are taken as apart.
    const struct {
        const char* left;
        const char* right;
        bool enabled;
    } cases[] = {
        {"ftp://ann@127.0.0.1/a/", "ftp://ann@localhost/a/b/", false},
        {"ftp://ann@127.0.0.1/a/", "ftps://ann@localhost/a/", false},
        {"ftp://ann@LocalHost/a/b/", "ftp://ann@localhost/a/", false},
        {"ftp://ann@127.0.0.1/a/", "ftp://ann@localhost/b/", true},
        {"ftp://ann@127.0.0.1/a/", "ftp://bob@localhost/a/b/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + c.right);
        window->seedWithLeftAccessSpec(Location(c.left), Location(c.right), true, false);
        EXPECT_EQ(ButtonsEnabled(), c.enabled);
    }
}

TEST_F(MirrorWindow, OnlyTheSelectedLeftTabCounts)
{
    const fs::path folder = MakeScratchFolder("site");
    window->seedWithFolder(Utilities::FileRef(folder.string(), true), Location("ftp://ann@h/pub/"), true, false);
    ASSERT_TRUE(ButtonsEnabled());
    // The folder is still stored, but the Remote tab has no location, so the buttons go off. Going
    // back turns them on again without a new seed, which shows that the hidden tab's content was
    // kept.
    window->leftTabView()->setCurrentWidget(window->leftRemoteView());
    EXPECT_FALSE(window->leftIsLocal());
    EXPECT_FALSE(ButtonsEnabled());
    window->leftTabView()->setCurrentWidget(window->leftLocalView());
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_TRUE(window->leftLocalPathTextField()->isEnabled());
}

TEST_F(MirrorWindow, DeleteStraysAsksFirst)
{
    const struct {
        const char* answer;
        bool staysOn;
    } cases[] = {{"Delete", true}, {"Cancel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The round answered with Delete leaves the box on, and a click would then turn it off
        // without asking. Setting it from code raises no alert.
        window->setDeleteStrays(false);
        window->deleteStrayItemsCheckbox()->click();
        QMessageBox* alert = Alert();
        // The alert is up as soon as click() returns, and the test goes on, so nothing here waits
        // for an answer inside the click.
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), "Deleting stray items at destination permanently deletes files and folders.");
        EXPECT_EQ(alert->informativeText(),
                  "Please see the Ludra help for more information if you are not sure whether to use this option.");
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        QAbstractButton* chosen = nullptr;
        // The buttons are told apart by the text the user reads, not by their role or order.
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == c.answer) chosen = button;
        ASSERT_NE(chosen, nullptr);
        chosen->click();
        // The answer takes effect in later turns. After them the alert must no longer exist as a
        // child of the window, since Alert() would also find one that is merely hidden.
        ui_test::RunLaterTurns();
        EXPECT_EQ(window->deleteStrays(), c.staysOn);
        EXPECT_EQ(Alert(), nullptr);
    }
    // Setting the box from code keeps the alert away, so the click that follows is a plain switch
    // from on to off.
    window->setDeleteStrays(true);
    window->deleteStrayItemsCheckbox()->click();
    EXPECT_FALSE(window->deleteStrays());
    EXPECT_EQ(Alert(), nullptr) << "turning it off asks nothing";
}

TEST_F(MirrorWindow, PopUpWithoutTransferWindowsSaysSo)
{
    for (QPushButton* button : {window->leftRemotePopUpButton(), window->rightRemotePopUpButton()}) {
        // The second argument tells whether the button belongs to the left side. The menu is
        // filled directly here, without being opened.
        window->populateRemotePopUpButton(button, button == window->leftRemotePopUpButton());
        const QList<QAction*> items = button->menu()->actions();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0]->text(), "No open transfer windows");
        // The line is there to be read only; being disabled, it cannot be chosen as a location.
        EXPECT_FALSE(items[0]->isEnabled());
        window->populateRemotePopUpButton(button, false);
        EXPECT_EQ(button->menu()->actions().size(), 1) << "filled again, not added to";
    }
}

TEST_F(MirrorWindow, PopUpChoicesSetASideOnlyFromAnAddress)
{
    window->seedWithLeftAccessSpec(Location("ftp://ann@h/a/"), Location("ftp://ann@k/b/"), true, false);
    // The rows run on one window and build on each other. The first sets the left side and leaves
    // the right, the second does the reverse, and the last two, with "::" and a number as data,
    // must leave both as the first two made them.
    const struct {
        const char* what;
        QVariant data;
        bool left;
        const char* leftAfter;
        const char* rightAfter;
    } cases[] = {
        {"an address, left", QString("sftp://bob@n/x/"), true, "sftp://bob@n/x/", "ftp://ann@k/b/"},
        {"an address, right", QString("ftp://cy@m/y/"), false, "sftp://bob@n/x/", "ftp://cy@m/y/"},
        {"text that is no address", QString("::"), true, "sftp://bob@n/x/", "ftp://cy@m/y/"},
        {"no text", QVariant(7), false, "sftp://bob@n/x/", "ftp://cy@m/y/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QAction item;
        item.setData(c.data);
        // The handlers get an item made by hand, so no transfer window and no filled menu is
        // needed; all they have to go by is the item's data.
        if (c.left) window->leftRemotePopUpChosen(&item);
        else window->rightRemotePopUpChosen(&item);
        EXPECT_EQ(URLOf(window->leftAccessSpec()), c.leftAfter);
        EXPECT_EQ(URLOf(window->rightAccessSpec()), c.rightAfter);
    }
}

TEST_F(MirrorWindow, TheConnectSheetGivesALocationWithoutItsPassword)
{
    window->rightChooseRemoteLocation();
    // The sheet is a child of the mirror window and window-modal, so it blocks that window alone
    // and can be found from it.
    auto* sheet = window->findChild<ConnectWindowController*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The sheet has to know whom it serves, because its OK button here hands a location to the
    // mirror window.
    EXPECT_TRUE(sheet->isForMirrorWindow());
    sheet->findChild<QLineEdit*>("hostnameTextField")->setText("files.example");
    sheet->findChild<QLineEdit*>("usernameTextField")->setText("ann");
    // A password is typed on purpose, so that its absence further down means something.
    sheet->findChild<QLineEdit*>("passwordTextField")->setText("secret");
    sheet->findChild<QLineEdit*>("folderTextField")->setText("/pub/");
    sheet->findChild<QPushButton*>("okButton")->click();
    ui_test::RunLaterTurns();
    ASSERT_TRUE(window->rightAccessSpec());
    // URLOf would show a password the location holds, as it does for a dropped shortcut, so not
    // finding it means that it was left behind in the sheet.
    EXPECT_EQ(URLOf(window->rightAccessSpec()).find("secret"), std::string::npos) << URLOf(window->rightAccessSpec());
    EXPECT_EQ(window->rightRemoteHostTextField()->text(), "files.example");
    EXPECT_EQ(window->rightRemoteUserTextField()->text(), "ann");
}

TEST_F(MirrorWindow, AShortcutDragSwitchesTheLeftSideAndBack)
{
    // The address carries a password so that the test can follow it: the location keeps it, but no
    // field may show it.
    const auto drag = ShortcutDrag("ftp://ann:secret@h/pub/");
    ASSERT_TRUE(window->leftIsLocal());
    // A shortcut can only become a remote location, so entering the Local view brings the Remote
    // tab forward at once, before the drop.
    EXPECT_TRUE(Enter(window->leftLocalView(), *drag));
    EXPECT_FALSE(window->leftIsLocal());
    // The drag now lies over the other tab's view.
    Leave(window->leftLocalView());
    // The view under the pointer has changed with the tab, so a leave of the old view comes before
    // the entry into the new one. That leave belongs to the same drag, and the Remote tab must
    // still be in front after it.
    EXPECT_TRUE(Enter(window->leftRemoteView(), *drag));
    EXPECT_FALSE(window->leftIsLocal());
    Leave(window->leftRemoteView());
    EXPECT_TRUE(window->leftIsLocal()) << "leaving without a drop switches back";

    // The same course again, this time ending in a drop, which makes the change of tab last.
    EXPECT_TRUE(Enter(window->leftLocalView(), *drag));
    Leave(window->leftLocalView());
    EXPECT_TRUE(Enter(window->leftRemoteView(), *drag));
    EXPECT_TRUE(Drop(window->leftRemoteView(), *drag));
    EXPECT_FALSE(window->leftIsLocal()) << "a drop keeps the tab";
    EXPECT_EQ(URLOf(window->leftAccessSpec()), "ftp://ann:secret@h/pub/");
    EXPECT_EQ(window->leftRemoteHostTextField()->text(), "h");
    // A drop on the left leaves the right side alone.
    EXPECT_FALSE(window->rightAccessSpec());

    // Released at once after the switch: the drop still reaches the hidden
    // view, and still sets the left side.
    window->clearLeftRemoteTab();
    // The left side is emptied and the Local tab put back, so that the location read below can
    // only come from the second drop.
    window->setLeftIsLocal(true);
    EXPECT_TRUE(Enter(window->leftLocalView(), *drag));
    EXPECT_TRUE(Drop(window->leftLocalView(), *drag));
    EXPECT_EQ(URLOf(window->leftAccessSpec()), "ftp://ann:secret@h/pub/");
    EXPECT_FALSE(window->rightAccessSpec());
    // All the line edits of the window are searched, those on the hidden tab included, and a
    // failure names the field.
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
        EXPECT_FALSE(field->text().contains("secret")) << field->objectName().toStdString();
}

TEST_F(MirrorWindow, ADroppedFolderBecomesTheLeftFolderAndFilesAreRefused)
{
    const fs::path folder = MakeScratchFolder("site");
    const fs::path file = folder / "index.html";
    // The stream is a temporary and closes at the end of the statement, so the file exists in full
    // before it is dragged.
    std::ofstream(file) << "x";
    // Starting on the Remote tab makes a switch to Local visible, both where it must not happen
    // and where it must.
    window->setLeftIsLocal(false);

    const struct {
        const char* what;
        std::unique_ptr<QMimeData> data;
        bool taken;
    } refused[] = {
        {"a plain file", FileDrag({file}), false},
        {"two folders", FileDrag({folder, folder}), false},
        {"two shortcuts", ShortcutDrag("ftp://h/a/", 2), false},
    };
    // A drag has to hold exactly one item: two folders are refused even when they are the same
    // one. A refused entry leaves the tab alone, and a drop sent all the same sets no folder. The
    // rows hold unique pointers, so they are taken by reference.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Enter(window->leftRemoteView(), *c.data));
        EXPECT_FALSE(window->leftIsLocal()) << "the tab stays";
        EXPECT_FALSE(Drop(window->leftLocalView(), *c.data));
        EXPECT_FALSE(window->leftFolder().has_value());
    }

    // The mirror image of a shortcut's drag: a folder entering the Remote view brings the Local
    // tab forward, and the drop then goes to the Local view.
    const auto drag = FileDrag({folder});
    EXPECT_TRUE(Enter(window->leftRemoteView(), *drag));
    EXPECT_TRUE(window->leftIsLocal());
    EXPECT_TRUE(Drop(window->leftLocalView(), *drag));
    ASSERT_TRUE(window->leftFolder().has_value());
    EXPECT_EQ(window->leftFolder()->GetPath(), Utilities::FileRef(folder.string(), true).GetPath());
}

TEST_F(MirrorWindow, TheRightSideTakesShortcutsOnly)
{
    const fs::path folder = MakeScratchFolder("site");
    // The drag data is a temporary that lasts until the end of the full statement, and by then the
    // event has been handled.
    EXPECT_FALSE(Enter(window->rightRemoteView(), *FileDrag({folder})));
    EXPECT_FALSE(Drop(window->rightRemoteView(), *FileDrag({folder})));
    EXPECT_FALSE(window->leftFolder().has_value());

    const auto drag = ShortcutDrag("sftp://bob@k/b/");
    // Accepting a shortcut on this side changes no tab; that behaviour belongs to the left side
    // alone.
    EXPECT_TRUE(Enter(window->rightRemoteView(), *drag));
    EXPECT_TRUE(window->leftIsLocal()) << "the left tab stays as it was";
    EXPECT_TRUE(Drop(window->rightRemoteView(), *drag));
    EXPECT_EQ(URLOf(window->rightAccessSpec()), "sftp://bob@k/b/");
    EXPECT_TRUE(window->leftIsLocal());
}

TEST_F(MirrorWindow, MirrorGivesTheCommandOfEachKind)
{
    const fs::path folder = MakeScratchFolder("site");
    // The direction picks the command and the base flag, and strays add one more bit to it: 0x200
    // with 0x400 makes 0x600 for an upload, 0x2000 with 0x4000 makes 0x6000 for a download.
    const struct {
        bool upload;
        bool strays;
        uint32_t command;
        uint64_t flags;
    } cases[] = {
        {true, false, cmd_Put, 0x200},
        {true, true, cmd_Put, 0x600},
        {false, false, cmd_Get, 0x2000},
        {false, true, cmd_Get, 0x6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + (c.strays ? " strays" : ""));
        // Each row gets its own connected window, so a command left by the row before cannot pass
        // for this one's.
        TransferWindow* tw = test_support::OpenTestWindow();
        test_support::ConnectTestWindow(tw);
        window->seedWithFolder(Utilities::FileRef(folder.string(), true),
                               Location("ftp://tester:pw@127.0.0.1/home/tester/www/"), c.upload, c.strays);
        window->mirrorButton()->click();
        // The click gives the command before it returns, so it can be read without running the
        // event loop. These checks do not end the test on failure, which lets the window be closed
        // in any case.
        EXPECT_EQ(tw->cur_cmd, c.command);
        EXPECT_EQ(tw->cmd_flags, c.flags);
        EXPECT_TRUE(window->leftFolder().has_value()) << "the settings stay";
        test_support::CloseTestWindow(tw);
    }
}

TEST_F(MirrorWindow, ReturnPressesMirror)
{
    const fs::path folder = MakeScratchFolder("site");
    TransferWindow* tw = test_support::OpenTestWindow();
    test_support::ConnectTestWindow(tw);
    window->seedWithFolder(Utilities::FileRef(folder.string(), true),
                           Location("ftp://tester:pw@127.0.0.1/home/tester/www/"), true, false);
    window->activateWindow();
    // Keyboard focus needs an active window, and activation comes from the platform some time
    // after it is asked for, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The focus is put on the check box and not on the Mirror button, so the key has to lead to
    // mirroring from elsewhere in the window.
    window->findChild<QWidget*>("deleteStrayItemsCheckbox")->setFocus();
    // The key goes to the widget that really has the focus, or to the window itself when none has
    // it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Return);
    EXPECT_EQ(tw->cur_cmd, uint32_t(cmd_Put));
    test_support::CloseTestWindow(tw);
}

TEST_F(MirrorWindow, ARefusedMirrorLeavesTheSettingsAsTheyWere)
{
    // No window can be had for the location: the engine refuses.
    const fs::path folder = MakeScratchFolder("site");
    window->seedWithFolder(Utilities::FileRef(folder.string(), true), Location("ftp://ann@elsewhere.invalid/x/"),
                           true, false);
    EXPECT_THROW(window->mirror(), OSError);
    window->mirrorButton()->click();  // the same from the button, kept out of Qt's loop
    // Two attempts have failed by now, one by a direct call and one by the button. Both sides and
    // the enabled buttons must be as seeded, so that the user can try again without filling in
    // anything.
    EXPECT_TRUE(window->leftFolder().has_value());
    EXPECT_EQ(URLOf(window->rightAccessSpec()), "ftp://ann@elsewhere.invalid/x/");
    EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(MirrorWindow, TheEngineReachesTheOneWindow)
{
    InstallMirrorWindow();
    MirrorWindowController& shared = SharedMirrorWindowController();
    // Repeated calls give the same object, so a reference to it can be kept.
    EXPECT_EQ(&shared, &SharedMirrorWindowController());
    // The shared window may have been left on screen by something that ran earlier in the process,
    // so it is hidden before its visibility is tested.
    shared.hide();
    EXPECT_FALSE(IsMirrorWindowVisible());
    // One call both seeds the window and shows it; the two flags are the direction and the strays
    // setting, as in the seeds.
    ShowMirrorWindowWithAccessSpec(Location("ftp://ann@h/pub/"), false, false);
    EXPECT_TRUE(IsMirrorWindowVisible());
    EXPECT_EQ(URLOf(shared.rightAccessSpec()), "ftp://ann@h/pub/");
    EXPECT_FALSE(shared.mirrorLeftToRight());
    // The application's Mirror command, and a transfer window without a
    // location of its folder: the window empty, uploading.
    ShowMirrorWindow(true, false);
    EXPECT_FALSE(shared.rightAccessSpec());
    EXPECT_TRUE(shared.mirrorLeftToRight());
    // The location is filled in again first, so that the empty one passed next has something to
    // clear.
    ShowMirrorWindowWithAccessSpec(Location("ftp://ann@h/pub/"), true, false);
    // An empty pointer stands for a missing location and is accepted; it has the same effect as
    // opening the window without one.
    ShowMirrorWindowWithAccessSpec({}, true, false);
    EXPECT_FALSE(shared.rightAccessSpec());
    EXPECT_TRUE(shared.leftIsLocal());
    shared.close();
    EXPECT_FALSE(IsMirrorWindowVisible()) << "closing hides the window";
    // The controller survives being closed, so the reference taken at the start stays valid and
    // the next call shows the same window.
    EXPECT_EQ(&shared, &SharedMirrorWindowController());
}

TEST_F(MirrorWindow, SavedDocumentsReadBackWithoutPasswords)
{
    InstallMirrorWindow();
    // The name has a space in it, which is why the paths are put in quotes in the shell command
    // below.
    const fs::path file = MakeScratchFolder("docs") / "Site mirror.ludraMirror";
    MirrorWindowController& shared = SharedMirrorWindowController();
    // Both addresses hold a password, and both flags differ from those of the seed used before
    // reading back.
    shared.seedWithLeftAccessSpec(Location("ftp://ann:secret@h/a/"), Location("sftp://bob:secret@k/b/"), false,
                                  true);
    shared.saveAs();
    auto* panel = shared.findChild<QFileDialog*>("saveMirrorPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    // The check box sits inside the save panel. It starts unchecked and stays so, and the saved
    // text expected below has no line for it.
    auto* automatically = panel->findChild<QCheckBox*>("mirrorAutomaticallyWhenOpened");
    ASSERT_NE(automatically, nullptr);
    EXPECT_FALSE(automatically->isChecked());
    panel->selectFile(QString::fromStdString(file.string()));
    // As with the folder panel, accept is public only through QDialog.
    static_cast<QDialog*>(panel)->accept();
    // Saving follows the panel's closing in later turns, so they are run before another process
    // looks for the file.
    ui_test::RunLaterTurns();

    // python3 as the outside reader: lines ended by CR, no password.
    const fs::path out = MakeScratchFolder("py") / "lines.txt";
    // A failed assert in the script gives a nonzero exit status, which the check on std::system
    // reports. The script joins the pieces between CRs with "|", and because the file ends in a CR
    // the last piece is empty and the text ends in "|".
    const std::string command = "python3 -c \"import sys; d=open(sys.argv[1],'rb').read(); "
                                "assert b'secret' not in d and b'\\n' not in d and d.endswith(b'\\r'); "
                                "open(sys.argv[2],'w').write('|'.join(x.decode() for x in d.split(b'\\r')))\" '" +
                                file.string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string lines;
    // The script's output contains no newline, so one getline reads all of it.
    std::getline(std::ifstream(out), lines);
    // The password is gone but its colon remains, as in "ann:@h". URL is the left side and URL2
    // the right; the direction and the strays setting follow as words of their own.
    EXPECT_EQ(lines, "URL ftp://ann:@h/a/|URL2 sftp://bob:@k/b/|DOWNLOAD|DELETESTRAYS|");

    // The window is set to the opposite of the document first: a local left side, an upload, no
    // strays. Each value read below must therefore come from the file.
    shared.seedWithUpload(true, false);
    // Zero means that the document was read; opening it also brings the shared window on screen.
    ASSERT_EQ(open_mirror_document(file), 0);
    EXPECT_FALSE(shared.leftIsLocal());
    EXPECT_EQ(shared.leftRemoteHostTextField()->text(), "h");
    EXPECT_EQ(shared.rightRemotePathTextField()->text(), "b/");
    EXPECT_FALSE(shared.mirrorLeftToRight());
    EXPECT_TRUE(shared.deleteStrays());
    EXPECT_TRUE(shared.isVisible());
    // The shared window outlives this test, so it is not left showing.
    shared.hide();
}

}  // namespace
