// The drop view's answers to a drag: what it carries decides the operation.
#include "ui/mirror/mirror_setup_view.h"

#include "core/exception_logging.h"
#include "shortcuts/shortcut_conversions.h"
#include "ui/transfer/dragged_items.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>

#include <optional>
#include <vector>

namespace {

// What a drag carries when it is exactly one thing: a local file or folder
// or one shortcut record. Anything else (none, two, a mix) is nothing.
struct DraggedItem {
    std::optional<QUrl> file;
    std::optional<QByteArray> shortcut;
};

std::optional<DraggedItem> TheOneItem(const QMimeData& data)
{
    std::vector<QUrl> files;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile()) files.push_back(url);
        }
    }
    const std::vector<LudraShortcutPasteboardReading> records = ShortcutRecordsOf(data);
    if (files.size() + records.size() != 1) return std::nullopt;
    DraggedItem item;
    if (!files.empty()) item.file = files.front();
    else item.shortcut = records.front().data();
    return item;
}

// Only a folder can be a side of a mirror: a plain file is refused at once.
bool IsLocalFolder(const QUrl& url) { return QFileInfo(url.toLocalFile()).isDir(); }

void OfferLink(QDropEvent* event)
{
    if (event->possibleActions() & Qt::LinkAction) event->setDropAction(Qt::LinkAction);
    event->accept();
}

}  // namespace

MirrorSetupView::MirrorSetupView(QWidget* parent, bool acceptLocalItems)
    : QWidget(parent), mAcceptLocalItems(acceptLocalItems)
{
    setAcceptDrops(true);
}

void MirrorSetupView::setInDrag(bool inDrag)
{
    mInDrag = inDrag;
    update();
}

void MirrorSetupView::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
    const std::optional<DraggedItem> item = TheOneItem(*event->mimeData());
    if (!item) return;
    const bool local = item->file.has_value();
    const bool offered = local ? mAcceptLocalItems && IsLocalFolder(*item->file) : true;
    setInDrag(offered);
    if (!offered) return;
    OfferLink(event);
    if (mDelegate == nullptr) return;
    if (local) mDelegate->localItemDragDidEnterMirrorSetupView(this);
    else mDelegate->remoteItemDragDidEnterMirrorSetupView(this);
}

void MirrorSetupView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    // A view hidden by the switch of its tab has not been left by the drag:
    // the view of the other tab now lies under it.
    if (mDelegate != nullptr && isVisible()) mDelegate->dragDidExitMirrorSetupView(this);
    setInDrag(false);
}

void MirrorSetupView::dropEvent(QDropEvent* event)
{
    setInDrag(false);
    const std::optional<DraggedItem> item = TheOneItem(*event->mimeData());
    if (!item || (item->file && !(mAcceptLocalItems && IsLocalFolder(*item->file)))) {
        event->ignore();
        return;
    }
    OfferLink(event);
    if (mDelegate == nullptr) return;
    // A damaged record or a folder gone meanwhile changes nothing; it must
    // not reach Qt's event loop.
    try {
        if (item->file) {
            mDelegate->mirrorSetupViewDidReceiveLocalItemDrag(this, *item->file);
            return;
        }
        mDelegate->mirrorSetupViewDidReceiveRemoteItemDrag(
            this, ShortcutForPasteboardItem(item->shortcut->constData(), size_t(item->shortcut->size())));
    } catch (...) {
        LogCurrentException();
    }
}
