// The Download pane's menu of the folder downloads are saved to: the
// folders chosen earlier in this run, the user's Downloads, Desktop,
// Documents and home folders, no download folder, and Other…; a folder can
// also be dropped on the menu.
#include "core/localized_string.h"
#include "prefs/preferences_table.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"
#include "ui/panel_runners.h"
#include "ui/prefs/pop_up_buttons.h"
#include "ui/prefs/preferences_window_controller.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace {

constexpr OSType kStandardFolders[] = {
    0x646F776E,  // 'down'
    0x6465736B,  // 'desk'
    0x646F6373,  // 'docs'
    0x63757372,  // 'cusr'
};

// Folders that were the download folder while no standard folder was, kept
// for the run, newest last.
std::vector<Utilities::FileRef>& OtherDownloadFolders()
{
    static std::vector<Utilities::FileRef> folders;
    return folders;
}

}  // namespace

void PreferencesWindowController::seedDownloadFolderMenu()
{
    QMenu& menu = *mSaveDownloadedFilesToPopUpButton->menu();
    if (menu.isEmpty()) {
        // The fixed items: two at the top, two at the end.
        QAction* none = menu.addAction(tr("No download folder"));
        none->setData(1);
        none->setCheckable(true);
        GuardedConnect(none, &QAction::triggered, this, [this] {
            Attempt([this] {
                StorePreference(UseDownloadFolder, false);  // the alias is kept
                seedDownloadFolderMenu();
            });
        });
        menu.addSeparator();
        menu.addSeparator();
        QAction* other = menu.addAction(tr("Other…"));
        other->setObjectName("downloadFolderOtherItem");
        GuardedConnect(other, &QAction::triggered, this, [this] { Attempt([this] { otherDownloadFolderChosen(); }); });
    }
    while (menu.actions().size() >= 5) {
        QAction* item = menu.actions().at(2);
        menu.removeAction(item);
        item->deleteLater();  // it may be the item whose action is running
    }

    std::optional<Utilities::FileRef> current;
    if (UseDownloadFolder.Get()) current = DownloadFolder.Get().Resolve();
    const Utilities::MenuAction choose = [this](QAction* item) {
        Attempt([&] { downloadFolderChosen(Utilities::FileRef(item->data().toUrl().toLocalFile().toStdString(), false)); });
    };

    // The standard folders; one that cannot be found or made raises, and
    // the window shows why.
    std::vector<Utilities::FileRef> standard;
    for (const OSType type : kStandardFolders) standard.push_back(Utilities::FindFolder(Utilities::kUserDomain, type, true));
    QAction* selected = nullptr;
    int index = 2;
    for (const Utilities::FileRef& folder : standard) {
        QAction* item = Utilities::insertItemWithIconForFile(menu, folder, this, choose, index++);
        item->setCheckable(true);
        if (selected == nullptr && current && folder == *current) selected = item;
    }
    std::vector<Utilities::FileRef>& others = OtherDownloadFolders();
    if (selected == nullptr && current &&
        std::find(others.begin(), others.end(), *current) == others.end()) {
        others.push_back(*current);
    }
    for (const Utilities::FileRef& folder : others) {
        QAction* item = Utilities::insertItemWithIconForFile(menu, folder, this, choose, 2);
        item->setCheckable(true);
        if (selected == nullptr && current && folder == *current) selected = item;
    }
    menu.insertSeparator(menu.actions().value(2 + int(others.size())));
    Utilities::condenseSeparators(menu);
    if (selected == nullptr) {
        for (QAction* item : menu.actions()) {
            if (!item->isSeparator() && item->data().toInt() == 1) selected = item;
        }
    }
    Utilities::selectPopUpItem(*mSaveDownloadedFilesToPopUpButton, selected);
}

void PreferencesWindowController::downloadFolderChosen(const Utilities::FileRef& folder)
{
    StorePreference(DownloadFolder, Utilities::Alias(folder));
    StorePreference(UseDownloadFolder, true);
    seedDownloadFolderMenu();
}

void PreferencesWindowController::setOtherDownloadFolder(const Utilities::FileRef& folder)
{
    Attempt([&] { downloadFolderChosen(folder); });
}

void PreferencesWindowController::otherDownloadFolderChosen()
{
    QPointer<PreferencesWindowController> self(this);
    ChooseFolderPanel(
        this, LocalizedString("Choose a download folder:", "Choose download folder sheet: sheet caption"), std::nullopt,
        [self](Utilities::FileRef chosen) {
            if (self) self->setOtherDownloadFolder(chosen);
        },
        [self] {
            if (self) self->Attempt([&] { self->seedDownloadFolderMenu(); });
        });
    seedDownloadFolderMenu();
}
