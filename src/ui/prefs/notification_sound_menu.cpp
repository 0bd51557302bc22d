// The General pane's menu of what happens when a background task ends:
// nothing, the alert sound, a spoken sentence, or a sound: "Bark" of the
// program's own resources, the ".aiff" files of the Sounds folders and the
// files of the desktop's sound theme. A choice is stored and played once.
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "platform/bundle.h"
#include "platform/notification_sound.h"
#include "prefs/preferences_table.h"
#include "system/file_ref.h"
#include "system/file_status.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"
#include "ui/prefs/preferences_window_controller.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

#include <filesystem>
#include <stdexcept>

namespace {

constexpr OSType kSoundsFolder = 0x73736E64;  // 'ssnd'
constexpr int kFixedItems = 4;

// A played sample that no sound service takes is worth a log line, not a
// message: the choice itself was stored.
void PlaySample(const std::string& path)
{
    std::string error;
    if (platform::PlaySoundFile(path, error) != platform::SoundResult::Played) {
        try {
            throw std::runtime_error("Playing the sound " + path + " failed: " + error);
        } catch (...) {
            LogCurrentException();
        }
    }
}

bool HasExtension(const std::string& name, const std::string& extension)
{
    return name.size() > extension.size() + 1 &&
           name.compare(name.size() - extension.size() - 1, std::string::npos, "." + extension) == 0;
}

// The ".aiff" files of the Sounds folders of the system, the computer and
// the user, one level deep, in the order the file system gives them; then
// the sound theme's files.
std::vector<Utilities::FileRef> SoundFiles()
{
    std::vector<Utilities::FileRef> files;
    // Listing the sounds makes no folder: one that is not there holds none.
    for (const int16_t domain : {Utilities::kOnSystemDisk, Utilities::kLocalDomain, Utilities::kUserDomain}) {
        const std::optional<Utilities::FileRef> folder = Utilities::TryFindFolder(domain, kSoundsFolder, false);
        if (!folder) continue;
        const std::string path = folder->GetPath();
        std::error_code error;
        std::filesystem::directory_iterator entry(path, error);
        if (error) {
            if (error == std::errc::no_such_file_or_directory) continue;
            Utilities::ThrowFileError(error.value(), path);
        }
        for (std::filesystem::directory_iterator end; !error && entry != end; entry.increment(error)) {
            if (HasExtension(entry->path().filename().string(), "aiff")) {
                files.emplace_back(entry->path().string(), false);
            }
        }
    }
    for (const std::string& path : platform::ThemeSoundFiles()) files.emplace_back(path, false);
    return files;
}

}  // namespace

void PreferencesWindowController::seedNotificationSoundMenu()
{
    QMenu& menu = *mBackgroundNotificationPopUpButton->menu();
    if (menu.isEmpty()) {
        struct Fixed {
            const char* title;
            int tag;
            int options;
        };
        for (const Fixed& fixed : {Fixed{"Do nothing", 1, 0}, Fixed{"Play the alert sound", 2, 1},
                                   Fixed{"Speak \"Ludra task complete\"", 3, 3}}) {
            QAction* item = menu.addAction(tr(fixed.title));
            item->setData(fixed.tag);
            item->setCheckable(true);
            GuardedConnect(item, &QAction::triggered, this, [this, options = fixed.options] {
                Attempt([this, options] {
                    StorePreference(NotifyOptions, options);
                    if (options == 1) QApplication::beep();
                    if (options == 3) {
                        std::string error;
                        if (!platform::SpeakText(LocalizedString("Ludra task complete", ""), error)) {
                            QApplication::beep();
                        }
                    }
                    seedNotificationSoundMenu();
                });
            });
        }
        menu.addSeparator();
    }
    const std::vector<Utilities::FileRef> files = SoundFiles();
    const std::string match = NotifyOptions.Get() == 4 ? NotifySound.Get() : std::string();
    while (menu.actions().size() > kFixedItems) {
        QAction* item = menu.actions().last();
        menu.removeAction(item);
        item->deleteLater();  // it may be the item whose action is running
    }

    QAction* matched = nullptr;
    auto matches = [&](const std::string& path, const QString& title) {
        return !match.empty() && (path == match || title.toStdString() == match);
    };
    const Utilities::MenuAction bundleSound = [this](QAction* item) { Attempt([&] { soundChosen(item, true); }); };
    const Utilities::MenuAction fileSound = [this](QAction* item) { Attempt([&] { soundChosen(item, false); }); };
    if (const auto bark = platform::Bundle::Main().resourcePath("Bark", "wav", "sounds")) {
        QAction* item = Utilities::insertItemForFile(menu, Utilities::FileRef(bark->string(), false), this, bundleSound,
                                                     kFixedItems);
        item->setCheckable(true);
        if (matches(bark->string(), item->text())) matched = item;
    }
    menu.insertSeparator(menu.actions().value(kFixedItems + 1));
    int index = kFixedItems + 2;
    for (const Utilities::FileRef& file : files) {
        QAction* item = Utilities::insertItemForFile(menu, file, this, fileSound, index++);
        item->setCheckable(true);
        if (matched == nullptr && matches(file.GetPath(), item->text())) matched = item;
    }
    Utilities::condenseSeparators(menu);

    int tag = 1;
    switch (NotifyOptions.Get()) {
    case 1: tag = 2; break;
    case 3: tag = 3; break;
    case 4: tag = matched != nullptr ? 0 : 1; break;
    default: break;
    }
    QAction* selected = matched != nullptr && tag == 0 ? matched : nullptr;
    for (QAction* item : menu.actions()) {
        if (selected == nullptr && !item->isSeparator() && item->data().toInt() == tag) selected = item;
    }
    Utilities::selectPopUpItem(*mBackgroundNotificationPopUpButton, selected);
}

void PreferencesWindowController::soundChosen(QAction* item, bool fromBundle)
{
    const std::string path = item->data().toUrl().toLocalFile().toStdString();
    StorePreference(NotifyOptions, 4);
    StorePreference(NotifySound, fromBundle ? item->text().toStdString() : path);
    PlaySample(path);
    seedNotificationSoundMenu();
}
