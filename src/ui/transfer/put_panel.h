// The put panel: a window-modal chooser that takes local files and folders
// together (one selection of both), with the upload format, what to do
// when the server already has a file of that name, hidden files shown or
// not, and the name a single file is put under. Its answer goes to the
// engine's completion on a later turn of the event loop.
#pragma once

#include "engine/files/put_entry_points.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class QWidget;

struct PutPanelOptions {
    std::string host;
    bool storeUniqueSupported = false;
    // What the server takes of the Macintosh formats; kept for the
    // automatic choice, which does not depend on them today.
    bool macBinarySupported = false;
    bool appleSingleSupported = false;
    int32_t serverType = 0;  // 0 for a shortcut's location
    int initialFormatCode = 9;  // codes without an item open on Automatic (9)
};

void ShowPutPanel(QWidget* window, const PutPanelOptions& options, PutPanelCompletion completion);

// The format code of a pop-up tag and back: 1, 3, 4, 5, 6 and 9 stand for
// themselves; every other value is Automatic (9).
int FormatCodeFromTag(int tag);
int TagFromFormatCode(int code);
// Drops the items inside another chosen folder, then orders the rest by
// descending name (digit runs by value, case ignored).
std::vector<std::filesystem::path> PutItemsInSendingOrder(std::vector<std::filesystem::path> items);

class QtPutPanels final : public PutPanels {
public:
    void put_panel_for_window(TransferWindow* tw, PutPanelCompletion completion) override;
    // `shortcut_window` is the shortcut list's window (a QWidget).
    void put_panel_for_shortcut(void* shortcut_window, const ItemAccessSpecConstPtr& spec,
                                PutPanelCompletion completion) override;
};
