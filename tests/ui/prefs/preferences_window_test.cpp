// The preferences window, offscreen: every checkbox, radio button, simple
// menu and the retry field against the preference it writes, read back
// from the user defaults file; the pane remembered for the run; the window
// fitted to its pane.
#include "prefs_window_test_support.h"

#include "engine/services/shortcuts_window_services.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "prefs/preferred_encoding_choice.h"
#include "prefs/text_encoding_preferences.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/listed_shortcuts_window.h"
#include "types/abstract_type.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace prefs_test;

// Drives the controls of one preferences window at a time and compares what they show with what
// Stored finds in the defaults file. OpenWindow(true) forgets the cached preferences, so the new
// window has to start from what was stored; without the argument the run goes on, with its cache
// and its remembered pane. Either way the earlier window is closed, so the old pointer must be
// replaced by the returned one. The tests share one defaults file, so they read the starting
// state, or set it, before they rely on it.
struct Box {
    const char* outlet;
    const char* key;
};

// The first name is the object name by which Control finds the checkbox, the second the key it
// writes. A misspelt object name stops the test at its null check, a wrong key fails the
// comparison of the stored value.
const Box kBoxes[] = {
    {"bounceIconInDockCheckbox", "NotifyBlinkIcon"},
    {"usePassiveModeTransfersCheckbox", "PreferPassiveMode"},
    {"keepConnectionsAliveCheckbox", "TickleServer"},
    {"showNewConnectionCheckbox", "ShowConnectWindow"},
    {"downloadOverwriteCheckbox", "OverwriteFiles"},
    {"downloadSkipPermissionErrorsCheckbox", "IgnoreDownloadPermissionErrors"},
    {"warnBeforeSendingPasswordCheckbox", "WarnInsecurePassword"},
    {"askBeforeAcceptingSSHKeysCheckbox", "AskAboutUnknownHosts"},
    {"useListMinusALCheckbox", "UnixListDashAL"},
    {"omitDotFilesCheckbox", "OmitDotFiles"},
    {"useCaseSensitiveSortingCheckbox", "CaseSensitiveNames"},
    {"sortFoldersBeforeFilesCheckbox", "FoldersFirstSorting"},
    {"treatMysteryItemsAsFilesCheckbox", "MysteryItemsAreFiles"},
    {"allowDuplicateConnectionsCheckbox", "PowerUserAsync"},
    {"ignoreFileListCacheCheckbox", "IgnoreCache"},
    {"checkForUpdatesCheckbox", "AutoCheckForUpdates"},
    {"encodeDecodeNamesCheckbox", "EncodedNames"},
    {"useMD5ForSKeyCheckbox", "SkeyMD5"},
    {"doNotUseMDTMCheckbox", "NoMdtm"},
    {"useTypeICheckbox", "UseTypeImage"},
    {"doNotPreserveModificationDatesCheckbox", "DontPreserveDates"},
    {"uploadSkipDotFilesCheckbox", "DontUploadDotFiles"},
    {"uploadUseDirectServerToServerTransfersCheckbox", "FancyTransfers"},
    {"editUseTextModeTransfers", "TextModeEditTransfers"},
};

// Never set back to zero, so the test compares differences and not totals.
int gResets = 0;

TEST(PreferencesWindow, EveryCheckboxFlipsItsKeyAndPassiveModeResetsTheWindowsLearning)
{
    // The hook stays installed when the test ends. It touches only a global, so a later window may
    // still call it.
    PreferencesWindowController::SetDataConnectionLogicReset([] { ++gResets; });
    PreferencesWindowController* window = OpenWindow(true);
    // A first-seen host key is asked about unless the user says otherwise.
    EXPECT_TRUE(Control<QCheckBox>(window, "askBeforeAcceptingSSHKeysCheckbox")->isChecked());
    for (const Box& box : kBoxes) {
        SCOPED_TRACE(box.outlet);
        auto* checkbox = Control<QCheckBox>(window, box.outlet);
        ASSERT_NE(checkbox, nullptr);
        const int resetsBefore = gResets;
        const bool was = checkbox->isChecked();
        // Two clicks write both values and leave the setting as it was found. A box that starts
        // checked reads 0 in the file after the first click and 1 after the second.
        checkbox->click();
        EXPECT_EQ(Stored(box.key), was ? "0" : "1");
        checkbox->click();
        EXPECT_EQ(Stored(box.key), was ? "1" : "0");
        // Switching passive mode on and switching it off both count as a change, hence 2 for the
        // two clicks. The other boxes must not touch the hook at all.
        EXPECT_EQ(gResets - resetsBefore, std::string(box.key) == "PreferPassiveMode" ? 2 : 0);
    }
    // Shown as stored, in a new run too.
    Control<QCheckBox>(window, "omitDotFilesCheckbox")->click();
    // The single click just made is not undone, and the new run has forgotten the cache, so the
    // box can only agree with the file if the window loaded it from there.
    window = OpenWindow(true);
    EXPECT_EQ(Control<QCheckBox>(window, "omitDotFilesCheckbox")->isChecked(), Stored("OmitDotFiles") == "1");
    CloseWindow();
}

TEST(PreferencesWindow, TypeBoxesSetTheTypesSettings)
{
    PreferencesWindowController* window = OpenWindow(true);
    // These boxes change a setting of a type object and not a key named here, so the type is asked
    // directly. They are clicked once and stay flipped, which is why the starting state is read
    // from the box and not presumed.
    const std::pair<const char*, const char*> boxes[] = {{"addBinHexExtensionCheckbox", "com.apple.binhex-archive"},
                                                         {"addMacBinaryExtensionCheckbox", "com.apple.macbinary-archive"},
                                                         {"addTextExtensionCheckbox", "public.text"},
                                                         {"addOtherExtensionCheckbox", "public.data"}};
    for (const auto& [outlet, identifier] : boxes) {
        SCOPED_TRACE(outlet);
        auto* checkbox = Control<QCheckBox>(window, outlet);
        ASSERT_TRUE(checkbox->isEnabled());
        const bool was = checkbox->isChecked();
        EXPECT_EQ(was, LazyType(identifier)->GetAppendOutgoingExtension());
        checkbox->click();
        EXPECT_EQ(LazyType(identifier)->GetAppendOutgoingExtension(), !was);
    }
    // This box governs decoding and not the name extension, so a different flag of the type is
    // compared.
    auto* appleSingle = Control<QCheckBox>(window, "decodeAppleSingleCheckbox");
    const bool was = appleSingle->isChecked();
    appleSingle->click();
    EXPECT_EQ(LazyType("com.ludralabs.applesingle")->GetAutoDecode(), !was);
    CloseWindow();
}

TEST(PreferencesWindow, RadioButtonsStoreWhereMessagesAreShown)
{
    PreferencesWindowController* window = OpenWindow(true);
    EXPECT_TRUE(Control<QRadioButton>(window, "displayMessagesOnlyInTranscriptRadioButton")->isChecked());
    // The button that is not checked goes first. A Set to the value already cached writes nothing,
    // so the 0 is sure to be written only as a change back from 1.
    Control<QRadioButton>(window, "displayMessagesSeparatelyAlsoRadioButton")->click();
    EXPECT_EQ(Stored("DisplayMessages"), "1");
    Control<QRadioButton>(window, "displayMessagesOnlyInTranscriptRadioButton")->click();
    EXPECT_EQ(Stored("DisplayMessages"), "0");
    CloseWindow();
}

TEST(PreferencesWindow, MenusMapStoredValuesToTheirItems)
{
    // One stored number and the tag of the item that must be shown for it. The tag is the item's
    // data and need not equal the stored number.
    struct Case {
        Preference<short>* preference;
        const char* button;
        short stored;
        int shownTag;
    };
    // Line endings cross over: a stored 1 shows tag 2 and a stored 2 shows tag 1. The 7 has no
    // item of its own and shows tag 1, as 2 does. Upload formats 2 and 14 both show tag 9, while 5
    // shows its own number.
    const Case cases[] = {
        {&NewLineStyle, "downloadLineEndingsPopUpButton", 1, 2},
        {&NewLineStyle, "downloadLineEndingsPopUpButton", 2, 1},
        {&NewLineStyle, "downloadLineEndingsPopUpButton", 3, 3},
        {&NewLineStyle, "downloadLineEndingsPopUpButton", 7, 1},
        {&DefaultBinaryUploadFormat, "defaultUploadFormatPopUpButton", 2, 9},
        {&DefaultBinaryUploadFormat, "defaultUploadFormatPopUpButton", 14, 9},
        {&DefaultBinaryUploadFormat, "defaultUploadFormatPopUpButton", 5, 5},
        {&DefaultDownloadMode, "defaultDownloadModePopUpButton", 3, 3},
        {&DefaultDownloadMode, "defaultDownloadModePopUpButton", 2, 2},
        {&DefaultDownloadMode, "defaultDownloadModePopUpButton", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " stored " + std::to_string(c.stored));
        OpenWindow(true);
        c.preference->Set(c.stored);
        // The selection is read from a window made after the Set, so this tests how a value is
        // turned into an item on opening. No new run is asked for, which keeps the value just set
        // in the cache.
        PreferencesWindowController* window = OpenWindow();
        ASSERT_NE(Selected(window, c.button), nullptr);
        EXPECT_EQ(Selected(window, c.button)->data().toInt(), c.shownTag);
    }

    // Choosing stores the value of the item, not its tag.
    PreferencesWindowController* window = OpenWindow(true);
    // (A stored 7 reads as the default 2, so LF is chosen after CR.)
    const std::pair<int, const char*> endings[] = {{2, "1"}, {1, "2"}, {3, "3"}};
    // Each pair is the tag chosen and the text expected in the file, the reverse of the table
    // above: tag 2 writes 1 and tag 1 writes 2. The selection is read again to see that the value
    // written leads back to the same item.
    for (const auto& [tag, stored] : endings) {
        Choose(ItemTagged(window, "downloadLineEndingsPopUpButton", tag));
        EXPECT_EQ(Stored("NewLineStyle"), stored);
        EXPECT_EQ(Selected(window, "downloadLineEndingsPopUpButton")->data().toInt(), tag);
    }
    // The last cases above set 5 for this format and 1 for the download mode, so 9 and 2 are
    // changes and get written.
    Choose(ItemTagged(window, "defaultUploadFormatPopUpButton", 9));
    EXPECT_EQ(Stored("DefaultBinaryUploadFormat"), "9");
    Choose(ItemTagged(window, "defaultDownloadModePopUpButton", 2));
    EXPECT_EQ(Stored("DefaultDownloadMode"), "2");
    CloseWindow();
}

TEST(PreferencesWindow, EncodingsOutsideTheTableShowMacRoman)
{
    OpenWindow(true);
    PreferredEncoding.Set(0x0C01);  // no offered encoding
    PreferencesWindowController* window = OpenWindow();
    ASSERT_NE(Selected(window, "preferredEncodingPopUpButton"), nullptr);
    EXPECT_EQ(Selected(window, "preferredEncodingPopUpButton")->text(), "Western (Mac OS Roman)");
    Choose(ItemTitled(window, "preferredEncodingPopUpButton", "Unicode (UTF-8)"));
    // The file gives the number in decimal, so 0x08000100 is compared as 134217984.
    EXPECT_EQ(Stored("PreferredEncoding"), std::to_string(0x08000100));
    window = OpenWindow(true);
    EXPECT_EQ(Selected(window, "preferredEncodingPopUpButton")->text(), "Unicode (UTF-8)");
    CloseWindow();
}

// The built-in default chosen by hand is stored: a chosen encoding is kept
// even where a server says it speaks UTF-8.
TEST(PreferencesWindow, ChoosingTheDefaultEncodingKeepsItAsAChoice)
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    defaults.removeValue("PreferredEncoding");
    // The key must be gone from the file itself, because Stored reads it from another process. The
    // test goes on only if synchronize returns something that tests false.
    ASSERT_FALSE(defaults.synchronize());
    PreferencesWindowController* window = OpenWindow(true);
    ASSERT_EQ(Stored("PreferredEncoding"), "<none>");
    EXPECT_FALSE(PreferredEncodingChosen());
    // Latin 1 is already in effect here, so the value does not change, yet the key has to appear:
    // absent before, 513 (0x0201) after. A plain Set to the cached value would write nothing, and
    // the choice would be lost.
    Choose(ItemTitled(window, "preferredEncodingPopUpButton", "Western (ISO Latin 1)"));
    EXPECT_EQ(Stored("PreferredEncoding"), std::to_string(0x0201));
    EXPECT_TRUE(PreferredEncodingChosen());
    CloseWindow();
}

TEST(PreferencesWindow, RetryDelayTakesZeroToSixHundredKeystrokeByKeystroke)
{
    // The default, whatever an earlier run typed.
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    defaults.removeValue("RetryDelay");
    ASSERT_FALSE(defaults.synchronize());
    PreferencesWindowController* window = OpenWindow(true);
    auto* field = Control<QLineEdit>(window, "waitSecondsBetweenConnectionRetriesTextField");
    EXPECT_EQ(field->text(), "5");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(Stored("RetryDelay"), "<none>") << "an empty field stores nothing";
    // Each pair is a key and the stored text after it. The fourth stroke makes 6000, which is over
    // 600, so the stored value stays at 600 while the field keeps what was typed.
    const std::pair<char, const char*> keystrokes[] = {{'6', "6"}, {'0', "60"}, {'0', "600"}, {'0', "600"}};
    for (const auto& [key, stored] : keystrokes) {
        QTest::keyClick(field, key);
        EXPECT_EQ(Stored("RetryDelay"), stored) << field->text().toStdString();
    }
    EXPECT_EQ(field->text(), "6000");
    CloseWindow();
}

TEST(PreferencesWindow, ThePaneIsRememberedForTheRunOnlyAndTheWindowFitsIt)
{
    PreferencesWindowController* window = OpenWindow(true);
    EXPECT_EQ(window->tabView()->currentIndex(), 0);
    window->move(100, 120);
    // The move may take effect only as events are handled, so the loop runs before the top edge is
    // taken as the reference.
    ui_test::RunLaterTurns();
    const int top = window->geometry().top();
    window->tabView()->setCurrentIndex(3);  // WebView: a tall table
    const int webViewHeight = window->geometry().height();
    // The top edge must hold while the height follows the pane, so the window grows and shrinks at
    // its bottom. Heights are only compared with each other, since fonts and style decide the
    // exact numbers.
    EXPECT_EQ(window->geometry().top(), top);
    window->tabView()->setCurrentIndex(5);  // Security: two boxes
    EXPECT_EQ(window->geometry().top(), top);
    EXPECT_LT(window->geometry().height(), webViewHeight);

    // Within the run pane 5 comes back; after the reset it is pane 0 again. The reset does not
    // clear the defaults file, so a pane remembered there would show up in the second check.
    window = OpenWindow();
    EXPECT_EQ(window->tabView()->currentIndex(), 5);
    window = OpenWindow(true);
    EXPECT_EQ(window->tabView()->currentIndex(), 0);
    CloseWindow();
}

TEST(PreferencesWindow, ADefaultShortcutThatIsGoneShowsNoDefault)
{
    // No shortcut carries this identifier, so the menu has to fall back to the item tagged 1 and
    // not be left without a selection.
    StorePreference(DefaultShortcut, std::string("0F1E2D3C-no-such-shortcut"));
    PreferencesWindowController* window = OpenWindow(true);
    ASSERT_NE(Selected(window, "defaultShortcutPopUpButton"), nullptr);
    EXPECT_EQ(Selected(window, "defaultShortcutPopUpButton")->data().toInt(), 1);
    Choose(ItemTagged(window, "defaultShortcutPopUpButton", 1));
    EXPECT_EQ(Stored("DefaultShortcut"), "");
    CloseWindow();
}

// The shortcuts of a default shortcuts window, for the menu and for the
using test_support::ListedShortcuts;

// What the open menu showed checked, after which `choose` (when not empty)
// was clicked in it, else the menu closed with Escape.
struct MenuVisit {
    // Stays empty if no item is checked; if several were, the last one would be kept.
    QString checked;
    // A grab covers one widget, and the menu is a window of its own, so both are painted into one
    // picture.
    QPixmap picture;
};

// A click on a push button with a menu returns only when the menu has closed, so the work on the
// open menu is done by a timer that fires inside the menu's own event loop. The lambda holds visit
// and timer by reference, and both outlive the click. If no menu appears, the visit comes back
// blank.
MenuVisit VisitMenu(QPushButton& button, const QString& choose)
{
    MenuVisit visit;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A tick that comes before the menu is on screen does nothing, and the timer tries again
        // 10 ms later.
        if (menu == nullptr || !menu->isVisible()) return;
        // Stopped before the menu is touched, so that no later tick starts a second visit.
        timer.stop();
        for (QAction* item : menu->actions())
            if (item->isChecked()) visit.checked = item->text();
        const QPoint at = button.window()->mapFromGlobal(menu->mapToGlobal(QPoint()));
        // The picture grows where the menu hangs over the right or bottom edge. With a window 500
        // wide and a menu 160 wide at x = 420, it becomes 580 wide.
        QPixmap picture(std::max(button.window()->width(), at.x() + menu->width()),
                        std::max(button.window()->height(), at.y() + menu->height()));
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, button.window()->grab());
        painter.drawPixmap(at, menu->grab());
        painter.end();
        visit.picture = picture;
        for (QAction* item : menu->actions()) {
            if (!choose.isEmpty() && item->text() == choose) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                return;
            }
        }
        // Reached when choose is empty or matches no item. Without it the menu would stay open and
        // the click on the button would never return.
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    // Must run before the click, which blocks for as long as the menu is open.
    timer.start(10);
    QTest::mouseClick(&button, Qt::LeftButton);
    ui_test::RunLaterTurns();
    return visit;
}

TEST(PreferencesWindow, TheStoredDefaultShortcutIsShownCheckedAndAChoiceStaysCheckedOnScreen)
{
    const ShortcutPtr mirror = shortcut_fixtures::Make("Mirror", "ftp://ann@mirror.example.org/pub/", "ID-Mirror");
    const ShortcutPtr backups = shortcut_fixtures::Make("Backups", "sftp://kim@backup.example.net/", "ID-Backups");
    // The list has to be installed before the window opens, so that the stored identifier can be
    // matched to a title. It is taken out again at the end of the test, so that later tests do not
    // meet these two shortcuts.
    InstallShortcutsWindowServices(std::make_unique<ListedShortcuts>(std::vector<ShortcutPtr>{mirror, backups}));
    StorePreference(DefaultShortcut, std::string("ID-Backups"));
    PreferencesWindowController* window = OpenWindow(true);
    auto* button = Control<QPushButton>(window, "defaultShortcutPopUpButton");
    // The pane that holds the button is looked up and brought to the front, since a button on a
    // hidden pane cannot be clicked open.
    for (int pane = 0; pane < window->tabView()->count(); ++pane)
        if (window->tabView()->widget(pane)->isAncestorOf(button)) window->tabView()->setCurrentIndex(pane);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(button->text(), "Backups") << "the stored default before the menu was ever opened";

    MenuVisit visit = VisitMenu(*button, "Mirror");
    EXPECT_EQ(visit.checked, "Backups");
    EXPECT_EQ(Stored("DefaultShortcut"), "ID-Mirror");
    EXPECT_EQ(button->text(), "Mirror");
    // With nothing to choose, the menu is only looked at and closed, so Mirror stays the stored
    // default.
    visit = VisitMenu(*button, QString());
    EXPECT_EQ(visit.checked, "Mirror") << "the choice is checked when the menu opens again";
    const auto file = test_support::ScreenshotFolder() / "preferences-default-shortcut-menu.png";
    EXPECT_TRUE(visit.picture.save(QString::fromStdString(file.string()), "PNG")) << file;

    // A new window shows the choice too.
    window = OpenWindow();
    EXPECT_EQ(Control<QPushButton>(window, "defaultShortcutPopUpButton")->text(), "Mirror");
    CloseWindow();
    InstallShortcutsWindowServices(nullptr);
}

TEST(PreferencesWindow, EveryControlHasAnAccessibleName)
{
    PreferencesWindowController* window = OpenWindow(true);
    // Hidden panes are covered too, as visibility is not asked. Menus are skipped because they are
    // popups and not controls of a pane.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || qobject_cast<QMenu*>(control) != nullptr) continue;
        if (control->parentWidget() != nullptr && control->parentWidget()->inherits("QAbstractScrollArea")) continue;
        if (control->objectName().startsWith("qt_")) continue;
        // This reads the name set on the widget itself. The accessibility interface can fall back
        // on a control's own text, so a button without a name of its own would pass there and fail
        // here.
        EXPECT_FALSE(control->accessibleName().isEmpty())
            << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
    CloseWindow();
}

}  // namespace
