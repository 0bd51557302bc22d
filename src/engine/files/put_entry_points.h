// Where uploads start in the windows: the Put command of a transfer window
// and of the shortcut list (both through the put panel), and local items
// dropped on a shortcut. The panel's answer becomes a put command with its
// option flags, handed to the dispatcher.
#pragma once

#include "core/domain_error.h"
#include "engine/services/installed_service.h"
#include "model/coded_ffname.h"
#include "model/item_access_spec.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

struct TransferWindow;

// What the user confirmed in a put panel.
struct PutPanelAnswer {
    bool as_name = false;  // upload one file under `name`
    CodedFFname name;
    std::vector<std::filesystem::path> items;
    int format1 = 0;  // first and second upload formats; 0 the default
    int format2 = 0;
    bool store_unique = false;
    bool resume = false;
};
using PutPanelCompletion = std::function<void(const PutPanelAnswer&)>;

// The put panels, which the windowing library shows; until it installs its
// object no panel appears.
class PutPanels {
public:
    virtual ~PutPanels() = default;
    virtual void put_panel_for_window(TransferWindow*, PutPanelCompletion) {}
    virtual void put_panel_for_shortcut(void* /*shortcut_window*/, const ItemAccessSpecConstPtr&, PutPanelCompletion)
    {
    }
};

inline void InstallPutPanels(std::unique_ptr<PutPanels> panels)
{
    InstalledService<PutPanels>::Install(std::move(panels));
}

// The option word of a panel answer: the formats (five bits each), unique
// names and resuming; every other option off.
uint64_t put_panel_flags(int format1, int format2, bool store_unique, bool resume);

void do_put(TransferWindow* tw);
// The panel's answer for a transfer window: command 8 with the name, else 7.
void put_panel_answer(TransferWindow* tw, const PutPanelAnswer& answer);
void do_put_to_shortcut(void* shortcut_window, const ItemAccessSpecConstPtr& spec);
// The same for a shortcut: the dispatcher finds or opens the window.
void shortcut_put_panel_answer(const ItemAccessSpecConstPtr& spec, const PutPanelAnswer& answer);
// Local items dropped on a shortcut: put with the default options.
int32_t do_drop_on_shortcut(const ItemAccessSpecConstPtr& spec, const std::vector<std::filesystem::path>& items);
