// The shared control and menu helpers: text in and out of controls, items
// for titles, files and applications, separator tidying, the window menu's
// check mark, and the editor pop-up menus with their selection.
#include "ui/menu_helpers.h"

#include "system/application_ref.h"
#include "system/file_ref.h"
#include "support/test_home.h"
#include "ui/ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Utilities::ApplicationRef;
using Utilities::FileRef;

// Builds small menus and controls, runs one helper on them and compares what can be read back from
// Qt. Fill turns a short layout string into a menu and Describe turns a menu into a string, so
// that most cases are rows of a table with the expected text beside the input. MenuHelpersTest
// provides the QApplication; MenuItemsTest derives from it and adds a scratch folder with an icon
// and desktop entries for the tests that need real files. Where a table reuses one object from row
// to row, the order of the rows matters.
class MenuHelpersTest : public ::testing::Test {
protected:
    // Qt widgets need a QApplication before the first of them is built. MenuItemsTest inherits
    // this function, so a full run calls it once for each of the two suites.
    static void SetUpTestSuite() { ui_test::EnsureApplication(); }
};

// A menu read back as one text: titles, "-" for a separator, "(off)" after
// a disabled item, "*" after the checked one; items joined by "|".
std::string Describe(const QMenu& menu)
{
    std::string text;
    for (const QAction* item : menu.actions()) {
        if (!text.empty()) text += "|";
        // A separator leaves the loop here, so it contributes just "-" and no state marks.
        if (item->isSeparator()) {
            text += "-";
            continue;
        }
        text += item->text().toStdString();
        // The order of the two marks is fixed: a disabled item that is also checked reads "None
        // Selected(off)*".
        if (!item->isEnabled()) text += "(off)";
        if (item->isChecked()) text += "*";
    }
    return text;
}

// A menu of titled items and separators ('-') from a text such as "-A--B-".
void Fill(QMenu& menu, const std::string& layout)
{
    // The layout is walked char by char, so titles are single ASCII characters: "XY-" gives the
    // items X and Y and then a separator.
    for (char c : layout) {
        if (c == '-') {
            menu.addSeparator();
        } else {
            menu.addAction(QString(QChar(c)));
        }
    }
}

TEST_F(MenuHelpersTest, ControlsTakeAndGiveUTF8Text)
{
    QLineEdit lineEdit;
    QLabel label;
    QPushButton button;
    QComboBox comboBox;
    // The combo box has no items, so only an editable one can take and show a free text.
    comboBox.setEditable(true);
    QPlainTextEdit plainText;
    QWidget* controls[] = {&lineEdit, &label, &button, &comboBox, &plainText};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        // The ampersand has to come back single from the label and the button as well, although Qt
        // reads "&" in their texts as the mark of a shortcut key.
        Utilities::setStdStringValue(*control, "Grüße & co");
        EXPECT_EQ(Utilities::stdStringValue(*control), "Grüße & co");
        // The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, which reads back as the
        // three bytes EF BF BD, while the text around it is kept.
        Utilities::setStdStringValue(*control, "bad \xFF byte");
        EXPECT_EQ(Utilities::stdStringValue(*control), "bad \xEF\xBF\xBD byte");
    }
    // Reading stops at an embedded null character: of the four characters a, b, null, c only "ab"
    // comes back. The comparison is by length too, so a longer string would not pass.
    lineEdit.setText(QString("ab") + QChar(0) + "c");
    EXPECT_EQ(Utilities::stdStringValue(lineEdit), "ab");
}

TEST_F(MenuHelpersTest, CondensingRemovesSeparatorsAtTheEndsAndAfterSeparators)
{
    // Runs of separators shrink to one between items and to none at the ends. In "A-B--C---" the
    // second dash after B goes and so do the three after C, which leaves "A|-|B|-|C"; a menu of
    // separators alone ends up empty.
    const struct {
        const char* layout;
        const char* condensed;
    } cases[] = {
        {"-A--B-", "A|-|B"}, {"A--", "A"},       {"--A", "A"},     {"---", ""},
        {"A-B", "A|-|B"},    {"AB", "A|B"},      {"", ""},         {"A-B--C---", "A|-|B|-|C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        QMenu menu;
        Fill(menu, c.layout);
        Utilities::condenseSeparators(menu);
        EXPECT_EQ(Describe(menu), c.condensed);
    }
}

TEST_F(MenuHelpersTest, TitledItemsGoWhereAskedWithLiteralTitlesAndTheirTargetsLifetime)
{
    QMenu menu;
    Fill(menu, "AB");
    std::vector<QAction*> calls;
    // The target is held by a pointer so that it can be destroyed in the middle of the test, while
    // the menu and its items live on.
    auto target = std::make_unique<QObject>();
    // Index 1 puts the item between A and B. The title's ampersand is doubled in the action's
    // text, which makes Qt show it as a character instead of taking the following letter as a
    // shortcut key.
    QAction* middle = Utilities::insertItemWithTitle(menu, "Tom & Jerry", target.get(),
                                                     [&calls](QAction* item) { calls.push_back(item); }, 1);
    // No target is given here, yet the action has to run when the item is triggered; a target only
    // limits how long the action stays in force.
    QAction* last = Utilities::appendItemWithTitle(menu, "Z", nullptr, [&calls](QAction* item) { calls.push_back(item); });
    // An index beyond the last item appends, and an item without an action is accepted.
    Utilities::insertItemWithTitle(menu, "past the end", nullptr, nullptr, 99);
    EXPECT_EQ(Describe(menu), "A|Tom && Jerry|B|Z|past the end");
    EXPECT_TRUE(middle->shortcut().isEmpty());

    middle->trigger();
    last->trigger();
    EXPECT_EQ(calls, (std::vector<QAction*>{middle, last}));
    target.reset();
    middle->trigger();  // its target is gone: the action no longer runs
    EXPECT_EQ(calls.size(), 2u);
}

// Local files and desktop entries for the item tests.
class MenuItemsTest : public MenuHelpersTest {
protected:
    void SetUp() override
    {
        // The folder is made anew for each test, so desktop entries removed by one test do not
        // affect the next. If the icon cannot be saved, the fatal check here keeps the test body
        // from running.
        mFolder = test_support::MakeScratchFolder();
        QImage red(32, 32, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels until it is filled.
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(QString::fromStdString((mFolder / "alpha.png").string())));
    }

    ApplicationRef MakeApplication(const std::string& name)
    {
        // The name serves both as the file's name and as the Name entry, and all the applications
        // share the one red icon.
        const fs::path file = mFolder / (name + ".desktop");
        test_support::WriteFile(file, "[Desktop Entry]\nType=Application\nName=" + name +
                                          "\nExec=/bin/true\nIcon=" + (mFolder / "alpha.png").string() + "\n");
        return ApplicationRef(FileRef(file.string(), false));
    }

    fs::path mFolder;
};

TEST_F(MenuItemsTest, FileItemsCarryTheNameWithoutItsExtensionTheURLAndAnIconWhenAsked)
{
    // Only the last extension is cut off: "report.final.txt" becomes the title "report.final".
    test_support::WriteFile(mFolder / "report.final.txt", "text");
    const FileRef file((mFolder / "report.final.txt").string(), false);
    QMenu menu;
    QAction* plain = Utilities::insertItemForFile(menu, file, nullptr, nullptr, 0);
    // Both items are inserted at index 0, so the later one ends up in front; their titles are
    // equal, and the position tells them apart.
    QAction* withIcon = Utilities::insertItemWithIconForFile(menu, file, nullptr, nullptr, 0);
    EXPECT_EQ(Describe(menu), "report.final|report.final");
    EXPECT_EQ(menu.actions().front(), withIcon);
    EXPECT_TRUE(plain->icon().isNull());
    EXPECT_FALSE(withIcon->icon().isNull());
    EXPECT_EQ(plain->data().toUrl(), QUrl::fromLocalFile(QString::fromStdString(file.GetPath())));
}

TEST_F(MenuItemsTest, ApplicationItemsCarryTheNameIconAndURLOfAnApplicationThatExists)
{
    const ApplicationRef application = MakeApplication("Alpha & Omega");
    QMenu menu;
    QAction* item = Utilities::insertItemForApplication(menu, application, nullptr, nullptr, 0);
    EXPECT_EQ(item->text().toStdString(), "Alpha && Omega");
    // A red pixel in the middle shows that the picture is the one named by the entry's Icon line
    // and not some general icon.
    EXPECT_EQ(item->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(item->data().toUrl(), QUrl::fromLocalFile(QString::fromStdString(application.GetFile().GetPath())));

    // With its desktop file gone the application counts as missing: the call throws, and it must
    // do so before it adds anything, so the menu keeps its single item.
    fs::remove(application.GetFile().GetPath());
    EXPECT_THROW(Utilities::insertItemForApplication(menu, application, nullptr, nullptr, 0), std::logic_error);
    EXPECT_EQ(menu.actions().size(), 1);
}

TEST_F(MenuItemsTest, EditorMenusOfferTheEditorsAndSelectTheCheckedOne)
{
    const ApplicationRef alpha = MakeApplication("Alpha");
    const ApplicationRef beta = MakeApplication("Beta");
    const ApplicationRef gamma = MakeApplication("Gamma");
    const ApplicationRef gone = MakeApplication("Gone");
    fs::remove(gone.GetFile().GetPath());
    using Apps = std::vector<ApplicationRef>;
    // An existing checked editor that is not among the offered ones gets a section of its own, as
    // Gamma does. With noSelection set it is left out, and the pop-up's selection falls on the
    // first item, Alpha. When the checked editor is gone or none is given, a disabled "None
    // Selected" item leads the menu and is the selected one.
    const struct {
        const char* name;
        Apps offered;
        std::optional<ApplicationRef> shared;
        std::optional<ApplicationRef> checked;
        bool noSelection;
        bool separateDefault;
        const char* menu;
    } cases[] = {
        {"nothing to offer", {}, std::nullopt, std::nullopt, false, false, "None Selected(off)*|-|Other…"},
        {"checked among the offered", {alpha, beta}, std::nullopt, beta, false, false, "Alpha|Beta*|-|Other…"},
        {"checked not offered", {alpha, beta}, std::nullopt, gamma, false, false, "Alpha|Beta|-|Gamma*|-|Other…"},
        {"checked not offered, no selection", {alpha, beta}, std::nullopt, gamma, true, false, "Alpha*|Beta|-|Other…"},
        {"checked is gone", {alpha}, std::nullopt, gone, false, false, "None Selected(off)*|-|Alpha|-|Other…"},
        {"offered editor is gone", {gone, beta}, std::nullopt, beta, false, false, "Beta*|-|Other…"},
        {"default apart and checked", {alpha, beta}, alpha, alpha, false, true, "Alpha (default)*|-|Beta|-|Other…"},
        {"default apart, none checked", {alpha, beta}, alpha, std::nullopt, false, true,
         "None Selected(off)*|-|Alpha (default)|-|Beta|-|Other…"},
        {"default apart, only the default", {alpha}, alpha, alpha, false, true, "Alpha (default)*|-|Other…"},
        {"default not apart", {alpha, beta}, alpha, alpha, false, false, "Alpha*|Beta|-|Other…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMenu menu;
        // None of the expected texts has X or Y in it, so filling has to empty the menu first.
        Fill(menu, "XY-");  // what an earlier fill left
        QPushButton popUp;
        Utilities::populateEditorMenu(menu, &popUp, c.offered, c.shared, c.checked, nullptr, nullptr, nullptr,
                                      c.noSelection, c.separateDefault);
        EXPECT_EQ(Describe(menu), c.menu);
        ASSERT_NE(Utilities::selectedPopUpItem(popUp), nullptr);
        EXPECT_EQ(popUp.text(), Utilities::selectedPopUpItem(popUp)->text());
    }
}

TEST_F(MenuItemsTest, ChoosingFromAnEditorPopUpSelectsTheItemBeforeItsActionRuns)
{
    const ApplicationRef alpha = MakeApplication("Alpha");
    const ApplicationRef beta = MakeApplication("Beta");
    QMenu menu;
    QPushButton popUp;
    QObject target;
    std::vector<std::string> chosen;
    // The inner lambda copies kind because that parameter is gone once record returns; the vector
    // and the button outlive the menu's use of it and are taken by reference.
    auto record = [&](const char* kind) {
        return [&chosen, &popUp, kind](QAction* item) {
            // Checked inside the action itself, since a look after trigger() could not tell
            // whether the selection moved before or after the action ran.
            EXPECT_EQ(Utilities::selectedPopUpItem(popUp), item);
            chosen.push_back(std::string(kind) + " " + item->data().toUrl().fileName().toStdString());
        };
    };
    Utilities::populateEditorMenu(menu, &popUp, {alpha, beta}, std::nullopt, alpha, &target, record("edit"),
                                  record("other"), false, false);
    EXPECT_EQ(popUp.menu(), &menu);
    menu.actions().at(1)->trigger();
    EXPECT_EQ(popUp.text(), "Beta");
    // The last item stands for no application and carries no URL, so the file name is empty and
    // the record reads "other " with nothing after the space.
    menu.actions().last()->trigger();
    EXPECT_EQ(chosen, (std::vector<std::string>{"edit Beta.desktop", "other "}));
    EXPECT_EQ(Describe(menu), "Alpha|Beta|-|Other…*");

    // Without a pop-up button the menu alone is filled.
    Utilities::populateEditorMenu(menu, nullptr, {alpha}, std::nullopt, std::nullopt, nullptr, nullptr, nullptr,
                                  true, false);
    // noSelection is set here too, but without a button Alpha carries no check mark, unlike in the
    // pop-up case with the same flag.
    EXPECT_EQ(Describe(menu), "Alpha|-|Other…");
}

TEST_F(MenuHelpersTest, WindowMenuChecksTheActiveWindowAndTheWindowOfTheActiveSheet)
{
    QWidget window, other;
    window.show();
    other.show();
    // Declared after its parent, the sheet is destroyed before it, so the parent does not try to
    // delete a child that lives on the stack.
    QDialog sheet(&window);
    // Modality has to be set before the dialog is shown, as Qt does not apply a change to a
    // visible window.
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    QAction item("window");
    // One item goes through all the rows, so the third row also shows that a check mark set by the
    // second is taken away again. The link runs one way: an active sheet marks its window's item,
    // but an active window does not mark its sheet's item.
    const struct {
        const char* name;
        QWidget* active;
        const QWidget* marked;
        bool checked;
    } cases[] = {
        {"the window itself", &window, &window, true},
        {"its sheet", &sheet, &window, true},
        {"another window", &other, &window, false},
        {"no window", &window, nullptr, false},
        {"the sheet's own item", &window, &sheet, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setActiveWindow(c.active);
        // If the platform did not activate the window, the check mark below would be judged
        // against the wrong window, so the test stops here.
        ASSERT_EQ(QApplication::activeWindow(), c.active);
        Utilities::markForWindow(item, c.marked);
        EXPECT_EQ(item.isChecked(), c.checked);
    }
}

}  // namespace
