#include "ui/transfer/untitled_shortcut_list.h"

#include "engine/services/item_records.h"
#include "platform/system_log.h"
#include "ui/guarded_connect.h"
#include "ui/transfer/transfer_window_glue_qt.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

UntitledShortcutListOpener& InstalledOpener()
{
    static auto* opener = new UntitledShortcutListOpener;  // lives for the whole run
    return *opener;
}

}  // namespace

void InstallUntitledShortcutListOpener(UntitledShortcutListOpener opener) { InstalledOpener() = std::move(opener); }

CodedURLList ItemRecordsForPaths(TransferWindow* tw, const std::vector<std::string>& paths)
{
    CodedURLList records;
    for (const std::string& path : paths) {
        CodedURL record;
        MakeItemRecordForPath(path, tw, record);
        // A record that could not be made keeps an empty address.
        if (CodedURLLocation(record)[0] == '\0') continue;
        uint32_t identifier = 0;
        records.Append(record, identifier);
    }
    return records;
}

void QtTransferWindowGlue::OpenUntitledShortcutList(TransferWindow* tw, const std::string& title,
                                                    const std::vector<std::string>& paths)
{
    if (!InstalledOpener()) {
        platform::SystemLog(platform::kLogSubsystem, "transfer-window", platform::LogLevel::Info,
                            "Open the untitled shortcut list " + title + ": no shortcut windows in this build");
        return;
    }
    // The records are made now, from the window as the step left it; the
    // window opens on a later turn, outside the engine's step.
    const CodedURLList records = ItemRecordsForPaths(tw, paths);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       Guarded([title, records] { InstalledOpener()(title, records); }));
}
