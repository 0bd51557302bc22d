#include "engine/window/transfer_window.h"

#include "engine/window/engine_clock.h"
#include "engine/services/window_glue.h"
#include "prefs/preferences_table.h"

#include <memory>
#include <new>

TransferWindow* twinds = nullptr;

namespace {

// One program-wide counter: every construction of a slot takes the next
// value, so ids are never reused during a run.
uint32_t sNextWindowID = 1;

struct DownloadModeName {
    uint32_t code;
    const char* name;
};

// The modes by their preference code; 0 is the legacy automatic.
const char* DownloadModeNameForCode(uint32_t code)
{
    static constexpr DownloadModeName kModes[] = {{0, "Automatic"}, {1, "Automatic"}, {2, "Text"}, {3, "Binary"}};
    for (const auto& mode : kModes) {
        if (mode.code == code) return mode.name;
    }
    return "Automatic";
}

constexpr uint32_t FourCharCode(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

}  // namespace

TransferWindow::TransferWindow()
    : validate_certificates(ValidateSSLCertificates.Get()),
      download_mode(DownloadModeNameForCode(uint32_t(DefaultDownloadMode.Get()))),
      download_mode_code(uint32_t(DefaultDownloadMode.Get())),
      upload_format(FourCharCode("fAUT")),
      window_id(sNextWindowID++)
{
    cur_name = CodedFFname::None();
    poll_port = PollPort(window_id);
    // The window's errors go to its own sheet; the handler finds the
    // window by id, so it never reaches a later window in this slot.
    error_handler = ErrorHandler([id = window_id] {
        TransferWindow* tw = TransferWindowFromID(id);
        if (tw == nullptr) throw;
        GetTransferWindowGlue().HandleWindowException(tw);
    });
}

TransferWindow::~TransferWindow()
{
    if (wake_timer != 0) GetEngineClock().CancelTimer(wake_timer);
}

void AllocateTransferWindows()
{
    if (twinds != nullptr) return;
    std::allocator<TransferWindow> allocator;
    TransferWindow* table = allocator.allocate(kTransferWindowCount);
    int built = 0;
    try {
        for (; built < kTransferWindowCount; ++built) new (&table[built]) TransferWindow();
    } catch (...) {
        while (built > 0) table[--built].~TransferWindow();
        allocator.deallocate(table, kTransferWindowCount);
        throw;
    }
    twinds = table;
}

void ReconstructTransferWindow(TransferWindow* tw)
{
    tw->~TransferWindow();
    new (tw) TransferWindow();
}

TransferWindow* TransferWindowFromID(uint32_t id)
{
    if (id == 0 || twinds == nullptr) return nullptr;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        if (twinds[slot].window_id == id) return &twinds[slot];
    }
    return nullptr;
}
