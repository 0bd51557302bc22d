// The Get Info window offscreen, seeded as a transfer window seeds it: one
// file, the server's root and several items; the permission boxes and text
// with the style switch; the Apply rules; and the transfer options of a
// file's type shared by two windows and saved in the user defaults.
#include "ui/info/info_window_controller.h"
#include "ui/info/info_window_preferences.h"
#include "ui/info/info_windows.h"

#include "model/protocol.h"
#include "platform/user_defaults.h"
#include "support/test_home.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"
#include "ui/collapsing_view.h"
#include "ui/check_box_click.h"
#include "ui/ui_test_support.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace {

// What a listing said about one item. An optional left empty is not set on the item at all, which
// the window treats as unknown and not as zero. Tests fill the fields by position, so their order
// matters.
struct Facts {
    std::string path;
    int kind = 1;  // 1 file, 2 folder
    std::optional<uint16_t> permissions;
    std::optional<std::string> owner;
    std::optional<uint64_t> size;
};

// Builds an item as a listing would give it, on one fixed server and user with the password
// unknown. A kind other than 1 or 2 sets neither flag.
ItemAccessSpecPtr Spec(const Facts& facts)
{
    auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "files.example", 21, "ann", std::nullopt,
                                                   facts.path, nullptr);
    auto info = boost::make_shared<RemoteItemInfo>();
    if (facts.kind == 1) info->SetIsFile(true);
    if (facts.kind == 2) info->SetIsFolder(true);
    if (facts.permissions) info->SetPermissions(*facts.permissions);
    if (facts.owner) info->SetOwner(*facts.owner);
    if (facts.size) info->SetSize(*facts.size);
    // Items share one fixed time, so the date is known in each window and does not depend on when
    // the test runs.
    info->SetModificationTime(1700000000);
    spec->SetInfo(info);
    return boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
}

// Opens windows from short lists of facts and reads or types into their controls by object name.
// The tests keep plain pointers to the windows; TearDown closes whatever is still registered in
// controllers().
class InfoWindowTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void TearDown() override
    {
        // Loops over a copy, so a window that leaves the set as it closes cannot invalidate the
        // iteration.
        for (InfoWindowController* window : std::set<InfoWindowController*>(InfoWindowController::controllers()))
            window->close();
        // Work the closing windows have queued runs now and not in the middle of the next test.
        ui_test::RunLaterTurns();
    }

    // special: each item's set-id and sticky bits, as its listing showed them.
    InfoWindowController* Open(const std::vector<Facts>& facts, const std::string& folder = "/pub/",
                               const std::vector<uint16_t>& special = {})
    {
        std::vector<ItemAccessSpecPtr> items;
        for (const Facts& f : facts) items.push_back(Spec(f));
        InfoItemCount count;
        std::optional<uint64_t> size;
        // The counts and the total size come from the same function the program's selection uses,
        // so an item of unknown size makes the total unknown here too.
        CountSelection(items, count, size);
        // One folder serves as both parent arguments below, and the items and their count are also
        // passed twice. Tests that need these to differ have to seed a window themselves.
        const ItemAccessSpecPtr parent = Spec({folder, 2});
        auto* window = new InfoWindowController;
        window->seedWithHome(Spec({"/", 2}), parent, parent, items, items, count, size, count, special);
        window->show();
        return window;
    }

    // Searches the whole tree below the window by object name and type. A missing child is
    // reported by name and returned as null; a child of another type counts as missing.
    template <class T>
    static T* Child(InfoWindowController* window, const char* name)
    {
        T* child = window->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QString Field(InfoWindowController* window, const char* name)
    {
        return Child<QLineEdit>(window, name)->text();
    }
    // Replaces the text key by key, as a user does, so the field's edit signals fire, which
    // setText would not do for textEdited. The window therefore sees the empty text and each
    // partial text on the way to the final one.
    static void Type(InfoWindowController* window, const char* name, const QString& text)
    {
        QLineEdit* field = Child<QLineEdit>(window, name);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
};

TEST_F(InfoWindowTest, OneFileShowsItsFactsAndEveryControlIsNamed)
{
    // The style is a stored preference that outlives a window, so a test that compares the text
    // sets it first; 0 is octal.
    InfoWindowPreferences::UnixPermissionsStyle().Set(0);
    InfoWindowController* window = Open({{"/pub/notes.txt", 1, 0640, "ann", 1234}});
    // "[*]" is Qt's placeholder for the mark of a modified window. windowTitle() returns it as
    // written, whether or not the mark is showing.
    EXPECT_EQ(window->windowTitle(), "notes.txt Info[*]");
    EXPECT_EQ(Field(window, "nameStaticTextField"), "notes.txt");
    EXPECT_EQ(Field(window, "nameTextField"), "notes.txt");
    EXPECT_EQ(Field(window, "ownerTextField"), "ann");
    // Facts has no group, so this is the text for a value the listing did not give.
    EXPECT_EQ(Field(window, "groupTextField"), "unknown");
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "640");
    EXPECT_FALSE(Field(window, "sizeTextField").isEmpty());
    EXPECT_FALSE(Field(window, "modifiedTextField").isEmpty());
    // The user's unknown password leaves no colon behind.
    EXPECT_EQ(Field(window, "locationTextField"), "ftp://ann@files.example/%2Fpub/");
    EXPECT_TRUE(window->nameSectionPresent.value());
    EXPECT_TRUE(window->ownershipSectionPresent.value());
    EXPECT_TRUE(window->transferOptionsSectionPresent.value());
    EXPECT_TRUE(window->dateModifiedSubsectionVisible.value());
    // The size is known, so there is nothing to calculate.
    EXPECT_FALSE(window->calculateSizeSubsectionVisible.value());
    EXPECT_FALSE(window->applyButtonEnabled.value());
    EXPECT_FALSE(window->isWindowModified());

    // Goes through the whole tree, so a control added later without an object name or an
    // accessible name fails here.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // QAbstractButton covers push buttons, tool buttons, check boxes and radio buttons alike.
        if (qobject_cast<QAbstractButton*>(control) == nullptr && qobject_cast<QLineEdit*>(control) == nullptr &&
            qobject_cast<QComboBox*>(control) == nullptr)
            continue;
        EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    // What assistive technology reads: Apply, the boxes and the menus' items.
    const auto spoken = [](QObject* object) {
        // An object without an accessible interface gives an empty text, which then fails the
        // comparison instead of crashing.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
        return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(spoken(Child<QPushButton>(window, "applyButton")), "Apply");
    EXPECT_EQ(spoken(Child<QCheckBox>(window, "ownerReadCheckbox")), "Owner Read");
    EXPECT_EQ(spoken(Child<QCheckBox>(window, "othersExecuteCheckbox")), "Others Execute");
    EXPECT_EQ(spoken(Child<QPushButton>(window, "openFilesWithPopUpMenu")), "Open with");
    EXPECT_EQ(spoken(Child<QPushButton>(window, "editFilesWithPopUpMenu")), "Edit with");
    for (const char* menu : {"openFilesWithMenu", "editFilesWithMenu"})
        for (QAction* item : Child<QMenu>(window, menu)->actions())
            if (!item->isSeparator()) EXPECT_FALSE(item->text().isEmpty()) << menu;
}

TEST_F(InfoWindowTest, ServerRootAndSeveralItems)
{
    InfoWindowController* root = Open({{"/", 2}}, "/");
    // The root has no name of its own, so the title shows the host.
    EXPECT_EQ(root->windowTitle(), "files.example Info[*]");
    EXPECT_EQ(Field(root, "kindTextField"), "Server");
    EXPECT_FALSE(root->nameSectionPresent.value());
    EXPECT_FALSE(root->ownershipSectionPresent.value());
    EXPECT_FALSE(root->transferOptionsSectionPresent.value());
    // Neither the Name nor the Ownership section is present, so there is nothing for Apply to act
    // on.
    EXPECT_FALSE(root->applyButtonVisible.value());

    // Two files and a folder, the second without permissions: every box
    // mixed, the text empty, the owner from the first item alone; the
    // folder's size is unknown, so Calculate is offered.
    InfoWindowController* several =
        Open({{"/pub/a", 1, 0644, "ann", 10}, {"/pub/b", 1, std::nullopt, "bob", 20}, {"/pub/c/", 2, 0600, "cy"}});
    EXPECT_EQ(several->windowTitle(), "3 items[*]");
    // "1 folders" is the plain format with its number filled in. A strings table with an entry for
    // "1 folders" would change this text.
    EXPECT_EQ(Field(several, "kindTextField"), "2 files and 1 folders");
    EXPECT_EQ(Field(several, "unixEquivalentTextField"), "");
    EXPECT_EQ(Field(several, "ownerTextField"), "ann");
    // The mask holds the bits on which all items are known to agree. One item without permissions
    // is enough to empty it, although the other two both have 0600 set.
    EXPECT_EQ(several->currentPermissions().mask, 0);
    // This takes in every check box of the window, so a new one that is not for permissions would
    // need to be left out here.
    for (QCheckBox* box : several->findChildren<QCheckBox*>())
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << box->objectName().toStdString();
    EXPECT_TRUE(several->calculateSizeSubsectionVisible.value());
    EXPECT_FALSE(several->nameSectionPresent.value());
    EXPECT_FALSE(several->canApplyName());
}

// Follows one window through mixed bits, clicks, typed text and the style button. Each step starts
// from the state the one before it left, so the steps cannot be reordered.
TEST_F(InfoWindowTest, MixedBitsTypedTextAndTheStyleSwitch)
{
    InfoWindowPreferences::UnixPermissionsStyle().Set(0);
    InfoWindowController* window = Open({{"/pub/a", 1, 0644, "ann"}, {"/pub/b", 1, 0600, "ann"}});
    // The section is open, so that its controls take clicks.
    window->ownershipSectionVisible.setValue(true);
    // The section takes time to open and clips its contents meanwhile. The real mouse clicks below
    // need the button at its full height, or they could miss it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Child<QToolButton>(window, "permissionStyleButton")->isVisible() &&
               Child<QToolButton>(window, "permissionStyleButton")->visibleRegion().boundingRect().height() ==
                   Child<QToolButton>(window, "permissionStyleButton")->height();
    }));
    EXPECT_EQ(Child<QCheckBox>(window, "groupReadCheckbox")->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Child<QCheckBox>(window, "othersReadCheckbox")->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "");
    // 0644 and 0600 differ in 0044, group read and others read. Those two bits leave the mask; the
    // rest agree, which gives the value 0600.
    EXPECT_EQ(window->currentPermissions(), (PermissionsPair{0600, uint16_t(kEveryPermissionBit & ~044)}));

    // Owner execute: pending, the text still empty while bits are mixed.
    Child<QCheckBox>(window, "ownerExecuteCheckbox")->click();
    // The click adds 0100 to 0600 and gives 0700. The mask stays as it was, because owner execute
    // was already definite.
    EXPECT_EQ(window->currentPermissions(), (PermissionsPair{0700, uint16_t(kEveryPermissionBit & ~044)}));
    EXPECT_TRUE(window->shouldApplyPermissions());
    EXPECT_TRUE(window->applyButtonEnabled.value());
    EXPECT_TRUE(window->isWindowModified());
    // A click makes a mixed box definite, never mixed again.
    QCheckBox* groupRead = Child<QCheckBox>(window, "groupReadCheckbox");
    // A plain three-state box would come back to the partial state as it is clicked; two clicks
    // here must give checked and then unchecked.
    groupRead->click();
    EXPECT_EQ(groupRead->checkState(), Qt::Checked);
    groupRead->click();
    EXPECT_EQ(groupRead->checkState(), Qt::Unchecked);

    // "75" changes nothing; a third digit sets all nine boxes.
    Type(window, "unixEquivalentTextField", "75");
    // The clicks on group read made that bit definite, so only others read, 04, is still missing
    // from the mask.
    EXPECT_EQ(window->currentPermissions().mask, uint16_t(kEveryPermissionBit & ~04));
    // The digit is added to the "75" already there; Type would clear the field first.
    QTest::keyClicks(Child<QLineEdit>(window, "unixEquivalentTextField"), "5");
    EXPECT_EQ(window->currentPermissions(), (PermissionsPair{0755, kEveryPermissionBit}));
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "755");
    Type(window, "unixEquivalentTextField", "0750");
    // A leading zero is accepted, and the field then shows the mode without it.
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "750");

    // Typed letters and symbols switch the style without storing it.
    Type(window, "unixEquivalentTextField", "rwxr-xr-x");
    EXPECT_EQ(window->permissionsStyle(), permissionsStyle_Letters);
    Type(window, "unixEquivalentTextField", "u=rwx,g=rx,o=rx");
    EXPECT_EQ(window->permissionsStyle(), permissionsStyle_Symbolic);
    // The window has changed its style twice by now, yet the stored one is still the octal set at
    // the start. Only the button stores a style.
    EXPECT_EQ(InfoWindowPreferences::UnixPermissionsStyle().Get(), 0);

    // The switch: forwards, backwards with Alt, stored for new windows.
    QToolButton* style = Child<QToolButton>(window, "permissionStyleButton");
    QTest::mouseClick(style, Qt::LeftButton);
    // The order is octal, letters, symbolic, and forwards from symbolic wraps round to octal.
    // Going backwards further down wraps the other way, from octal to symbolic.
    EXPECT_EQ(window->permissionsStyle(), permissionsStyle_Octal);
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "755");
    QTest::mouseClick(style, Qt::LeftButton);
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "rwxr-xr-x");
    QTest::mouseClick(style, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "755");
    QTest::mouseClick(style, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(window->permissionsStyle(), permissionsStyle_Symbolic);
    // 2 is the symbolic style, stored by the last click.
    EXPECT_EQ(InfoWindowPreferences::UnixPermissionsStyle().Get(), 2);

    // Text no grammar takes: the switch keeps the style and selects it.
    Type(window, "unixEquivalentTextField", "rwxrwxrwz");
    // The refused text leaves the last accepted permissions in place, here 0755 from the symbolic
    // text.
    EXPECT_EQ(window->currentPermissions(), (PermissionsPair{0755, kEveryPermissionBit}));
    QTest::mouseClick(style, Qt::LeftButton);
    EXPECT_EQ(window->permissionsStyle(), permissionsStyle_Symbolic);
    // The text is kept and selected so that the user can see it and type over it.
    EXPECT_EQ(Child<QLineEdit>(window, "unixEquivalentTextField")->selectedText(), "rwxrwxrwz");
    EXPECT_FALSE(window->unixPermissionsAreValid());
    // The clicks stored the symbolic style, which would otherwise be the starting style of windows
    // opened later.
    InfoWindowPreferences::UnixPermissionsStyle().Set(0);
}

// What the listing kept of the set-id and sticky bits is in the text, in
// every style; a click on a box keeps them, and typed text can set them.
TEST_F(InfoWindowTest, SetIdAndStickyBitsAreShownAndKept)
{
    InfoWindowPreferences::UnixPermissionsStyle().Set(0);
    // The bit comes in through the separate list, one entry for each item, while the permissions
    // hold only the nine ordinary bits. The window joins them: 04000 and 0755 give 4755.
    InfoWindowController* window = Open({{"/pub/tool", 1, 0755, "root"}}, "/pub/", {04000});
    window->ownershipSectionVisible.setValue(true);
    QToolButton* style = Child<QToolButton>(window, "permissionStyleButton");
    QCheckBox* groupWrite = Child<QCheckBox>(window, "groupWriteCheckbox");
    // The group write box is waited for as well, since ClickBox is to reach it through the window.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return style->isVisible() && style->visibleRegion().boundingRect().height() == style->height() &&
               groupWrite->visibleRegion().boundingRect().height() == groupWrite->height();
    }));
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "4755");
    // The bit is part of the seeded state, so showing it does not count as a change.
    EXPECT_FALSE(window->shouldApplyPermissions());
    QTest::mouseClick(style, Qt::LeftButton);
    // The "s" stands in the place of the owner's "x" and means both set-user-id and execute.
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "rwsr-xr-x");
    QTest::mouseClick(style, Qt::LeftButton);
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "u=rwxs,g=rx,o=rx");
    // The third click comes back round to octal, in which the next texts are compared.
    QTest::mouseClick(style, Qt::LeftButton);

    ui_test::ClickBox(groupWrite);
    EXPECT_EQ(Field(window, "unixEquivalentTextField"), "4775");
    // Group write is 020, so 0755 becomes 0775 and the set-user-id bit stays on top of it.
    EXPECT_EQ(window->currentPermissions(), (PermissionsPair{04775, kEveryPermissionBit}));
    EXPECT_TRUE(window->unixPermissionsAreValid());
    // Typed, the bit goes; typed back, it returns and nothing is pending
    // but the box.
    Type(window, "unixEquivalentTextField", "775");
    // Three digits state the special bits as none, so typing 775 removes 04000, unlike the click,
    // which kept it.
    EXPECT_EQ(window->currentPermissions(), (PermissionsPair{0775, kEveryPermissionBit}));
    Type(window, "unixEquivalentTextField", "rwsr-xr-x");
    EXPECT_EQ(window->currentPermissions(), (PermissionsPair{04755, kEveryPermissionBit}));
    // The typed letters give 04755 again, group write included in what they undo, and that equals
    // the seeded value.
    EXPECT_FALSE(window->shouldApplyPermissions());
    InfoWindowPreferences::UnixPermissionsStyle().Set(0);
}

TEST_F(InfoWindowTest, ApplyRules)
{
    InfoWindowController* window = Open({{"/pub/a.txt", 1, 0644, "ann"}});
    // Whether the name can be applied depends on what is selected, and is already true here.
    // Whether it should be applied depends on the text, which still equals the item's name.
    EXPECT_TRUE(window->canApplyName());
    EXPECT_FALSE(window->shouldApplyName());
    Type(window, "nameTextField", "b.txt");
    EXPECT_TRUE(window->shouldApplyName());
    EXPECT_TRUE(window->applyButtonEnabled.value());
    EXPECT_TRUE(window->isWindowModified());
    Type(window, "nameTextField", "");
    // An empty name differs from the old one but is not a change to apply.
    EXPECT_FALSE(window->shouldApplyName());
    EXPECT_FALSE(window->applyButtonEnabled.value());
    Type(window, "nameTextField", "a.txt");
    // The comparison is with the item's name, not with whether the field was touched, so typing
    // the old name back clears the mark.
    EXPECT_FALSE(window->isWindowModified());

    // The Apply row shows while the Name or the Ownership section is open.
    window->nameSectionVisible.setValue(true);
    EXPECT_TRUE(window->applyButtonVisible.value());
    window->nameSectionVisible.setValue(false);
    window->ownershipSectionVisible.setValue(false);
    EXPECT_FALSE(window->applyButtonVisible.value());
    // Closing a section through its property also stores the choice, which the second window below
    // reads when it opens.
    EXPECT_FALSE(InfoWindowPreferences::NamePaneOpen().Get());
    window->ownershipSectionVisible.setValue(true);
    EXPECT_TRUE(window->applyButtonVisible.value());
    EXPECT_TRUE(InfoWindowPreferences::OwnershipPaneOpen().Get());
    // A new window opens its sections as they were left.
    InfoWindowController* second = Open({{"/pub/c.txt", 1, 0644, "ann"}});
    EXPECT_FALSE(second->nameSectionVisible.value());
    EXPECT_TRUE(second->ownershipSectionVisible.value());
    // This also changes the stored state, and so which sections windows opened after this one
    // begin with.
    window->nameSectionVisible.setValue(true);
    window->ownershipSectionVisible.setValue(false);

    // Changed permissions back to the seeded ones: nothing pending.
    QCheckBox* box = Child<QCheckBox>(window, "othersWriteCheckbox");
    // The Ownership section was just closed. click() needs only an enabled button, not a visible
    // one, so no wait is needed as for mouse clicks. The box takes 0644 to 0646, and the second
    // click takes it back.
    box->click();
    EXPECT_TRUE(window->shouldApplyPermissions());
    box->click();
    EXPECT_FALSE(window->shouldApplyPermissions());
    EXPECT_FALSE(window->applyButtonEnabled.value());
}

TEST_F(InfoWindowTest, ReturnInAFieldPressesApply)
{
    InfoWindowController* window = Open({{"/pub/a.txt", 1, 0644, "ann"}});
    window->activateWindow();
    // Focus and key handling depend on the active window, so the test stops here if it does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A name that would name another folder: Apply refuses it with its sheet.
    Type(window, "nameTextField", "sub/b.txt");
    // The button is enabled for any changed name that is not empty; the slash is refused only when
    // Apply is pressed.
    ASSERT_TRUE(window->applyButtonEnabled.value());
    QLineEdit* field = Child<QLineEdit>(window, "nameTextField");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // The message box is looked for as a child of the window, and may appear some turns of the
    // event loop after the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QMessageBox*>() != nullptr; }));
    EXPECT_EQ(window->findChild<QMessageBox*>()->text().toStdString(),
              "The item cannot be renamed to the name you entered.");
}

// The keys are sent to a focused text field, so closing must work even while the user is typing a
// name.
TEST_F(InfoWindowTest, CtrlWAndEscapeCloseTheWindow)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{Qt::Key_W, Qt::ControlModifier}, Case{Qt::Key_Escape, Qt::NoModifier}}) {
        // A closed window may be deleted as well as hidden. The QPointer turns null in the first
        // case, so the check below is valid in both.
        QPointer<InfoWindowController> window = Open({{"/pub/a.txt", 1, 0644, "ann"}});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QLineEdit* field = Child<QLineEdit>(window, "nameTextField");
        field->setFocus();
        QTest::keyClick(field, c.key, c.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); })) << c.key;
    }
}

// The options belong to the file type and not to the window or the item. The two files share the
// extension "txt" and so one type, and a change made in one window must show in the other.
TEST_F(InfoWindowTest, TransferOptionsAreTheTypesAndShowInEveryWindow)
{
    InstallInfoWindows();
    const AbstractType text = AbstractType::TypeForFileName("one.txt", StandardTypes::Data());
    // Starts from a known mode, since types are shared by the whole process and saved; this one
    // appears in the menu as 1.
    text.SetTransferMode(TransferModeText);
    InfoWindowController* first = Open({{"/pub/one.txt", 1, 0644}});
    InfoWindowController* second = Open({{"/pub/two.txt", 1, 0644}});
    QComboBox* firstMode = Child<QComboBox>(first, "getFilesAsPopUpButton");
    QComboBox* secondMode = Child<QComboBox>(second, "getFilesAsPopUpButton");
    EXPECT_EQ(secondMode->currentData().toInt(), 1);

    firstMode->setCurrentIndex(firstMode->findData(2));
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand.
    emit firstMode->activated(firstMode->currentIndex());
    EXPECT_EQ(secondMode->currentData().toInt(), 2);
    // Looking the type up afresh under a third name shows that the type has changed and not just
    // the two windows.
    EXPECT_EQ(AbstractType::TypeForFileName("three.txt", StandardTypes::Data()).GetTransferMode(), TransferModeBinary);

    Child<QRadioButton>(first, "editFileRadioButton")->click();
    EXPECT_TRUE(Child<QRadioButton>(second, "editFileRadioButton")->isChecked());
    // The two radio buttons exclude each other, so the second window must also have let go of
    // Save.
    EXPECT_FALSE(Child<QRadioButton>(second, "saveFileRadioButton")->isChecked());

    // The change is in the user defaults file, as another program reads it.
    auto& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    // The script reads the file from disk, so the change has to be written out first.
    ASSERT_FALSE(defaults.synchronize());
    // Python's own property list reader checks the file independently of the code that wrote it.
    const std::string script = "import plistlib\n"
                               "d = plistlib.load(open('" + defaults.filePath().string() + "', 'rb'))\n"
                               "print(repr(d['Types v2']))\n";
    test_support::WriteFile(test_support::TestHome() / "types.py", script);
    const test_support::CommandResult result =
        test_support::RunCommand("python3 '" + (test_support::TestHome() / "types.py").string() + "' 2>&1");
    // The command sends its error output along with the rest, so a Python error appears in this
    // failure message.
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Binary"), std::string::npos) << result.output;

    // The open-with menu ends in the chooser's item; the prompts.
    QPushButton* openWith = Child<QPushButton>(first, "openFilesWithPopUpMenu");
    ASSERT_NE(openWith->menu(), nullptr);
    ASSERT_FALSE(openWith->menu()->actions().isEmpty());
    EXPECT_EQ(openWith->menu()->actions().back()->text().toStdString(), "Other\u2026");
    EXPECT_EQ(first->chooseApplicationPrompt(), "Choose an application to edit files with extension \"txt\":");
    InfoWindowController* archive = Open({{"/pub/archive.tar.gz", 1, 0644}});
    // Only the last extension counts: "archive.tar.gz" is asked about as "gz".
    EXPECT_EQ(archive->chooseApplicationPrompt(), "Choose an application to edit files with extension \"gz\":");
    InfoWindowController* plain = Open({{"/pub/README", 1, 0644}});
    EXPECT_EQ(plain->chooseApplicationPrompt(), "Choose an application to edit files without an extension:");
    // Puts the shared type back to text and Save, so that tests run later do not meet binary and
    // Edit.
    text.SetTransferMode(TransferModeText);
    text.SetTransferAction(AbstractType::transferAction_Save);
}

}  // namespace

namespace {

// As a person sees them (under Xvfb; offscreen the pictures are drawn too):
// one file with every section open, several items, the server's root.
TEST_F(InfoWindowTest, Screenshots)
{
    // A window reads these preferences as it opens, so they are set before the first one is made.
    InfoWindowPreferences::OwnershipPaneOpen().Set(true);
    InfoWindowPreferences::TransferPaneOpen().Set(true);
    InfoWindowPreferences::NamePaneOpen().Set(true);
    InfoWindowPreferences::GeneralPaneOpen().Set(true);
    const auto save = [](InfoWindowController* window, const char* name) {
        window->adjustSize();
        ui_test::RunLaterTurns();
        // The sections' opening animations have ended.
        QTest::qWaitFor([&] {
            // An opening section has come to rest once its height equals its target height; a
            // picture taken sooner would show it cut off.
            for (CollapsingView* view : window->findChildren<CollapsingView*>())
                if (view->height() != view->targetHeight()) return false;
            return true;
        });
        // The window is fitted again because the sections may have grown since the first time.
        window->adjustSize();
        ui_test::RunLaterTurns();
        const std::filesystem::path file = test_support::ScreenshotFolder() / (std::string(name) + ".png");
        EXPECT_TRUE(window->grab().save(QString::fromStdString(file.string())));
    };
    InfoWindowController* file = Open({{"/pub/report.txt", 1, 0640, "ann", 48213}});
    file->findChild<QLineEdit*>("nameTextField")->setText("report-final.txt");
    // Setting the text from code does not count as typing, so the button is brought up to date
    // explicitly before the picture.
    file->updateApplyButton();
    save(file, "info-window-file");
    save(Open({{"/pub/a", 1, 0644, "ann", 10}, {"/pub/b", 1, 0600, "bob", 20}, {"/pub/c/", 2, 0755, "ann"}}),
         "info-window-several");
    save(Open({{"/", 2}}, "/"), "info-window-root");
    // A set-user-id program, in the letters that show the bit.
    InfoWindowPreferences::UnixPermissionsStyle().Set(permissionsStyle_Letters);
    // Here 04000 goes with a program of mode 0755; the next picture has 01000, the sticky bit, on
    // a folder of mode 0777.
    save(Open({{"/pub/tool", 1, 0755, "root", 18432}}, "/pub/", {04000}), "info-window-set-user-id");
    save(Open({{"/pub/drop/", 2, 0777, "root"}}, "/pub/", {01000}), "info-window-sticky-folder");
    // The style, the Ownership section and the transfer section are put back in the preferences,
    // since these outlast the test. Name and General stay open.
    InfoWindowPreferences::UnixPermissionsStyle().Set(permissionsStyle_Octal);
    InfoWindowPreferences::OwnershipPaneOpen().Set(false);
    InfoWindowPreferences::TransferPaneOpen().Set(false);
}

}  // namespace
