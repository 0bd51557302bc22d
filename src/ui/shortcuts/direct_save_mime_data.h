// The data of a drag of one promised item, which a file manager may also
// take by direct save: it names the file, the promise is kept there, and
// only then does the drag answer "S" ("E" when the promise failed, "F" when
// the address is no file of this machine, so that the other data serve).
#pragma once

#include "ui/shortcuts/shortcut_pasteboard_writers.h"

#include <QMimeData>

#include <memory>
#include <optional>

class DirectSaveMimeData final : public QMimeData {
public:
    // Takes over the formats and data of `data`, which it deletes.
    DirectSaveMimeData(QMimeData* data, std::shared_ptr<ShortcutPasteboardWriterWithPromise> writer);

    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;

    // Proposes the item's file name to the receiver; called once the drag runs.
    void offerName() const;
    // For data about to be dragged: offers its name once the drag runs, if
    // it is direct-save data.
    static void OfferNameWhenDragRuns(QMimeData* data);

    // The answer to a receiver that wrote back `address` (file://host/path):
    // the promise is kept at that path before this returns.
    QByteArray saveTo(const QByteArray& address) const;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override;

private:
    std::shared_ptr<ShortcutPasteboardWriterWithPromise> mWriter;
    mutable std::optional<QByteArray> mAnswer;
};
