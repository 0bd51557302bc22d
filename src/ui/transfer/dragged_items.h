// What a drag or the clipboard carries into a transfer window, read from
// its QMimeData: local files (text/uri-list) and the records of remote items
// and shortcuts under the shortcut type, back to back. Programs on Linux
// offer files as paths, never as promises of files yet to be written.
#pragma once

#include "model/coded_ffname.h"
#include "model/remote_item_spec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

class QMimeData;
struct TransferWindow;

inline const QString kRemoteItemMimeType = QStringLiteral("com.ludralabs.ludra.pasteboard.RemoteItem");
inline const QString kShortcutMimeType = QStringLiteral("com.ludralabs.ludra.pasteboard.Shortcut");
inline const QString kUriListMimeType = QStringLiteral("text/uri-list");

// One dragged or pasted shortcut record, its bytes exactly as read.
class LudraShortcutPasteboardReading {
public:
    explicit LudraShortcutPasteboardReading(QByteArray data) : mData(std::move(data)) {}

    static QStringList readableTypesForPasteboard() { return {kShortcutMimeType}; }

    const QByteArray& data() const { return mData; }
    void setData(QByteArray data) { mData = std::move(data); }

    // Date, size, kind and security bytes of the header; the name holds the
    // record's address. A cleared record when the data is no whole record or
    // its address does not fit a name (an address is never cut).
    CodedFFname codedFFname() const;
    // The record's address parsed in UTF-8; empty when it does not parse.
    RemoteItemSpecPtr remoteItem() const;

private:
    QByteArray mData;
};

// The shortcut records under the shortcut type, split where each record
// ends; a damaged tail ends the list.
std::vector<LudraShortcutPasteboardReading> ShortcutRecordsOf(const QMimeData& data);
// The local files of the file URLs, in their order; other URLs are skipped.
std::vector<std::filesystem::path> LocalFilesOf(const QMimeData& data);
// The number of file URLs, local or not.
size_t FileURLCountOf(const QMimeData& data);

// Whether the record's item lies on the window's server and account:
// protocol, host and user (ignoring ASCII case), port, and a window that
// has logged in (its home folder is known).
bool RemoteItemIsOnWindowServer(TransferWindow* tw, const RemoteItemSpecPtr& item);
