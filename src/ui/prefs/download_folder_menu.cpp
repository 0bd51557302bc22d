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
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace {

constexpr OSType kDownloadsFolder = 0x646F776E;  // 'down'
constexpr OSType kStandardFolders[] = {
    kDownloadsFolder,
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

QAction* PreferencesWindowController::insertItemForFolderToMake(QMenu& menu, uint32_t type, const std::string& place,
                                                               int index)
{
    auto* item = new QAction(QString::fromStdString(std::filesystem::path(place).filename().string()), &menu);
    item->setIcon(QIcon::fromTheme("folder", style()->standardIcon(QStyle::SP_DirIcon)));
    item->setData(QUrl::fromLocalFile(QString::fromStdString(place)));
    GuardedConnect(item, &QAction::triggered, this, [this, type] {
        Attempt([&] { downloadFolderChosen(Utilities::FindFolder(Utilities::kUserDomain, type, true)); });
    });
    menu.insertAction(menu.actions().value(index), item);
    return item;
}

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

    // The current folder; while "DownloadFolder" holds its default and
    // the desktop's download folder is not made yet (the empty alias), that
    // folder's place.
    std::optional<Utilities::FileRef> current;
    std::optional<std::string> currentPlace;
    if (UseDownloadFolder.Get()) {
        const Utilities::Alias& alias = DownloadFolder.Get();
        if (alias.IsEmpty()) {
            currentPlace = Utilities::StandardFolderPath(Utilities::kUserDomain, kDownloadsFolder);
        } else {
            current = alias.Resolve();
        }
    }
    const Utilities::MenuAction choose = [this](QAction* item) {
        Attempt([&] { downloadFolderChosen(Utilities::FileRef(item->data().toUrl().toLocalFile().toStdString(), false)); });
    };

    // The standard folders. Showing the menu makes none of them: one that
    // is not there yet is listed by its place and made when it is chosen.
    QAction* selected = nullptr;
    int index = 2;
    for (const OSType type : kStandardFolders) {
        const std::optional<std::string> place = Utilities::StandardFolderPath(Utilities::kUserDomain, type);
        if (!place) continue;
        QAction* item = nullptr;
        if (const std::optional<Utilities::FileRef> folder = Utilities::TryFindFolder(Utilities::kUserDomain, type, false)) {
            item = Utilities::insertItemWithIconForFile(menu, *folder, this, choose, index++);
            if (selected == nullptr && current && *folder == *current) selected = item;
        } else {
            item = insertItemForFolderToMake(menu, type, *place, index++);
        }
        item->setCheckable(true);
        if (selected == nullptr && currentPlace && *place == *currentPlace) selected = item;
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
