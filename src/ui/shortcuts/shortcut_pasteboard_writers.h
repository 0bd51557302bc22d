// The drag form of a shortcut: the promise-free writer's data (its record
// under both private types and its address as text) and the promise of a
// file, kept through shortcut_promises.h. A row drag promises the item
// itself; a document-icon drag promises a shortcut file.
#pragma once

#include "ui/shortcuts/shortcut_promises.h"
#include "ui/transfer/shortcut_pasteboard_writer.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <string>

class ShortcutPasteboardWriterWithPromise final : public PasteboardWriter, public ShortcutDataCarrier {
public:
    // None when no file type fits the item.
    static std::shared_ptr<ShortcutPasteboardWriterWithPromise> writerWithShortcut(ShortcutPtr shortcut,
                                                                                   ShortcutPromiseDragSource* source);

    const ShortcutPasteboardWriterWithoutPromise& writerWithoutPromise() const override { return mWithoutPromise; }
    const ShortcutPtr& shortcut() const { return mShortcut; }
    // The MIME type of the promised file: inode/directory for a folder,
    // else the first of the item's type and its ancestors that is a kind of
    // application/octet-stream.
    const QString& fileType() const { return mFileType; }
    bool shortcutDrag() const { return mShortcutDrag; }
    void setShortcutDrag() { mShortcutDrag = true; }
    // The item's name (the host's for a server's top folder); a shortcut
    // drag's file gets ".desktop" as a droplet would.
    std::string fileName() const;

    // The receiver's request for the file at `promised`. A download that
    // fails is written to the transcript and shown, then completed.
    void writePromiseToURL(const std::filesystem::path& promised, PromiseCompletion completion);

private:
    ShortcutPasteboardWriterWithPromise(ShortcutPtr shortcut, ShortcutPromiseDragSource* source, QString fileType);

    ShortcutPtr mShortcut;
    ShortcutPromiseDragSource* mSource;
    ShortcutPasteboardWriterWithoutPromise mWithoutPromise;
    QString mFileType;
    bool mShortcutDrag = false;
};

// Makes promise writers the ones MakeShortcutPasteboardWriter answers (a
// drag source given there is a ShortcutPromiseDragSource), and the
// document-icon drag the shortcut promise's.
void InstallShortcutPromiseWriters();
