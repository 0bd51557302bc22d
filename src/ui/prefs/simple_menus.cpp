// The menus of the window that map stored values to items: download mode,
// line endings, upload format, encoding and the default shortcut.
#include "core/text_encoding.h"
#include "engine/window/current_window.h"
#include "prefs/preferences_table.h"
#include "prefs/preferred_encoding_choice.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"
#include "ui/prefs/encoding_names.h"
#include "ui/prefs/preferences_window_controller.h"
#include "ui/prefs/shortcuts_menu_controller.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

QAction* ItemWithTag(QPushButton& button, int tag)
{
    for (QAction* item : button.menu()->actions()) {
        if (!item->isSeparator() && item->data().toInt() == tag) return item;
    }
    return nullptr;
}

void SelectTag(QPushButton& button, int tag)
{
    Utilities::selectPopUpItem(button, ItemWithTag(button, tag));
}

}  // namespace

void PreferencesWindowController::seedDownloadModeMenu()
{
    const short mode = DefaultDownloadMode.Get();
    SelectTag(*mDefaultDownloadModePopUpButton, mode == 3 ? 3 : mode == 2 ? 2 : 1);
}

void PreferencesWindowController::seedLineEndingStyleMenu()
{
    // Stored 1 (CR), 2 (LF), 3 (CR LF) show the items tagged 2, 1, 3.
    const short style = NewLineStyle.Get();
    SelectTag(*mDownloadLineEndingsPopUpButton, style == 1 ? 2 : style == 3 ? 3 : 1);
}

void PreferencesWindowController::seedUploadFormatMenu()
{
    const short format = DefaultBinaryUploadFormat.Get();
    const bool offered = format == 1 || format == 3 || format == 4 || format == 5 || format == 6 || format == 9;
    SelectTag(*mDefaultUploadFormatPopUpButton, offered ? format : 9);
}

// Items carry the row's tag; the Mac OS Roman row stands in for an
// encoding the table does not offer.
void PreferencesWindowController::seedPreferredEncodingMenu()
{
    QMenu* menu = mPreferredEncodingPopUpButton->menu();
    if (menu->isEmpty()) {
        for (const Utilities::OfferedTextEncoding& row : Utilities::OfferedTextEncodings()) {
            QAction* item = menu->addAction(QString::fromStdString(OfferedEncodingName(row.encoding)));
            item->setData(QVariant::fromValue(uint(row.tag)));
            item->setCheckable(true);
            GuardedConnect(item, &QAction::triggered, this, [this, tag = row.tag] {
                Attempt([this, tag] {
                    uint32_t encoding = 0;  // Mac OS Roman
                    for (const Utilities::OfferedTextEncoding& offered : Utilities::OfferedTextEncodings()) {
                        if (offered.tag == tag) encoding = offered.encoding;
                    }
                    ChoosePreferredEncoding(unsigned(encoding));
                    SynchronizeApplicationDefaults();
                    seedPreferredEncodingMenu();
                });
            });
        }
    }
    const unsigned stored = PreferredEncoding.Get();
    uint32_t tag = 0;
    for (const Utilities::OfferedTextEncoding& row : Utilities::OfferedTextEncodings()) {
        if (row.encoding == 0) tag = tag == 0 ? row.tag : tag;
    }
    for (const Utilities::OfferedTextEncoding& row : Utilities::OfferedTextEncodings()) {
        if (row.encoding == stored) tag = row.tag;
    }
    for (QAction* item : menu->actions()) {
        if (item->data().toUInt() == tag) Utilities::selectPopUpItem(*mPreferredEncodingPopUpButton, item);
    }
}

void PreferencesWindowController::seedDefaultShortcutMenu()
{
    const ShortcutPtr shortcut = GetDefaultShortcut();
    // The shortcuts' items are made when the menu opens: made now, so the
    // stored default has its item before the menu was ever opened.
    if (shortcut) mShortcutsMenuController->rebuild();
    QAction* item = shortcut ? mShortcutsMenuController->itemForShortcut(shortcut) : nullptr;
    Utilities::selectPopUpItem(*mDefaultShortcutPopUpButton, item != nullptr ? item : ItemWithTag(*mDefaultShortcutPopUpButton, 1));
}

void PreferencesWindowController::shortcutChosen(const ShortcutPtr& shortcut)
{
    SetDefaultShortcut(shortcut);
    DefaultShortcut.Flush();
    SynchronizeApplicationDefaults();
    seedDefaultShortcutMenu();
}

void PreferencesWindowController::noDefaultShortcutChosen()
{
    SetDefaultShortcut(ShortcutPtr());
    DefaultShortcut.Flush();
    SynchronizeApplicationDefaults();
    seedDefaultShortcutMenu();
}
