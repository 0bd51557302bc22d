// The clipboard and drag form of a shortcut (a saved connection, or a
// remote item wrapped in a temporary shortcut): its packed address record,
// without the password, under the shortcut type (and the remote-item type
// when asked for), and its address as plain text. Records of several
// writers go back to back under one type; their texts one to a line.
#pragma once

#include "model/item_access_spec.h"
#include "model/shortcut_services.h"
#include "shortcuts/shortcut.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <vector>

class QMimeData;
class QPixmap;
class QWidget;

class ShortcutPasteboardWriterWithoutPromise final : public PasteboardWriter {
public:
    ShortcutPasteboardWriterWithoutPromise(ShortcutPtr shortcut, bool includeRemoteItem, bool preferWebUrl);

    QStringList writableTypes() const;
    // Empty for a type the writer does not offer. Built on first request.
    QByteArray dataForType(const QString& type) const;

private:
    ShortcutPtr mShortcut;
    bool mIncludeRemoteItem;
    bool mPreferWebUrl;
    mutable QByteArray mRecord;
    mutable QByteArray mText;
};

// A writer that offers, beside what it adds, a promise-free writer's data.
class ShortcutDataCarrier {
public:
    virtual ~ShortcutDataCarrier() = default;
    virtual const ShortcutPasteboardWriterWithoutPromise& writerWithoutPromise() const = 0;
};

// The writers' data in one QMimeData; writers of another kind are skipped.
QMimeData* MimeDataForWriters(const std::vector<PasteboardWriterPtr>& writers);

// Makes these writers the ones MakeShortcutPasteboardWriter answers (with
// the remote-item type and web addresses preferred, as drags carry them).
void InstallShortcutPasteboardWriters();

// The drag of a window's document icon (the transfer window's Path button,
// the Get Info window's icon): runs the drag of the items from `source` and
// answers true, or false when no such drag is installed (the window then
// drags its own data).
using DocumentIconDrag =
    std::function<bool(QWidget* source, const std::vector<ItemAccessSpecPtr>& items, const QPixmap& icon)>;
void InstallDocumentIconDrag(DocumentIconDrag drag);
bool RunDocumentIconDrag(QWidget* source, const std::vector<ItemAccessSpecPtr>& items, const QPixmap& icon);
