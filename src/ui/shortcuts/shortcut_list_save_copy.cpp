#include "ui/shortcuts/shortcut_list_save_copy.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/user_action.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "system/temporary_items.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/panel_runners.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace ShortcutListSaving {

namespace {

using Window = ShortcutListWindowController;

// Puts the list's Default flag back as it was found when it goes out of
// scope, on every path, unless the new flag is kept.
class DefaultFlagRestorer {
public:
    explicit DefaultFlagRestorer(ShortcutCollectionPreferencesPtr preferences)
        : mPreferences(std::move(preferences)), mWasDefault(mPreferences->IsDefault())
    {
    }
    ~DefaultFlagRestorer()
    {
        if (!mKept) mPreferences->SetDefault(mWasDefault);
    }
    DefaultFlagRestorer(const DefaultFlagRestorer&) = delete;
    DefaultFlagRestorer& operator=(const DefaultFlagRestorer&) = delete;
    void keep() { mKept = true; }

private:
    ShortcutCollectionPreferencesPtr mPreferences;
    bool mWasDefault;
    bool mKept = false;
};

// An empty file this command made for a copy that was never written is
// not left behind looking like a saved list.
void RemoveIfStillEmpty(const Utilities::FileRef& file) noexcept
{
    try {
        if (Utilities::FileRef::TryMake(file) && file.GetCatalogInfo(false).dataLength == 0)
            Utilities::DeleteObjectRecursively(&file);
    } catch (...) {
        LogCurrentException();
    }
}

// Writes the list at the path. The target is made when it is missing, so it
// can be named, and never emptied: the copy is written beside it and
// replaces it in one step once complete.
void WriteCopy(Window& window, const fs::path& path, bool makeDefault)
{
    const ShortcutCollectionSavedDataPtr savedData = window.model()->savedData();
    if (!savedData) return;
    const Utilities::FileRef folder(path.parent_path().string(), true);
    const std::string name = path.filename().string();
    const bool existed = folder.TryGetChild(name).has_value();
    const Utilities::FileRef file = folder.Create(name);
    // A copy over the list's own file puts a new file in its place, which
    // the window must take as its storage to go on saving there.
    const std::optional<Utilities::FileRef> ownFile = savedData->GetFileRef();
    const bool overOwnFile = ownFile && Utilities::SameFSRef(*ownFile, file);

    const ShortcutCollectionPreferencesPtr preferences = savedData->GetPreferences();
    DefaultFlagRestorer restorer(preferences);
    // The preferences are shared with the saved data: the copy carries the
    // Default flag exactly when it is to be the default list.
    preferences->SetDefault(makeDefault);
    ShortcutCollectionSavedDataPtr copy;
    try {
        copy = savedData->Save(ShortcutCollectionSavedData::format_LudraShortcutListXMLFile, file);
    } catch (...) {
        if (!existed) RemoveIfStillEmpty(file);
        throw;
    }
    if (!makeDefault && !overOwnFile) return;
    if (makeDefault) DefaultShortcutsFile.Set(Utilities::Alias(*copy->GetFileRef()));
    window.populate(copy);
    NoteDefaultShortcutsStored(*copy);
    // Everything the window showed is in its new file.
    window.setWindowModified(false);
    if (makeDefault) restorer.keep();
}

void SaveCopyReportingFailure(Window& window, const fs::path& path, bool makeDefault)
{
    const ScopedUserAction action(LocalizedString("A copy of the shortcuts could not be saved",
                                                  "Save a copy of the shortcut list: failure") +
                                  " as \"" + path.filename().string() + "\"");
    try {
        WriteCopy(window, path, makeDefault);
    } catch (...) {
        const ErrorDescription error = DescribeCurrentException();
        LogCurrentException();
        LudraController::ErrorAlertSheet(&window, error.message, error.explanation, error.help, {});
    }
}

QWidget* MakeAccessoryView(QWidget* panel, QCheckBox*& makeDefault)
{
    auto* accessory = new QWidget(panel);
    accessory->setObjectName("saveACopyAsAccessoryView");
    makeDefault = new QCheckBox(QString::fromStdString(LocalizedString(
                                    "Make these my default shortcuts",
                                    "Save a copy of the shortcut list: make the copy the default shortcuts")),
                                accessory);
    makeDefault->setObjectName("makeTheseDefaultShortcutsCheckbox");
    makeDefault->setAccessibleName(makeDefault->text());
    makeDefault->setChecked(false);
    auto* layout = new QHBoxLayout(accessory);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeDefault);
    layout->addStretch(1);
    return accessory;
}

}  // namespace

bool canSaveACopy(const Window& window)
{
    return window.isDefaultShortcutsWindow() && window.model()->savedData();
}

QFileDialog* saveACopyAs(Window& window)
{
    const ShortcutCollectionSavedDataPtr savedData = window.model()->savedData();
    const std::optional<Utilities::FileRef> file = savedData ? savedData->GetFileRef() : std::nullopt;
    const QString message = QString::fromStdString(
        LocalizedString("Save shortcut list as:", "Save shortcut list window copy as sheet: prompt text"));

    QFileDialog* panel = SaveFileSheet(&window, "saveACopyAsPanel", message,
                                       {QStringLiteral("Shortcut lists (*.%1)").arg(kShortcutListExtension)},
                                       kShortcutListExtension);
    panel->setWindowTitle(QString::fromStdString(LocalizedString("Save a Copy As", "Save a copy sheet: title")));
    panel->setLabelText(QFileDialog::FileName, message);
    panel->setDirectory(file ? QString::fromStdString(file->GetParent().GetPath()) : QDir::homePath());
    panel->selectFile(file ? QString::fromStdString(file->GetName()) : QString());

    QCheckBox* makeDefault = nullptr;
    QWidget* accessory = MakeAccessoryView(panel, makeDefault);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) grid->addWidget(accessory, grid->rowCount(), 0, 1, -1);

    QPointer<Window> target = &window;
    GuardedConnect(panel, &QFileDialog::accepted, panel, [panel, makeDefault, target] {
        const QStringList chosen = panel->selectedFiles();
        if (chosen.isEmpty() || !target) return;
        const fs::path path = chosen.first().toStdString();
        const bool makeTheseDefault = makeDefault->isChecked();
        // Written once the sheet has gone, so a report has the window to itself.
        QTimer::singleShot(0, target, Guarded([target, path, makeTheseDefault] {
                               if (target) SaveCopyReportingFailure(*target, path, makeTheseDefault);
                           }));
    });
    panel->open();
    return panel;
}

}  // namespace ShortcutListSaving
