#include "ui/transfer/quick_look_glue.h"

#include "engine/services/quick_look_services.h"
#include "engine/window/refresh_windows.h"
#include "ui/quick_look_controller.h"

#include <QUrl>

bool QuickLookAvailable() { return true; }

bool IsQuickLookShowing() { return QuickLookController::sharedController().showing(); }

void CloseQuickLook()
{
    if (!IsQuickLookShowing()) return;
    QuickLookController::sharedController().closePreviewPanel();
    RefreshAllTransferWindowStates();
}

void OpenQuickLook(const std::vector<std::filesystem::path>& files)
{
    QStringList urls;
    for (const std::filesystem::path& file : files) {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        if (url.isValid() && !file.empty()) urls << url.toString();
    }
    QuickLookController::sharedController().openPreviewPanel(urls);
}

namespace {

class PanelQuickLookServices final : public QuickLookServices {
public:
    std::optional<std::filesystem::path> FindItem(const std::string& address, int64_t date, int64_t size) override
    {
        return QuickLookCacheController::Shared()->FindItem(address, date, size);
    }
    void AddItem(const std::string& address, int64_t date, int64_t size, const std::filesystem::path& file) override
    {
        QuickLookCacheController::Shared()->AddItem(file, address, date, size);
    }
    void OpenQuickLook(const std::vector<std::filesystem::path>& files) override { ::OpenQuickLook(files); }
};

}  // namespace

void InstallQuickLookPanel() { InstallQuickLookServices(std::make_unique<PanelQuickLookServices>()); }

void DeleteQuickLookCopies()
{
    CloseQuickLook();
    QuickLookCacheController::Shared()->DeleteAllCachedFiles();
}
