// The current transfer window outside a step, and the default shortcut
// found by id or, for older settings, by name.
#include "engine/window/current_window.h"

#include "engine/window/transfer_window.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

class Shortcut {
public:
    std::string id;
    std::string name;
};

namespace {

class ListedShortcuts : public ShortcutsWindowServices {
public:
    std::vector<ShortcutPtr> DefaultShortcutsWindowShortcuts() override { return shortcuts; }
    std::string GetID(const Shortcut& shortcut) override { return shortcut.id; }
    std::string GetName(const Shortcut& shortcut) override { return shortcut.name; }
    std::vector<ShortcutPtr> shortcuts;
};

TEST(CurrentWindow, OutsideAStepThereIsNone)
{
    EXPECT_EQ(GetCurrentTransferWindow(), nullptr);
}

TEST(DefaultShortcut, FoundByIdThenByNameAndStoredById)
{
    auto services = std::make_unique<ListedShortcuts>();
    auto byName = std::make_shared<Shortcut>(Shortcut{"ID-2", "Archive"});
    auto byID = std::make_shared<Shortcut>(Shortcut{"ID-1", "ID-2"});
    services->shortcuts = {byName, byID};
    InstallShortcutsWindowServices(std::move(services));

    DefaultShortcut.Set("ID-2");
    EXPECT_EQ(GetDefaultShortcut(), byName);  // an id match wins over an earlier name match
    DefaultShortcut.Set("Archive");
    EXPECT_EQ(GetDefaultShortcut(), byName);
    DefaultShortcut.Set("Gone");
    EXPECT_EQ(GetDefaultShortcut(), nullptr);
    DefaultShortcut.Set("");
    EXPECT_EQ(GetDefaultShortcut(), nullptr);

    SetDefaultShortcut(byID);
    EXPECT_EQ(DefaultShortcut.Get(), "ID-1");
    SetDefaultShortcut(nullptr);
    EXPECT_EQ(DefaultShortcut.Get(), "");
    InstallShortcutsWindowServices(nullptr);
}

}  // namespace
