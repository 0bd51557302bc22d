/*
 * Answers the engine's request for shortcuts with the list saved in the user's preferences. The
 * list is loaded at the first request, and later requests get a copy of what was kept.
 */
#include "ui/transfer/stored_shortcuts.h"

#include "core/exception_logging.h"
#include "engine/services/shortcuts_window_services.h"
#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_collection_saved_data.h"

#include <memory>
#include <optional>

namespace {

class StoredShortcutsWindowServices final : public ShortcutsWindowServices {
public:
    std::vector<ShortcutPtr> DefaultShortcutsWindowShortcuts() override
    {
        // The optional tells "not loaded" from "loaded but empty", so an empty or failed load is
        // not tried again.
        if (!mShortcuts) mShortcuts = Load();
        return *mShortcuts;
    }

private:
    static std::vector<ShortcutPtr> Load()
    {
        std::vector<ShortcutPtr> shortcuts;
        try {
            const ShortcutCollectionSavedDataPtr saved = ShortcutCollectionSavedData::FromUserPreferences();
            const ShortcutCollectionPtr collection = saved ? saved->GetCollection() : ShortcutCollectionPtr();
            if (!collection) return shortcuts;
            for (uint32_t index = 0; index < collection->Count(); ++index)
                shortcuts.push_back(collection->Get(index, ShortcutSortOrder()).get_shared());
        } catch (...) {
            // A list that does not read names no window; the reason is logged.
            LogCurrentException();
        }
        // Declared outside the try block, the list still holds the shortcuts that were read before
        // a failure.
        return shortcuts;
    }

    std::optional<std::vector<ShortcutPtr>> mShortcuts;
};

}  // namespace

void InstallStoredShortcutsWindowServices()
{
    InstallShortcutsWindowServices(std::make_unique<StoredShortcutsWindowServices>());
}
