// Helpers the windows share for controls and menus: UTF-8 text in and out of
// a control, menu items for titles, local files and applications (with their
// icons), tidying separators, the check mark of the window menu, and the
// editor pop-up menus that offer the applications able to edit every file
// of a selection.
//
// Items are QActions; an item's action is a callable that gets the item, run
// with the target as its context (it is not run once the target is gone).
// Titles are shown literally ('&' makes no mnemonic), and no item gets a
// shortcut. A pop-up button is a QPushButton showing the menu (setMenu); its
// selected item is the menu's checked item.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QPushButton;
class QWidget;

namespace Utilities {

class ApplicationRef;
class FileRef;

// ---- Controls ----

// The control's text (its "text" property, else its user property: the
// current text of a combo box, the text of a plain-text editor) as UTF-8,
// up to its first NUL.
std::string stdStringValue(const QWidget& control);
// Sets that text from UTF-8; bytes that are not UTF-8 show as U+FFFD.
void setStdStringValue(QWidget& control, const std::string& utf8);

// ---- Menu items ----

using MenuAction = std::function<void(QAction* item)>;

// Each returns the new item.
QAction* appendItem(QMenu& menu, QAction* item);
QAction* insertItemWithTitle(QMenu& menu, const std::string& title, QObject* target, MenuAction action, int index);
QAction* appendItemWithTitle(QMenu& menu, const std::string& title, QObject* target, MenuAction action);

// An item titled with the file's display name without its last extension,
// with the file's icon when asked, holding the file's URL as its data.
QAction* insertItemForFile(QMenu& menu, const FileRef& file, bool withIcon, QObject* target, MenuAction action,
                           int index);
QAction* insertItemForFile(QMenu& menu, const FileRef& file, QObject* target, MenuAction action, int index);
QAction* insertItemWithIconForFile(QMenu& menu, const FileRef& file, QObject* target, MenuAction action, int index);

// An item titled with the application's name, with its icon, holding the
// URL of the application's file as its data. The application's file must
// exist: a failed assertion otherwise.
QAction* insertItemForApplication(QMenu& menu, const ApplicationRef& application, QObject* target,
                                  MenuAction action, int index);

// Removes every separator that is first, last, or directly after another.
void condenseSeparators(QMenu& menu);

// ---- The window menu ----

// Checks the item when the window is the active window or its sheet (a
// window-modal dialog on it) is; unchecks it otherwise.
void markForWindow(QAction& item, const QWidget* window);

// ---- Pop-up buttons ----

// Shows the item in the button (its title and icon) and makes it the one
// checked item of the button's menu.
void selectPopUpItem(QPushButton& button, QAction* item);
// The checked item of the button's menu; null when none is.
QAction* selectedPopUpItem(const QPushButton& button);

// ---- Editor menus ----

// Fills the menu with the editors offered for every type of a selection and
// the editor they all share, as the file-type model answers for the types
// (AbstractType::GetCommonEditors and GetCommonEditor): when
// separateDefaultApplication is set, the shared editor first as "<name>
// (default)" and a separator; then each offered editor whose file exists;
// when the checked application is none of these and noSelection is off,
// either that application after a separator (when its file exists) or the
// disabled item "None Selected" and a separator at the top; finally a
// separator and "Other…" with otherAction. Applications are the same when
// their files are. With a pop-up button, the checked application's item is
// selected, else the first item, and choosing an item selects it.
void populateEditorMenu(QMenu& menu, QPushButton* popUpButton, const std::vector<ApplicationRef>& offeredEditors,
                        const std::optional<ApplicationRef>& sharedEditor,
                        const std::optional<ApplicationRef>& checkedApplication, QObject* target, MenuAction action,
                        MenuAction otherAction, bool noSelection, bool separateDefaultApplication);

}  // namespace Utilities
