// Dragging the window's document icon drags the inspected items: through
// the installed document-icon drag, else as the addresses of the items
// without any password.
#include "ui/info/info_window_controller.h"

#include "core/exception_logging.h"
#include "model/item_access_writers.h"
#include "ui/transfer/shortcut_pasteboard_writer.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

void InfoWindowController::startDocumentDrag()
{
    try {
        if (mItems.empty() || RunDocumentIconDrag(this, mItems, mHeaderIcon->pixmap())) return;
        QList<QUrl> urls;
        QStringList lines;
        for (const ItemAccessSpecPtr& item : mItems) {
            const std::string address = ItemAccessSpecWithoutPassword(item)->GetRemoteItemSpec()->GetURLString(
                Utilities::encodingUTF8, false, false);
            urls.push_back(QUrl(QString::fromStdString(address)));
            lines.push_back(QString::fromStdString(address));
        }
        if (urls.isEmpty()) return;
        auto* data = new QMimeData;
        data->setUrls(urls);
        data->setText(lines.join('\n'));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(mHeaderIcon->pixmap());
        drag->exec(Qt::CopyAction);
    } catch (...) {
        LogCurrentException();
    }
}
