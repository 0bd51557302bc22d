// The window's transfer-status entry as a download's decoder holds it: an
// opaque handle, of the decoder's own type, that comes back unchanged to
// the engine's download glue when the decoder learns or restores the
// download's format. Kept apart from the decoder's headers, whose name for
// the handle is also the name of the window glue's status functions.
#pragma once

struct TransferWindow;

// The window's status entry; null when the window has none.
void* DownloadStatusOfWindow(TransferWindow* tw);
// Shows the download's format on the entry the handle names.
void SetDownloadStatusFormat(void* status, short format);

// Installs the decoders' glue of the engine (start-up): formats reach the
// window's status entry, finished files are post-processed and listed,
// changed resume records refresh the windows.
void InstallEngineDownloadGlue();
