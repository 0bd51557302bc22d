// The editor picker, as the engine asks for it: a sheet on a transfer
// window that lets the user choose the application to edit files with, and
// remember it as their type's editor. The picker's library derives from
// EditorPickerServices and installs its object at start-up; until then the
// quiet defaults below run, which answer nothing, as a Cancel would.
//
// The handler is called at most once per sheet, on the main thread, after
// the sheet has closed, and only with an application; the calls return
// before the user has chosen.
#pragma once

#include "engine/services/installed_service.h"
#include "system/application_ref.h"
#include "types/abstract_type.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TransferWindow;

class EditorPickerServices {
public:
    using Handler = std::function<void(const Utilities::ApplicationRef&)>;

    virtual ~EditorPickerServices() = default;
    // The picker for the types of the files to edit (one per file; they may
    // repeat): `singleType` lets the choice be remembered; the default
    // editor, when given, is chosen to begin with. A window of null shows
    // the picker on its own.
    virtual void ShowEditorPickerSheet(TransferWindow* /*tw*/, const std::vector<AbstractType>& /*types*/,
                                       bool /*singleType*/,
                                       const std::optional<Utilities::ApplicationRef>& /*defaultEditor*/,
                                       Handler /*handler*/)
    {
    }
    // The picker for one type, with no default editor.
    virtual void ShowEditorPickerSheetForType(TransferWindow* tw, const AbstractType& type, Handler handler)
    {
        ShowEditorPickerSheet(tw, {type}, true, std::nullopt, std::move(handler));
    }
    // The application panel for a one-off editor: "Choose the application
    // to edit with:"; the handler gets the chosen application.
    virtual void ChooseEditorApplication(TransferWindow* /*tw*/, Handler /*handler*/) {}
};

inline void InstallEditorPickerServices(std::unique_ptr<EditorPickerServices> services)
{
    InstalledService<EditorPickerServices>::Install(std::move(services));
}
inline EditorPickerServices& GetEditorPickerServices() { return InstalledService<EditorPickerServices>::Get(); }
