// What a transfer window's actions ask of windows that other parts of the
// program provide (Get Info, shortcuts and droplets, the editor chooser).
// Each operation's default is quiet; the owning windows derive from the class and install their object.
#pragma once

#include "engine/browse/editor_choices.h"
#include "engine/services/installed_service.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

struct TransferWindow;

class TransferWindowLaterServices {
public:
    virtual ~TransferWindowLaterServices() = default;
    // `rows` are listing indexes (1-based).
    virtual void ShowInfoWindow(TransferWindow*, const std::set<int>& /*rows*/) {}
    // A new shortcut for the rows in the default shortcuts window; false
    // when there is no such window.
    virtual bool ChangeBookmark(TransferWindow*, const std::set<int>& /*rows*/) { return false; }
    // The droplet save sheet on the window; `formatCode` is an upload format
    // code (1 to 14), not a format command.
    virtual void RunSaveDropletShortcutPanel(TransferWindow*, const std::string& /*address*/,
                                             const std::string& /*name*/, int32_t /*formatCode*/)
    {
    }
    // The application panel for a one-off editor of the rows (the engine's).
    virtual void ChooseEditorApplication(TransferWindow* tw, const std::set<int>& rows)
    {
        choose_editor_application(tw, nullptr, rows);
    }
};

inline TransferWindowLaterServices& LaterWindowServices()
{
    return InstalledService<TransferWindowLaterServices>::Get();
}
inline void InstallLaterWindowServices(std::unique_ptr<TransferWindowLaterServices> services)
{
    InstalledService<TransferWindowLaterServices>::Install(std::move(services));
}
