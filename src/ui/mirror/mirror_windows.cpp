// The one mirror window and the engine's way to it.
#include "ui/mirror/mirror_windows.h"

#include "ui/mirror/mirror_window_controller.h"

namespace {

// Routes each request to show the mirror window to the single shared controller, which is made on
// first use. Requests from the engine arrive through this stateless adapter, others through the
// free functions below. Each one seeds the controller before showing it, so the window comes up
// with the new sides and direction.
class MirrorWindowFromEngine : public MirrorWindowServices {
public:
    // A state change of a transfer window changes nothing in this window.
    void MirrorWindowStateChanged(TransferWindow*) override {}
    void ShowMirrorWindow(bool upload, bool deleteStrays) override
    {
        MirrorWindowController& window = SharedMirrorWindowController();
        window.seedWithUpload(upload, deleteStrays);
        window.showWindow();
    }
    // The body needs the leading "::", since the plain name would find this member instead of the
    // free function, which also takes its arguments in another order.
    void ShowMirrorWindowWithFolder(ItemAccessSpecConstPtr location, bool upload, bool deleteStrays,
                                    const std::filesystem::path& folder) override
    {
        ::ShowMirrorWindowWithFolder(location, upload, deleteStrays, Utilities::FileRef(folder.string(), true));
    }
    void ShowMirrorWindowWithAccessSpec(ItemAccessSpecConstPtr location, bool upload, bool deleteStrays) override
    {
        // A transfer window without a location of its folder opens the window empty.
        if (!location) {
            // Upload and the stray setting still reach the window; the return keeps a null
            // location from seedWithAccessSpec.
            ShowMirrorWindow(upload, deleteStrays);
            return;
        }
        MirrorWindowController& window = SharedMirrorWindowController();
        window.seedWithAccessSpec(std::move(location), upload, deleteStrays);
        window.showWindow();
    }
    void ShowMirrorWindowWithAccessSpecs(ItemAccessSpecConstPtr left, ItemAccessSpecConstPtr right, bool leftToRight,
                                         bool deleteStrays) override
    {
        MirrorWindowController& window = SharedMirrorWindowController();
        window.seedWithLeftAccessSpec(std::move(left), std::move(right), leftToRight, deleteStrays);
        window.showWindow();
    }
};

}  // namespace

// The first call builds a QWidget, so the QApplication must already exist. Holding a plain pointer
// means no destructor runs at exit, when the application object may be gone.
MirrorWindowController& SharedMirrorWindowController()
{
    // Never released: closing the window only hides it.
    static MirrorWindowController* controller = new MirrorWindowController();
    return *controller;
}

void ShowMirrorWindowWithFolder(ItemAccessSpecConstPtr spec, bool upload, bool deleteStrays,
                                const Utilities::FileRef& folder)
{
    MirrorWindowController& window = SharedMirrorWindowController();
    window.seedWithFolder(folder, std::move(spec), upload, deleteStrays);
    window.showWindow();
}

bool IsMirrorWindowVisible() { return SharedMirrorWindowController().isVisible(); }

// Ownership of the adapter passes to the engine. The window itself is not built here, but by the
// first request or visibility check.
void InstallMirrorWindow() { InstallMirrorWindowServices(std::make_unique<MirrorWindowFromEngine>()); }
