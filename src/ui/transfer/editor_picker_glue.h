// The editor picker and the application panel for one-off editors as the
// engine asks for them (engine/services/editor_picker_services.h): sheets
// on the transfer window of the request. Start-up installs them.
#pragma once

void InstallEditorPickerGlue();
