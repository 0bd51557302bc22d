// The editor picker, offscreen, over fixture desktop entries and a
// recording handler: what its pop-up offers and selects, when Edit and the
// remember box are enabled, "Other…" through the application panel, and
// what Edit and Cancel store and call. The last test photographs it on a
// display of its own (Xvfb) when the environment gives one.
#include "ui/editor_picker_window_controller.h"

#include "platform/desktop_fixture.h"
#include "platform/user_defaults.h"
#include "support/test_home.h"
#include "types/standard_types.h"
#include "types/type_registry.h"
#include "ui/editor_picker_no_marks_formatter.h"
#include "ui/help_book.h"
#include "ui/menu_helpers.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using test_support::DesktopFixture;
using Registry = AbstractType::Registry;

// The environment is registered while static objects are initialised, before any test runs, and
// GoogleTest takes ownership of it, so nothing here deletes it. Only Writer declares a MIME type
// and is the default for plain text. Outside declares none, so it gets into a menu only when a
// test passes it in or picks it in the panel.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.Writer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Writer\n"
                                       "Exec=@RECORD@ writer %F\nMimeType=text/plain;\n"},
        {"org.example.Outside.desktop", "[Desktop Entry]\nType=Application\nName=Outside Editor\n"
                                        "Exec=@RECORD@ outside %F\n"},
    },
    "[Default Applications]\ntext/plain=org.example.Writer.desktop\n"));

std::string Entry(const std::string& id)
{
    return (DesktopFixture::ApplicationsFolder() / id).string();
}

Utilities::ApplicationRef Application(const std::string& id)
{
    return Utilities::ApplicationRef(Utilities::FileRef(Entry(id), false));
}

// The menu as text: titles, "-" for separators, "[x]" before the selected
// item and "(off)" after a disabled one.
std::vector<std::string> MenuLines(const EditorPickerWindowController& picker)
{
    std::vector<std::string> lines;
    // The selected item is compared by address below, so two items with the same title would still
    // be told apart.
    const QAction* selected = Utilities::selectedPopUpItem(*picker.editorPopUpButton());
    for (QAction* item : picker.editorPopUpButton()->menu()->actions()) {
        if (item->isSeparator()) {
            lines.push_back("-");
            continue;
        }
        std::string line = (item == selected ? "[x] " : "") + item->text().toStdString();
        if (!item->isEnabled()) line += " (off)";
        lines.push_back(line);
    }
    return lines;
}

QAction* ItemTitled(const EditorPickerWindowController& picker, const QString& title)
{
    for (QAction* item : picker.editorPopUpButton()->menu()->actions()) {
        if (item->text() == title) return item;
    }
    return nullptr;
}

// Takes the desktop's one text editor away for a while: every type is then
// without editors (types the desktop does not know inherit the common
// types' defaults, which that editor is one of).
class WithoutTheWriter {
public:
    // mAside is built from mEntry, so mEntry must stay declared first: members are initialised in
    // the order of their declaration. The added suffix means the file name no longer ends in
    // .desktop.
    WithoutTheWriter() : mEntry(Entry("org.example.Writer.desktop")), mAside(mEntry.string() + ".aside")
    {
        fs::rename(mEntry, mAside);
        // The caches are emptied after the rename, so that an answer found while the entry was
        // still in place is not used again. The destructor keeps the same order for the way back.
        Registry::FlushCaches();
    }
    ~WithoutTheWriter()
    {
        fs::rename(mAside, mEntry);
        Registry::FlushCaches();
    }

private:
    fs::path mEntry;
    fs::path mAside;
};

class EditorPickerTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override
    {
        // The pointer is already null if the picker has deleted itself. Otherwise deleteLater only
        // queues the deletion, and the turns on the next line carry it out while the window and
        // the list of handled paths still exist.
        if (picker) picker->deleteLater();
        ui_test::RunLaterTurns();
        Forget();
    }
    // An editor choice lives in three places: the stored preferences, the settings in memory and
    // the caches. All three are cleared, before and after each test, since a choice left in one of
    // them would change which editors the next test sees.
    static void Forget()
    {
        platform::UserDefaults::Domain(platform::kApplicationDomain).removeValue("Types v2");
        Registry::GetUserTypeSettings().clear();
        Registry::FlushCaches();
    }

    EditorPickerWindowController* Show(const std::vector<AbstractType>& types, bool single,
                                       const std::optional<Utilities::ApplicationRef>& defaultEditor = std::nullopt)
    {
        // The callback keeps a pointer to the fixture and writes down the path of each chosen
        // application, so tests can check both what was chosen and how many times the handler was
        // called.
        picker = ShowEditorPickerSheet(&window, types, single, defaultEditor,
                                       [this](const Utilities::ApplicationRef& chosen) {
                                           handled.push_back(chosen.GetFile().GetPath());
                                       });
        return picker;
    }

    static AbstractType Type(const char* name) { return AbstractType::TypeForFileName(name, StandardTypes::Data()); }

    QWidget window;
    // This does not own the picker; it only follows it and becomes null when the picker is
    // destroyed.
    QPointer<EditorPickerWindowController> picker;
    std::vector<std::string> handled;
};

TEST_F(EditorPickerTest, WithNoEditorsNoneSelectedIsShownAndEditIsOff)
{
    // This must stand before Show, because the menu is to be built without the editor. It is
    // destroyed at the end of the test body, so the entry is back in place before TearDown runs.
    const WithoutTheWriter noEditors;
    Show({Type("x.zzqx")}, true);
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    EXPECT_EQ(MenuLines(*picker), (std::vector<std::string>{"[x] None Selected (off)", "-", "Other\u2026"}));
    EXPECT_FALSE(picker->editButton()->isEnabled());
    EXPECT_TRUE(picker->rememberEditorCheckBox()->isEnabled());
}

TEST_F(EditorPickerTest, TwoTypesSharingAnEditorOfferItFirstAsTheDefault)
{
    const AbstractType text = Type("a.txt");
    const AbstractType source = Type("b.c");
    // The plain text type already has Writer from the desktop's defaults. The C source type is
    // given the same one explicitly, so that the common editor of the two does not depend on how
    // the desktop treats C files.
    source.SetEditor(Application("org.example.Writer.desktop"));
    ASSERT_TRUE(AbstractType::GetCommonEditor({text, source}));
    Show({text, source}, false, AbstractType::GetCommonEditor({text, source}));
    const std::vector<std::string> lines = MenuLines(*picker);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[x] Fixture Writer (default)");
    EXPECT_EQ(lines.back(), "Other\u2026");
    EXPECT_TRUE(picker->editButton()->isEnabled());
    // The single flag is false here, and that goes with a disabled remember box, while the test
    // above passes true and finds it enabled, even with no editor to choose.
    EXPECT_FALSE(picker->rememberEditorCheckBox()->isEnabled());
}

// "Other…" opens the application panel on the picker; its choice joins the
// menu after a separator, selected, and a cancelled panel keeps the choice.
TEST_F(EditorPickerTest, OtherAddsTheChosenApplicationAndCancelKeepsTheChoice)
{
    Show({Type("x.zzqx")}, true);
    // The order of the two passes matters: the first adds Outside Editor and selects it, and the
    // second cancels on the same picker and must find the menu just as the first one left it.
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "chosen" : "cancelled");
        // The item is looked up again in each pass, since the choice made in the first one changes
        // the menu.
        QAction* other = ItemTitled(*picker, QString::fromUtf8("Other\u2026"));
        ASSERT_NE(other, nullptr);
        other->trigger();
        auto* panel = picker->findChild<QFileDialog*>("chooseEditorPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel->windowTitle(), "Choose the application to edit with:");
        if (accept) {
            panel->setDirectory(QString::fromStdString(DesktopFixture::ApplicationsFolder().string()));
            panel->selectFile(QString::fromStdString(Entry("org.example.Outside.desktop")));
            // QFileDialog makes done protected while QDialog has it public, hence the cast. The
            // call is virtual, so the file dialog's own version still runs and handles the
            // selected file.
            static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        } else {
            panel->reject();
        }
        ui_test::RunLaterTurns();
        // Both passes expect the same lines. Writer comes from the inherited plain text default,
        // and it carries no default mark because Show was given no default editor.
        EXPECT_EQ(MenuLines(*picker), (std::vector<std::string>{"Fixture Writer", "-", "[x] Outside Editor", "-",
                                                                 "Other\u2026"}));
        EXPECT_TRUE(picker->editButton()->isEnabled());
        ASSERT_TRUE(picker->selectedEditor());
        EXPECT_EQ(picker->selectedEditor()->GetFile().GetPath(), Entry("org.example.Outside.desktop"));
    }
}

TEST_F(EditorPickerTest, EditWithTheBoxOnStoresTheEditorAndCallsTheHandlerOnce)
{
    const AbstractType bare = Type("x.zzqx");
    // The same type is passed twice with the single flag on, as for two files of one kind, and the
    // handler must still be called once. The editor given as the default is selected from the
    // start, so Edit can be clicked without opening the panel.
    Show({bare, bare}, true, Application("org.example.Outside.desktop"));
    picker->rememberEditorCheckBox()->setChecked(true);
    picker->editButton()->click();
    ui_test::RunLaterTurns();
    EXPECT_EQ(handled, std::vector<std::string>{Entry("org.example.Outside.desktop")});
    // The type had no explicit choice before, so getting Outside here instead of the inherited
    // Writer shows that the remembered editor wins.
    ASSERT_TRUE(bare.GetEditor());
    EXPECT_EQ(bare.GetEditor()->GetFile().GetPath(), Entry("org.example.Outside.desktop"));

    // The preferences file is read back by Python's plistlib, so the check covers what is on disk
    // and does not rely on the program's own reader. The stored value is the name of the desktop
    // entry, not its full path.
    const fs::path script = test_support::MakeScratchFolder("python") / "read.py";
    test_support::WriteFile(script, "import plistlib\n"
                                    "d = plistlib.load(open('" +
                                        platform::UserDefaults::Domain(platform::kApplicationDomain)
                                            .filePath()
                                            .string() +
                                        "', 'rb'))\n"
                                        "print(d['Types v2']['" +
                                        bare.GetIdentifier() + "']['Editor']['BundleID'])\n");
    // Error output is joined to the normal output, so that a failed read shows Python's message in
    // the test result.
    const test_support::CommandResult read = test_support::RunCommand("python3 '" + script.string() + "' 2>&1");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "org.example.Outside.desktop\n");
}

TEST_F(EditorPickerTest, CancelStoresAndCallsNothing)
{
    const AbstractType bare = Type("x.zzqx");
    Show({bare}, true, Application("org.example.Outside.desktop"));
    picker->rememberEditorCheckBox()->setChecked(true);
    picker->findChild<QPushButton*>("cancelButton")->click();
    ui_test::RunLaterTurns();
    EXPECT_TRUE(handled.empty());
    EXPECT_FALSE(bare.GetEditor());
    // SetUp removed the key, so finding it absent shows that Cancel wrote no entry at all, not
    // even an empty one, although the box was checked.
    EXPECT_FALSE(platform::UserDefaults::Domain(platform::kApplicationDomain).copyValue("Types v2"));
}

TEST_F(EditorPickerTest, HelpOpensTheEditWithSection)
{
    std::vector<QString> opened;
    // The opener replaces the real one, so no browser is started, and only the fragment of the URL
    // is kept. It refers to a local variable, which is why it is taken out again before the test
    // ends.
    SetHelpURLOpener([&](const QUrl& url) { opened.push_back(url.fragment()); });
    Show({Type("x.zzqx")}, true);
    picker->findChild<QPushButton*>("helpButton")->click();
    SetHelpURLOpener(nullptr);
    EXPECT_EQ(opened, std::vector<QString>{"EditWith"});
}

TEST_F(EditorPickerTest, TheNoMarksFormatterStripsMarksAndLineBreaks)
{
    LDLNoMarksFormatter formatter;
    QString editing;
    // The text is refused, and the corrected version is handed back through the pointer: the
    // accented letter loses its mark, and both the line feed and the carriage return are dropped,
    // which leaves cafex.
    EXPECT_FALSE(formatter.isPartialStringValid(QString::fromUtf8("caf\u00e9\nx\r"), &editing));
    EXPECT_EQ(editing, "cafex");
    // Text that needs no correction is accepted with a null pointer, so a caller that only wants
    // the answer need not supply a string.
    EXPECT_TRUE(formatter.isPartialStringValid("plain name", nullptr));
}

// On a display of its own (the screenshot run sets QT_QPA_PLATFORM=xcb):
// every control has an accessible name, and the sheet is photographed.
TEST_F(EditorPickerTest, EveryControlIsNamedAndTheSheetIsPhotographed)
{
    const AbstractType text = Type("a.txt");
    window.resize(520, 240);
    window.show();
    Show({text}, true, text.GetEditor());
    picker->adjustSize();
    // Showing, laying out and painting are spread over several events, so a number of rounds are
    // run before the picture is taken; a grab from the display copies only what has been painted
    // by then.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    for (QWidget* control : picker->findChildren<QWidget*>()) {
        // Widgets that cannot take the keyboard focus are passed over, as are the helper widgets
        // Qt creates inside its own controls, whose names start with qt_.
        if (control->focusPolicy() == Qt::NoFocus || control->objectName().startsWith("qt_")) continue;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
    }
    // On xcb the pixels are copied from the display itself, so the picture shows what the display
    // holds. On other platforms grab renders the widget into a pixmap, which needs no display.
    const QPixmap picture = QGuiApplication::platformName() == "xcb" && picker->screen() != nullptr
                                ? picker->screen()->grabWindow(picker->winId())
                                : picker->grab();
    ASSERT_FALSE(picture.isNull());
    const fs::path file = test_support::ScreenshotFolder() / "editor-picker.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
}

}  // namespace
