// Make Shortcut in the connect window: the command asks for a name (or
// withdraws the request); OK then saves the fields, without the password,
// as a new shortcut of the default shortcuts list.
#include "ui/connect/connect_window_controller.h"
#include "ui/utf8_text.h"

#include "core/localized_string.h"
#include "engine/window/current_window.h"
#include "model/remote_item_spec.h"
#include "model/shortcut_services.h"
#include "ui/connect/heart_images.h"
#include "ui/guarded_connect.h"
#include "ui/named_widget.h"
#include "ui/shortcuts/bookmark_window.h"
#include "ui/shortcuts/default_shortcuts_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <cstdio>

namespace {

// The format must hold exactly one placeholder, since boost::format raises when the number of
// arguments differs from what the string asks for. This binds the translations too: "Make
// Shortcut: %1%" with "Web" gives "Make Shortcut: Web".
std::string Formatted(const std::string& format, const std::string& first)
{
    return (boost::format(format) % first).str();
}

// The numbered placeholders let a translation put the second value before the first without a
// change here.
std::string Formatted(const std::string& format, const std::string& first, const std::string& second)
{
    return (boost::format(format) % first % second).str();
}

}  // namespace

// Icon, title and check mark are all derived from mNameOfNewShortcut and mNewShortcutIsDefault, so
// this has to run after each change of either; nothing else in these methods brings the menu in
// line with them.
void ConnectWindowController::updateShortcutsPopUpButton()
{
    const bool pending = mNameOfNewShortcut.has_value();
    mShortcutsPopUpButton->setIcon(HeartImage(pending));
    // The icon is set even while there is no menu item; the title and the check mark need one.
    if (mMakeShortcutItem == nullptr) return;
    std::string title;
    if (!pending) {
        title = LocalizedString("Make Shortcut...", "New Connection dialog: Shortcuts pop-up menu: Make Shortcut "
                                                    "menu command text if user has not chosen command");
    } else if (mNewShortcutIsDefault) {
        title = Formatted(LocalizedString("Make Default Shortcut: %1%",
                                          "New Connection dialog: Shortcuts pop-up menu: Make Shortcut menu command "
                                          "text if user is making default shortcut"),
                          *mNameOfNewShortcut);
    } else {
        title = Formatted(LocalizedString("Make Shortcut: %1%", "New Connection dialog: Shortcuts pop-up menu: Make "
                                                                "Shortcut menu command text if user is making "
                                                                "shortcut"),
                          *mNameOfNewShortcut);
    }
    // Qt takes a single ampersand in an action's text as the mark of a mnemonic. Doubled, it is
    // shown as typed: a shortcut named "R&D" is passed as "R&&D" and reads "R&D" in the menu.
    mMakeShortcutItem->setText(FromUTF8(title).replace('&', QStringLiteral("&&")));
    mMakeShortcutItem->setChecked(pending);
}

// Choosing the command has three outcomes: fields that form no location get a message on the
// sheet, a pending request is withdrawn, and otherwise the name is asked for. The fields are
// checked first, so a pending request cannot be withdrawn while they form no location.
void ConnectWindowController::makeShortcut()
{
    if (!itemSpecIncludingPassword(false)) {
        // The item checks itself when chosen; it shows the request only.
        mMakeShortcutItem->setChecked(mNameOfNewShortcut.has_value());
        // A shortcut is made of the fields: say what they lack.
        const std::string refusal = AccessSpecFromFields(fields(false), false).refusal;
        // An empty host gets the prompt for a server even when the refusal is about something
        // else, such as a port of "abc". The prompt also stands in when no spec was formed but the
        // refusal has no text.
        reportOnSheet(hostTrimmed().empty() || refusal.empty()
                          ? LocalizedString("To make a shortcut, first type the server's name or address.",
                                            "New Connection dialog: Make Shortcut chosen while the fields name "
                                            "no server")
                          : refusal);
        return;
    }
    // The default flag is cleared together with the name, so that it cannot carry over to a
    // shortcut requested later.
    if (mNameOfNewShortcut) {
        mNameOfNewShortcut.reset();
        mNewShortcutIsDefault = false;
        updateShortcutsPopUpButton();
        return;
    }
    openMakeShortcutWindow();
    // The name window is only open at this point, not answered, because QDialog::open returns at
    // once. This call undoes the check mark the click has just set; the finished handler updates
    // the item again once there is an answer.
    updateShortcutsPopUpButton();
}

// Builds the window and returns without a result. The answer arrives later in the handler of the
// finished signal, which is the one place here where the requested name is set.
void ConnectWindowController::openMakeShortcutWindow()
{
    auto* window = new QDialog(this);
    mMakeShortcutWindow = window;
    window->setObjectName("makeShortcutWindow");
    window->setAccessibleName(QObject::tr("Make Shortcut"));
    window->setWindowTitle(QObject::tr("Make Shortcut"));
    window->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(window);
    auto* label = Named(new QLabel(window), "makeShortcutLabel", QObject::tr("Prompt"));
    label->setText(FromUTF8(
        LocalizedString("Enter a name for the new shortcut:", "New connection window: Create New (Default) Shortcut "
                                                              "dialog text")));
    auto* name = Named(new QLineEdit(window), "makeShortcutShortcutName", QObject::tr("Shortcut name"));
    name->setMinimumWidth(260);
    auto* makeDefault = Named(new QCheckBox(QObject::tr("Make this the default shortcut"), window),
                              "makeShortcutDefaultShortcutCheckbox", QObject::tr("Make this the default shortcut"));
    auto* buttons = new QHBoxLayout;
    auto* cancel = Named(new QPushButton(QObject::tr("Cancel"), window), "makeShortcutCancelButton",
                         QObject::tr("Cancel"));
    auto* okButton = Named(new QPushButton(QObject::tr("OK"), window), "makeShortcutOkButton", QObject::tr("OK"));
    okButton->setDefault(true);
    // An auto-default button takes over the Return key while it has the focus. With that off for
    // Cancel, OK stays the default button.
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(okButton);
    layout->addWidget(label);
    layout->addWidget(name);
    layout->addWidget(makeDefault);
    layout->addLayout(buttons);

    if (!hostTrimmed().empty()) {
        if (const ItemAccessSpecPtr spec = itemSpecIncludingPassword(false)) {
            const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
            // An item "docs" on host "example.org" is proposed as "docs on example.org" in
            // English; a location without an item name is proposed by its host alone.
            const std::string proposal =
                location->GetName().empty()
                    ? location->GetHost()
                    : Formatted(LocalizedString("%1% on %2%", "Proposed shortcut name; %1% = item name, %2% = hostname"),
                                location->GetName(), location->GetHost());
            name->setText(FromUTF8(proposal));
            // With the whole proposal selected, the first key typed replaces it.
            name->selectAll();
        }
    }
    makeDefault->setChecked(false);
    const auto updateOK = [okButton, name] { okButton->setEnabled(!name->text().isEmpty()); };
    // The proposal was put in before the signal is connected, so the button's first state has to
    // be worked out by hand. Without a proposal the field is empty and OK starts disabled.
    updateOK();
    // Connecting after the proposal is in also keeps that setText from marking the connect window
    // as changed; only later edits set mDirty.
    GuardedConnect(name, &QLineEdit::textChanged, window, updateOK);
    // Typing a name also changes the dialog.
    GuardedConnect(name, &QLineEdit::textChanged, this, [this] { mDirty = true; });
    GuardedConnect(okButton, &QPushButton::clicked, window, [window] { window->done(1); });
    GuardedConnect(cancel, &QPushButton::clicked, window, [window] { window->done(0); });
    // Any code but 1 leaves an earlier request as it was; closing with Escape ends in 0, like
    // Cancel. The name and the checkbox are read while the window still exists, and deleteLater
    // puts its destruction off until control is back in the event loop, after this handler has
    // finished.
    GuardedConnect(window, &QDialog::finished, this, [this, window, name, makeDefault](int code) {
        if (code == 1) {
            mNameOfNewShortcut = ToUTF8(name->text());
            mNewShortcutIsDefault = makeDefault->isChecked();
        }
        updateShortcutsPopUpButton();
        window->deleteLater();
    });

    // The size must be settled before the centring below uses it. With the parent at x 100 and 800
    // wide, a window 300 wide goes to 100 + (800 - 300) / 2 = 350.
    window->adjustSize();
    const QRect frame = this->frameGeometry();
    std::fprintf(stderr, "window.frame.origin = %f,%f\n", double(frame.x()), double(frame.y()));
    std::fprintf(stderr, "makeShortcutWindow.frame.origin = %f,%f\n", double(window->x()), double(window->y()));
    window->move(frame.x() + (frame.width() - window->width()) / 2,
                 frame.y() + (frame.height() - window->height()) / 2);
    std::fprintf(stderr, "after: makeShortcutWindow.frame.origin = %f,%f\n", double(window->x()), double(window->y()));
    window->open();
    name->setFocus(Qt::OtherFocusReason);
}

// Does nothing unless a name is pending and the fields form a location. The request itself is not
// cleared here.
void ConnectWindowController::saveShortcut()
{
    const ItemAccessSpecPtr spec = itemSpecIncludingPassword(false);
    if (!spec || !mNameOfNewShortcut) return;
    auto shortcut = boost::make_shared<Shortcut>(*mNameOfNewShortcut, spec, NewShortcutID());
    // The shortcut joins the list before it can be made the default one.
    AddBookmark(shortcut, GetDefaultShortcutsWindow());
    if (mNewShortcutIsDefault) SetDefaultShortcut(shortcut);
}
