// The current transfer window outside a step, and the default shortcut
// found by id or, for older settings, by name.
#include "engine/window/current_window.h"

#include "engine/window/transfer_window.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"

#include "model/remote_item_spec.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

// The ids and names come from the shortcuts themselves.
class ListedShortcuts : public ShortcutsWindowServices {
public:
    std::vector<ShortcutPtr> DefaultShortcutsWindowShortcuts() override { return shortcuts; }
    std::vector<ShortcutPtr> shortcuts;
};

ShortcutPtr MakeShortcut(const std::string& id, const std::string& name)
{
    auto location = boost::make_shared<RemoteItemSpec>("ftp://ftp.example.com/", Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                       SecurityOptionsOptionalPtr(), std::vector<const IProtocol*>());
    return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(location, SessionOptions()), id);
}

TEST(CurrentWindow, OutsideAStepThereIsNone)
{
    EXPECT_EQ(GetCurrentTransferWindow(), nullptr);
}

TEST(DefaultShortcut, FoundByIdThenByNameAndStoredById)
{
    auto services = std::make_unique<ListedShortcuts>();
    auto byName = MakeShortcut("ID-2", "Archive");
    auto byID = MakeShortcut("ID-1", "ID-2");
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
