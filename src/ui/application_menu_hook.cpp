#include "ui/application_menu_hook.h"

#include <QWidget>

namespace {

ApplicationMenuBuilder& Builder()
{
    static ApplicationMenuBuilder builder;
    return builder;
}

ApplicationKeysBuilder& KeysBuilder()
{
    static ApplicationKeysBuilder builder;
    return builder;
}

constexpr const char* kKeysAddedProperty = "ludraApplicationKeysAdded";

}  // namespace

void InstallApplicationMenuBuilder(ApplicationMenuBuilder builder) { Builder() = std::move(builder); }

void AddApplicationMenus(QMainWindow& window, const MenuNamed& menuNamed)
{
    if (Builder()) Builder()(window, menuNamed);
}

void InstallApplicationKeysBuilder(ApplicationKeysBuilder builder) { KeysBuilder() = std::move(builder); }

void AddApplicationKeys(QWidget& window)
{
    if (!KeysBuilder() || window.property(kKeysAddedProperty).toBool()) return;
    window.setProperty(kKeysAddedProperty, true);
    KeysBuilder()(window);
}
