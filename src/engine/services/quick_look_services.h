// What the view command asks of the preview panel: a program-wide cache of
// previewed copies (by the item's address, date and size) and the panel
// that shows them. The windowing library derives from QuickLookServices and
// start-up installs its object; until then the quiet defaults run: nothing
// is cached and no panel opens.
#pragma once

#include "engine/services/installed_service.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QuickLookServices {
public:
    virtual ~QuickLookServices() = default;
    // A copy of the item downloaded before, when it has the same date and size.
    virtual std::optional<std::filesystem::path> FindItem(const std::string& /*address*/, int64_t /*date*/,
                                                          int64_t /*size*/)
    {
        return std::nullopt;
    }
    virtual void AddItem(const std::string& /*address*/, int64_t /*date*/, int64_t /*size*/,
                         const std::filesystem::path& /*file*/)
    {
    }
    // Opens the preview panel on the files.
    virtual void OpenQuickLook(const std::vector<std::filesystem::path>& /*files*/) {}
};

inline void InstallQuickLookServices(std::unique_ptr<QuickLookServices> services)
{
    InstalledService<QuickLookServices>::Install(std::move(services));
}
inline QuickLookServices& GetQuickLookServices() { return InstalledService<QuickLookServices>::Get(); }
