#include "ui/shortcuts/document_icon_drag.h"

#include "core/exception_logging.h"
#include "ui/shortcuts/direct_save_mime_data.h"
#include "ui/shortcuts/direct_save_x11.h"
#include "ui/shortcuts/shortcut_pasteboard_writers.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include <boost/make_shared.hpp>

namespace {

ShortcutPromiseDragSource& Source()
{
    return DocumentIconDragSource();
}

bool RunDrag(QWidget* from, const std::vector<ItemAccessSpecPtr>& items, const QPixmap& icon)
{
    QMimeData* data = DocumentIconDragData(items);
    if (data == nullptr) return false;
    auto* drag = new QDrag(from);
    drag->setMimeData(data);
    if (!icon.isNull()) drag->setPixmap(icon);
    DirectSaveMimeData::OfferNameWhenDragRuns(data);
    drag->exec(Qt::CopyAction);
    return true;
}

}  // namespace

ShortcutPromiseDragSource& DocumentIconDragSource()
{
    static HeldPromiseDragSource source;  // the icons' windows are no drag source of their own
    return source;
}

QMimeData* DocumentIconDragData(const std::vector<ItemAccessSpecPtr>& items)
{
    std::vector<PasteboardWriterPtr> writers;
    std::shared_ptr<ShortcutPasteboardWriterWithPromise> first;
    for (const ItemAccessSpecPtr& item : items) {
        try {
            if (!item) continue;
            // A temporary shortcut, named after its location.
            auto shortcut = boost::make_shared<Shortcut>(item, std::string());
            auto writer = ShortcutPasteboardWriterWithPromise::writerWithShortcut(shortcut, &Source());
            if (!writer) continue;
            writer->setShortcutDrag();
            if (!first) first = writer;
            writers.push_back(writer);
        } catch (...) {
            LogCurrentException();  // that item is not dragged
        }
    }
    if (writers.empty()) return nullptr;
    QMimeData* data = MimeDataForWriters(writers);
    // One shortcut file stands for all the items: the first one names it.
    if (DirectSaveAvailable()) data = new DirectSaveMimeData(data, first);
    auto info = std::make_shared<ShortcutPromiseInfo>();
    info->draggingPasteboard = data;
    Source().setCurrentPromiseInfo(info);
    return data;
}

void InstallShortcutDocumentIconDrag()
{
    InstallDocumentIconDrag([](QWidget* from, const std::vector<ItemAccessSpecPtr>& items, const QPixmap& icon) {
        try {
            return RunDrag(from, items, icon);
        } catch (...) {
            LogCurrentException();
            return false;
        }
    });
}
