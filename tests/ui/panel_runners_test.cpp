/*
 * Drives the folder, application and documents panels as a user would, and checks what reaches the
 * caller. The fixture supplies a parent window, a scratch folder, and continuations that record
 * paths in a vector and cancels in a counter. The folder and application panels return at once, so
 * a test acts on the panel, runs later event loop turns and only then reads the records. The
 * documents panel blocks until it is answered, so its answer is queued before the call. A last
 * test checks the conversion of Qt URLs to the program's own URL values.
 */
#include "support/test_home.h"
#include "ui/panel_runners.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PanelRunnersTest : public ::testing::Test, ui_test::WithApplication {
protected:
    void SetUp() override
    {
        window.resize(500, 400);
        window.show();
        folder = test_support::MakeScratchFolder("panels");
    }

    static void LaterTurns() { ui_test::RunLaterTurns(); }

    // Looks through the window's descendants at any depth, so a box parented to a panel would
    // count too. Hidden boxes are skipped because a dismissed sheet can remain a child until it is
    // deleted. Returns null when no box is showing.
    QMessageBox* ErrorSheet()
    {
        for (auto* box : window.findChildren<QMessageBox*>()) {
            if (box->isVisible()) return box;
        }
        return nullptr;
    }

    static QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

    QWidget window;
    fs::path folder;
    // Paths are appended in call order, so a continuation run twice shows up as a second element
    // instead of overwriting the first.
    std::vector<std::string> chosen;
    int cancels = 0;

    // The continuation captures the fixture by pointer and must not run after the test has ended.
    // This is why the tests close their panels and run the later turns before they return.
    ChosenItemContinuation Chosen()
    {
        return [this](Utilities::FileRef item) { chosen.push_back(item.GetPath()); };
    }
    CancelContinuation Cancelled()
    {
        return [this] { ++cancels; };
    }
};

TEST_F(PanelRunnersTest, FolderPanelRunsExactlyOneContinuationOnALaterTurn)
{
    fs::create_directory(folder / "site");
    struct Case {
        const char* name;
        bool accept;
        std::vector<std::string> chosen;
        int cancels;
    };
    const Case cases[] = {
        {"cancelled", false, {}, 1},
        {"chosen", true, {(folder / "site").string()}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one fixture, so the records of the case before must be emptied here.
        chosen.clear();
        cancels = 0;
        QFileDialog* panel =
            ChooseFolderPanel(&window, "Choose the download folder:", std::string("Choose"), Chosen(), Cancelled());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Choose");
        EXPECT_EQ(panel->accessibleName(), "Choose the download folder:");
        panel->setDirectory(Q(folder / "site"));
        if (c.accept) {
            // QFileDialog declares done() protected while QDialog has it public. The cast gets
            // access to it, and the virtual call still reaches the panel's own override, as
            // pressing OK would.
            static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        } else {
            panel->reject();
        }
        // These two checks must come before LaterTurns(): they show that closing the panel does
        // not itself call a continuation.
        EXPECT_TRUE(chosen.empty());
        EXPECT_EQ(cancels, 0) << "continuations run after the panel has closed";
        LaterTurns();
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_EQ(ErrorSheet(), nullptr);
    }
}

// A path typed into the folder panel names the folder chosen; one that
// names no folder is said so in a sheet on the panel, which stays open.
// The keys also reach the panel's field while another window is active, as
// under a window manager that gives the keyboard to the window beneath the
// pointer; Qt's panel then wrote the folders the path passes through into
// the field ("/" "tmp"...) and OK chose "/".
TEST_F(PanelRunnersTest, TheTypedFolderIsTheFolderChosen)
{
    fs::create_directories(folder / "start");
    fs::create_directories(folder / "deep" / "target");
    test_support::WriteFile(folder / "deep" / "file.txt", "x");
    struct Case {
        const char* name;
        bool elsewhereActive;
        std::string typed;
        // No value means that the panel must refuse the text, show a sheet and stay open.
        std::optional<fs::path> chosen;
    };
    const Case cases[] = {
        {"absolute path", false, (folder / "deep" / "target").string(), folder / "deep" / "target"},
        {"absolute path, another window active", true, (folder / "deep" / "target").string(), folder / "deep" / "target"},
        {"from the folder shown, another window active", true, "../deep/target", folder / "deep" / "target"},
        {"a folder that does not exist", true, (folder / "deep" / "missing").string(), std::nullopt},
        {"a file", true, (folder / "deep" / "file.txt").string(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chosen.clear();
        cancels = 0;
        // Each case begins with the main window active, whichever window the case before left
        // active.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QFileDialog* panel = ChooseFolderPanel(&window, "Choose a folder:", std::string("Choose"), Chosen(), Cancelled());
        panel->setDirectory(Q(folder / "start"));
        // Has no parent, so it is a window of its own that can take activation from the panel. It
        // is destroyed at the end of each pass.
        QWidget elsewhere;
        if (c.elsewhereActive) {
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        } else {
            ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        }
        // A window remembers its focus widget while it is inactive, so this finds the field in
        // both kinds of case. QTest then sends the keys straight to that widget.
        QWidget* field = panel->focusWidget();
        ASSERT_EQ(field, panel->findChild<QLineEdit*>("fileNameEdit"));
        QTest::keyClicks(field, QString::fromStdString(c.typed));
        EXPECT_EQ(panel->findChild<QLineEdit*>("fileNameEdit")->text().toStdString(), c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        LaterTurns();
        if (c.chosen) {
            EXPECT_EQ(chosen, std::vector<std::string>{c.chosen->string()});
            EXPECT_EQ(cancels, 0);
            continue;
        }
        EXPECT_TRUE(chosen.empty());
        ASSERT_TRUE(panel->isVisible()) << "the panel stays open";
        // The pointer turns null if the box is deleted on closing, so the check after the Return
        // key can accept either a deleted or a hidden sheet.
        QPointer<QMessageBox> sheet;
        for (auto* box : panel->findChildren<QMessageBox*>())
            if (box->isVisible()) sheet = box;
        ASSERT_NE(sheet, nullptr) << "the missing folder is said so";
        EXPECT_EQ(sheet->text().toStdString(), "There is no folder \"" + c.typed + "\".");
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        QTest::keyClick(sheet->focusWidget() != nullptr ? sheet->focusWidget() : sheet, Qt::Key_Return);
        LaterTurns();
        EXPECT_TRUE(sheet == nullptr || !sheet->isVisible());
        QTest::keyClick(panel->focusWidget(), Qt::Key_Escape);
        LaterTurns();
        EXPECT_TRUE(chosen.empty());
        // The counter was zeroed for this case, so 1 means that only Escape cancelled and the
        // refused Return did not.
        EXPECT_EQ(cancels, 1);
    }
}

TEST_F(PanelRunnersTest, ApplicationPanelCancelledCallsNothing)
{
    test_support::WriteFile(folder / "editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    // This panel takes no cancel continuation, so an empty vector is all there is to check after a
    // reject.
    QFileDialog* panel = ChooseApplicationPanel(&window, "Choose the application to edit with:", Chosen());
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    panel->reject();
    LaterTurns();
    EXPECT_TRUE(chosen.empty());

    panel = ChooseApplicationPanel(&window, "Choose the application to edit with:", Chosen());
    panel->setDirectory(Q(folder));
    panel->selectFile(Q(folder / "editor.desktop"));
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    LaterTurns();
    EXPECT_EQ(chosen, std::vector<std::string>{(folder / "editor.desktop").string()});
}

// Applications are listed as people know them, by their entries' names,
// and in the order of those names, not of the entries' file names.
TEST_F(PanelRunnersTest, ApplicationPanelListsApplicationsByName)
{
    // File names and display names sort in opposite orders: a is "Zeta Tool" and b is "Alpha
    // Editor". A list sorted by file name would therefore fail.
    test_support::WriteFile(folder / "org.example.a.desktop", "[Desktop Entry]\nType=Application\nName=Zeta Tool\nExec=true\n");
    test_support::WriteFile(folder / "org.example.b.desktop",
                            "[Desktop Entry]\nType=Application\nName=Alpha Editor\nExec=true\n");
    QFileDialog* panel = ChooseApplicationPanel(&window, "Choose the application to edit with:", Chosen());
    panel->setDirectory(Q(folder));
    QAbstractItemView* list = panel->findChild<QAbstractItemView*>("listView");
    ASSERT_NE(list, nullptr);
    // Reads the rows under the view's root index, since the model also holds folders outside the
    // one shown. The model and root are fetched anew on each call.
    const auto shown = [&] {
        QStringList names;
        QAbstractItemModel* model = list->model();
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) names << model->index(row, 0, root).data().toString();
        return names;
    };
    // The file model fills in the background, so events are processed until both rows are there.
    // After ten seconds the loop gives up and the comparison below reports what was listed.
    const QDeadlineTimer deadline(10000);
    while (shown().size() < 2 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(shown(), (QStringList{"Alpha Editor", "Zeta Tool"}));
    panel->reject();
    LaterTurns();
}

TEST_F(PanelRunnersTest, AnItemRemovedBeforeOKIsReported)
{
    // Folder panel: the error shows on the window, then the cancel
    // continuation runs.
    fs::create_directory(folder / "gone");
    QFileDialog* panel = ChooseFolderPanel(&window, "Choose a folder:", std::nullopt, Chosen(), Cancelled());
    panel->setDirectory(Q(folder / "gone"));
    // The folder has to exist while the panel is pointed at it and be gone before OK, so that the
    // failure arises only on accepting.
    fs::remove(folder / "gone");
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    LaterTurns();
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(cancels, 1);
    QMessageBox* sheet = ErrorSheet();
    ASSERT_NE(sheet, nullptr) << "the failure is reported";
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Closing this sheet matters for the second half: ErrorSheet() would otherwise find it again
    // and hide a missing report there.
    sheet->accept();
    LaterTurns();

    // Application panel: reported, and nothing is called.
    test_support::WriteFile(folder / "tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\n");
    panel = ChooseApplicationPanel(&window, "Choose an application:", Chosen());
    panel->setDirectory(Q(folder));
    panel->selectFile(Q(folder / "tool.desktop"));
    fs::remove(folder / "tool.desktop");
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    LaterTurns();
    EXPECT_TRUE(chosen.empty());
    // Still the 1 from the folder panel above, as the counter is not reset in between.
    EXPECT_EQ(cancels, 1);
    sheet = ErrorSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->accept();
    LaterTurns();
}

TEST_F(PanelRunnersTest, DocumentsPanelGivesTheChosenFilesOrAnEmptyList)
{
    test_support::WriteFile(folder / "a.plist", "x");
    test_support::WriteFile(folder / "b.plist", "x");
    // Must be called before ChooseDocumentsPanel(), which does not return until the panel closes.
    // The zero timer fires inside the panel's own event loop. The flag is captured by value
    // because answer() has returned by then.
    const auto answer = [this](bool accept) {
        QTimer::singleShot(0, [this, accept] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
            EXPECT_EQ(panel->nameFilters(), QStringList{"Shortcut lists (*.plist)"});
            if (!accept) {
                panel->reject();
                return;
            }
            panel->setDirectory(Q(folder));
            // Several files are given to the name field as quoted names separated by a space, read
            // relative to the directory set above.
            panel->selectFile("\"a.plist\" \"b.plist\"");
            static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        });
    };
    answer(false);
    EXPECT_TRUE(ChooseDocumentsPanel({"Shortcut lists (*.plist)"}).empty());

    answer(true);
    const std::vector<QUrl> urls = ChooseDocumentsPanel({"Shortcut lists (*.plist)"});
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].toLocalFile(), Q(folder / "a.plist"));
    EXPECT_EQ(urls[1].toLocalFile(), Q(folder / "b.plist"));
}

TEST(URLBridgeTest, LocalURLsBecomeURLValues)
{
    // An empty QUrl gives a null reference, not a URL value with empty text.
    EXPECT_FALSE(cfURLRefFromNSURL(QUrl()));
    const Utilities::CFURLRef url = cfURLRefFromNSURL(QUrl::fromLocalFile("/tmp/a b"));
    ASSERT_TRUE(url);
    // The returned reference is the sole owner of the new value.
    EXPECT_EQ(url->retainCount(), 1);
    // The text is the encoded form, so the space in "/tmp/a b" becomes %20.
    EXPECT_EQ(url->text(), "file:///tmp/a%20b");
}

}  // namespace
