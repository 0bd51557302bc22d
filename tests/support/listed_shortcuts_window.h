// The default shortcuts window as the engine sees it, holding the list a
// test gives, in that order.
#pragma once

#include "engine/services/shortcuts_window_services.h"

#include <utility>
#include <vector>

namespace test_support {

class ListedShortcuts final : public ShortcutsWindowServices {
public:
    explicit ListedShortcuts(std::vector<ShortcutPtr> shortcuts) : mShortcuts(std::move(shortcuts)) {}
    std::vector<ShortcutPtr> DefaultShortcutsWindowShortcuts() override { return mShortcuts; }

private:
    std::vector<ShortcutPtr> mShortcuts;
};

}  // namespace test_support
