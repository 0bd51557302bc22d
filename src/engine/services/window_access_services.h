// What the access-description builders of the model read of a transfer
// window (model/transfer_window_services.h), answered from the engine's
// records. Installed at start-up, and by the engine's test fakes.
#pragma once

void InstallEngineTransferWindowServices();
