/*
 * Builds and tidies QMenu entries, keeps a push button in step with the checked entry of its menu,
 * and reads or writes a widget's text through its Qt properties. Entries start in MakeItem, which
 * ties them to the menu and connects their action, and get their place in InsertAt; icons and URLs
 * are added between those two steps. populateEditorMenu joins these parts: it empties the menu,
 * lays out the editors, marks one through selectPopUpItem and leaves surplus separators to
 * condenseSeparators. The selection is kept in the check marks of the menu's actions, not in
 * variables here.
 */
#include "ui/menu_helpers.h"

#include "core/assertion.h"
#include "core/localized_string.h"
#include "system/application_ref.h"
#include "system/file_ref.h"
#include "system/name_extensions.h"
#include "ui/guarded_connect.h"
#include "ui/icon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMetaProperty>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include <boost/format.hpp>

namespace Utilities {

namespace {

// ---- Controls ----

// The control's text property: "text" when it has one that can be read (or
// written), else its user property when that holds text.
QMetaProperty TextProperty(const QWidget& control, bool forWriting)
{
    const QMetaObject* type = control.metaObject();
    const int textIndex = type->indexOfProperty("text");
    if (textIndex >= 0) {
        const QMetaProperty text = type->property(textIndex);
        // A text property without the wanted access does not end the search: the user property
        // below gets its turn.
        if (forWriting ? text.isWritable() : text.isReadable()) return text;
    }
    const QMetaProperty user = type->userProperty();
    // The type check keeps out user properties that are not text, such as the integer value of a
    // slider.
    if (user.isValid() && user.metaType() == QMetaType::fromType<QString>()) return user;
    return QMetaProperty();
}

// ---- Items ----

// Menus show '&' as a mnemonic mark; the titles here are literal.
QString LiteralTitle(const std::string& title)
{
    return QString::fromStdString(title).replace('&', QStringLiteral("&&"));
}

// The menu is the item's parent and deletes it. The action runs in the context of the target or,
// when that is null, of the item itself. An empty action leaves the item unconnected, since
// calling an empty std::function throws.
QAction* MakeItem(QMenu& menu, const std::string& title, QObject* target, MenuAction action)
{
    auto* item = new QAction(LiteralTitle(title), &menu);
    if (action) {
        GuardedConnect(item, &QAction::triggered, target != nullptr ? target : item,
                       [item, action = std::move(action)] { action(item); });
    }
    return item;
}

// Inserts before the item at the index; an index at or past the end appends.
QAction* InsertAt(QMenu& menu, QAction* item, int index)
{
    const QList<QAction*> items = menu.actions();
    // Qt appends when the action to insert before is null, so a negative index appends too: with
    // three items, 1 inserts before the second, while 3 and -1 both add at the end.
    menu.insertAction(index >= 0 && index < items.size() ? items.at(index) : nullptr, item);
    return item;
}

QAction* InsertSeparatorAt(QMenu& menu, int index)
{
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    return InsertAt(menu, separator, index);
}

QUrl FileUrl(const FileRef& file)
{
    return QUrl(QString::fromStdString(file.GetURLString()));
}

bool FileExists(const ApplicationRef& application)
{
    return FileRef::TryMake(application.GetFile()).has_value();
}

bool SameApplication(const ApplicationRef& a, const ApplicationRef& b)
{
    // The name plays no part, so two entries that are named differently but have one file count as
    // the same application.
    return a.GetFile() == b.GetFile();
}

QAction* InsertItemForApplicationTitled(QMenu& menu, const ApplicationRef& application, const std::string& title,
                                        QObject* target, MenuAction action, int index)
{
    // Callers that cannot be sure of the file ask FileExists first, as the loop in
    // populateEditorMenu does.
    if (!FileExists(application)) {
        AssertionFailed("this->is_initialized()", __func__, __FILE__, __LINE__);
    }
    QAction* item = MakeItem(menu, title, target, std::move(action));
    item->setIcon(ApplicationIcon(application));
    item->setData(FileUrl(application.GetFile()));
    return InsertAt(menu, item, index);
}

}  // namespace

// ---- Controls ----

std::string stdStringValue(const QWidget& control)
{
    const QMetaProperty property = TextProperty(control, false);
    if (!property.isValid()) return {};
    std::string text = property.read(&control).toString().toStdString();
    // Without a NUL, find gives npos and substr keeps the whole text; "ab", NUL, "cd" gives "ab".
    return text.substr(0, text.find('\0'));
}

void setStdStringValue(QWidget& control, const std::string& utf8)
{
    const QMetaProperty property = TextProperty(control, true);
    if (property.isValid()) property.write(&control, QString::fromStdString(utf8));
}

// ---- Menu items ----

QAction* appendItem(QMenu& menu, QAction* item)
{
    // addAction does not take ownership: an item made elsewhere stays with its own parent.
    menu.addAction(item);
    return item;
}

QAction* insertItemWithTitle(QMenu& menu, const std::string& title, QObject* target, MenuAction action, int index)
{
    return InsertAt(menu, MakeItem(menu, title, target, std::move(action)), index);
}

QAction* appendItemWithTitle(QMenu& menu, const std::string& title, QObject* target, MenuAction action)
{
    return appendItem(menu, MakeItem(menu, title, target, std::move(action)));
}

QAction* insertItemForFile(QMenu& menu, const FileRef& file, bool withIcon, QObject* target, MenuAction action,
                           int index)
{
    QAction* item = MakeItem(menu, RemoveNameExtension(file.GetDisplayName()), target, std::move(action));
    if (withIcon) item->setIcon(IconForFile(file));
    item->setData(FileUrl(file));
    return InsertAt(menu, item, index);
}

QAction* insertItemForFile(QMenu& menu, const FileRef& file, QObject* target, MenuAction action, int index)
{
    return insertItemForFile(menu, file, false, target, std::move(action), index);
}

QAction* insertItemWithIconForFile(QMenu& menu, const FileRef& file, QObject* target, MenuAction action, int index)
{
    return insertItemForFile(menu, file, true, target, std::move(action), index);
}

QAction* insertItemForApplication(QMenu& menu, const ApplicationRef& application, QObject* target,
                                  MenuAction action, int index)
{
    return InsertItemForApplicationTitled(menu, application, application.GetName(), target, std::move(action),
                                          index);
}

// Walks the menu once, asking for its actions anew after each removal. From separator, A,
// separator, separator, B, separator it leaves A, separator, B.
void condenseSeparators(QMenu& menu)
{
    auto remove = [&menu](QAction* item) {
        menu.removeAction(item);
        // removeAction only detaches. An item with another parent may still be in use there, so
        // only the menu's own items are deleted.
        if (item->parent() == &menu) delete item;
    };
    const QAction* lastKept = nullptr;
    int index = 0;
    while (index < menu.actions().size()) {
        QAction* item = menu.actions().at(index);
        const bool last = index == menu.actions().size() - 1;
        if (item->isSeparator() && (index == 0 || last || (lastKept != nullptr && lastKept->isSeparator()))) {
            remove(item);  // the same index is visited again
            continue;
        }
        lastKept = item;
        ++index;
    }
    // A separator kept because it was not last when visited can end the
    // menu once the separators after it are gone.
    while (!menu.actions().isEmpty() && menu.actions().last()->isSeparator()) remove(menu.actions().last());
}

// ---- The window menu ----

void markForWindow(QAction& item, const QWidget* window)
{
    const QWidget* active = QApplication::activeWindow();
    bool on = false;
    if (window != nullptr && active != nullptr) {
        // A sheet's parent may be a widget deep inside the window, so the parent's top-level
        // window is compared. A dialog that is not window-modal does not count as a sheet.
        const QWidget* owner = active->parentWidget() != nullptr ? active->parentWidget()->window() : nullptr;
        on = active == window || (active->windowModality() == Qt::WindowModal && owner == window);
    }
    item.setCheckable(true);
    item.setChecked(on);
}

// ---- Pop-up buttons ----

void selectPopUpItem(QPushButton& button, QAction* item)
{
    if (QMenu* menu = button.menu()) {
        for (QAction* other : menu->actions()) {
            if (other != item && other->isChecked()) other->setChecked(false);
        }
    }
    // With a null item the menu loses its check marks, but the button keeps its title and icon.
    if (item == nullptr) return;
    item->setCheckable(true);
    // Qt toggles a checkable action before it emits triggered, so choosing the item that is
    // already checked has just unchecked it; this puts the mark back.
    item->setChecked(true);
    // The text still has its doubled '&', which is right here, as a button reads mnemonics the
    // same way as a menu.
    button.setText(item->text());
    button.setIcon(item->icon());
}

QAction* selectedPopUpItem(const QPushButton& button)
{
    if (QMenu* menu = button.menu()) {
        for (QAction* item : menu->actions()) {
            if (item->isChecked()) return item;
        }
    }
    return nullptr;
}

// ---- Editor menus ----

void populateEditorMenu(QMenu& menu, QPushButton* popUpButton, const std::vector<ApplicationRef>& offeredEditors,
                        const std::optional<ApplicationRef>& sharedEditor,
                        const std::optional<ApplicationRef>& checkedApplication, QObject* target, MenuAction action,
                        MenuAction otherAction, bool noSelection, bool separateDefaultApplication)
{
    // This deletes the items the menu owns, so pointers to items from an earlier filling are no
    // longer valid.
    menu.clear();
    if (popUpButton != nullptr) {
        if (popUpButton->menu() != &menu) popUpButton->setMenu(&menu);
        // Choosing an item selects it before its action runs, as in any
        // pop-up button, so the action finds it selected.
        QPointer<QPushButton> button = popUpButton;
        // The wrapper is a non-empty action even when the one given is empty, so the item is still
        // connected and selected. If the button is gone, only the given action runs.
        auto selectingFirst = [button](MenuAction then) -> MenuAction {
            return [button, then = std::move(then)](QAction* item) {
                if (button) selectPopUpItem(*button, item);
                if (then) then(item);
            };
        };
        action = selectingFirst(std::move(action));
        otherAction = selectingFirst(std::move(otherAction));
    }
    int insertionIndex = 0;
    QAction* chosen = nullptr;
    bool found = false;

    const bool defaultApart = separateDefaultApplication && sharedEditor.has_value();
    if (defaultApart) {
        const std::string title = boost::str(
            boost::format(LocalizedString("%1% (default)", "Default editor menu item; %1% == editor application name")) %
            sharedEditor->GetName());
        // The action is copied here and below, not moved, because each editor item needs its own.
        QAction* item = InsertItemForApplicationTitled(menu, *sharedEditor, title, target, action, 0);
        if (checkedApplication && SameApplication(*checkedApplication, *sharedEditor)) {
            found = true;
            chosen = item;
        }
        InsertSeparatorAt(menu, 1);
        insertionIndex = 2;
    }

    for (const ApplicationRef& editor : offeredEditors) {
        if (defaultApart && SameApplication(editor, *sharedEditor)) continue;
        // Inserting an application whose file is missing would fail the assertion. The index grows
        // only for items really added, so skipped editors leave no gap.
        if (!FileExists(editor)) continue;
        QAction* item = insertItemForApplication(menu, editor, target, action, insertionIndex++);
        if (checkedApplication && SameApplication(*checkedApplication, editor)) {
            found = true;
            chosen = item;
        }
    }

    if (!found && !noSelection) {
        if (!checkedApplication || !FileExists(*checkedApplication)) {
            // Both go in at 0, so the item pushes the separator down: A and B become "None
            // Selected", separator, A, B.
            InsertSeparatorAt(menu, 0);
            QAction* none = MakeItem(menu, LocalizedString("None Selected", "Editor menu item"), nullptr, nullptr);
            none->setEnabled(false);
            InsertAt(menu, none, 0);
        } else {
            // After two editors the separator lands at 2 and the application at 3. With none
            // listed, the separator comes first or doubles the one after the default editor, and
            // condenseSeparators removes it.
            InsertSeparatorAt(menu, insertionIndex);
            chosen = insertItemForApplication(menu, *checkedApplication, target, action, insertionIndex + 1);
        }
    }

    InsertSeparatorAt(menu, int(menu.actions().size()));
    appendItemWithTitle(menu, LocalizedString("Other\u2026", "Editor menu item"), target, std::move(otherAction));

    // Without a chosen item the first entry is taken, which is "None Selected" when that was added
    // above.
    if (popUpButton != nullptr) selectPopUpItem(*popUpButton, chosen != nullptr ? chosen : menu.actions().value(0));
    condenseSeparators(menu);
}

}  // namespace Utilities
