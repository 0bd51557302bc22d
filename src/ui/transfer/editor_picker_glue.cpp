/*
 * Passes the engine's requests for an editor, either a pick from given types or a free choice of
 * application, to Qt sheets on the requesting window.
 */
#include "ui/transfer/editor_picker_glue.h"

#include "core/localized_string.h"
#include "engine/services/editor_picker_services.h"
#include "ui/editor_picker_window_controller.h"
#include "ui/panel_runners.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QFileDialog>

namespace {

QWidget* SheetParent(TransferWindow* tw)
{
    // A null window gives a null parent, so ControllerOf is not called without a window.
    return tw != nullptr ? ControllerOf(tw) : nullptr;
}

class QtEditorPickerServices final : public EditorPickerServices {
public:
    // The call inside needs its leading "::", as the plain name would find this method and not the
    // free function.
    void ShowEditorPickerSheet(TransferWindow* tw, const std::vector<AbstractType>& types, bool singleType,
                               const std::optional<Utilities::ApplicationRef>& defaultEditor, Handler handler) override
    {
        ::ShowEditorPickerSheet(SheetParent(tw), types, singleType, defaultEditor, std::move(handler));
    }

    void ChooseEditorApplication(TransferWindow* tw, Handler handler) override
    {
        QFileDialog* panel = ChooseApplicationPanel(
            SheetParent(tw), LocalizedString("Choose the application to edit with:", "Choose editor panel message"),
            [handler = std::move(handler)](Utilities::FileRef chosen) {
                // The panel yields a file; the handler takes an application reference made from
                // it.
                handler(Utilities::ApplicationRef(std::move(chosen)));
            });
        panel->setObjectName("chooseEditorPanel");
    }
};

}  // namespace

void InstallEditorPickerGlue()
{
    InstallEditorPickerServices(std::make_unique<QtEditorPickerServices>());
}
