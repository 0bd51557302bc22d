#include "ui/application_menu_hook.h"

namespace {

ApplicationMenuBuilder& Builder()
{
    static ApplicationMenuBuilder builder;
    return builder;
}

}  // namespace

void InstallApplicationMenuBuilder(ApplicationMenuBuilder builder) { Builder() = std::move(builder); }

void AddApplicationMenus(QMainWindow& window, const MenuNamed& menuNamed)
{
    if (Builder()) Builder()(window, menuNamed);
}
