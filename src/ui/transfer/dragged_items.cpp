/*
 * Reads what a drag or the clipboard offers: the shortcut data is cut into single records, each of
 * which can be turned into a list entry or a remote item, and file URLs become paths. Data that
 * cannot be read yields empty results rather than exceptions from the record parser. A last check
 * tells whether an item belongs to the account a window is logged in to.
 */
#include "ui/transfer/dragged_items.h"

#include "core/text_encoding.h"
#include "engine/window/transfer_window.h"
#include "model/coded_url.h"
#include "model/protocol.h"
#include "model/security_options.h"
#include "platform/system_log.h"

#include <QMimeData>
#include <QUrl>

#include <boost/algorithm/string/predicate.hpp>

#include <cstring>

CodedFFname LudraShortcutPasteboardReading::codedFFname() const
{
    CodedFFname entry;
    const std::optional<CodedURL> record = CodedURLFromBytes(mData.constData(), size_t(mData.size()));
    if (!record) return entry;
    entry.ldate = record->date;
    entry.size = record->size;
    entry.code = record->code;
    entry.authentication = record->authentication;
    entry.encrypt = record->encrypt;
    // A fresh record is returned instead of the one filled so far, so a caller never gets a size
    // and date without a name.
    if (!entry.SetName(CodedURLLocation(*record))) return CodedFFname();
    return entry;
}

RemoteItemSpecPtr LudraShortcutPasteboardReading::remoteItem() const
{
    const std::optional<CodedURL> record = CodedURLFromBytes(mData.constData(), size_t(mData.size()));
    if (!record) return {};
    try {
        return RemoteItemSpec::FromURL(CodedURLLocation(*record), Utilities::TextEncodingList(Utilities::encodingUTF8),
                                       {}, {});
    } catch (...) {
        // An address that does not parse becomes a null pointer, which callers have to test for.
        return {};
    }
}

std::vector<LudraShortcutPasteboardReading> ShortcutRecordsOf(const QMimeData& data)
{
    std::vector<LudraShortcutPasteboardReading> records;
    if (!data.hasFormat(kShortcutMimeType)) return records;
    const QByteArray bytes = data.data(kShortcutMimeType);
    size_t offset = 0;
    // Records carry no count, so each is measured from the current offset. With 300 bytes and
    // records of 120 and 150, the offset goes 0, 120, 270, and 30 leftover bytes that hold no
    // record are logged and dropped. Stopping at a length of zero or less also keeps the loop from
    // standing still.
    while (offset < size_t(bytes.size())) {
        const long length = MeasureCodedURL(bytes.constData() + offset, size_t(bytes.size()) - offset);
        if (length <= 0) {
            platform::SystemLog(platform::kLogSubsystem, "drag", platform::LogLevel::Info,
                                "skipped " + std::to_string(size_t(bytes.size()) - offset) +
                                    " bytes of shortcut data that hold no whole record");
            break;
        }
        records.emplace_back(bytes.mid(qsizetype(offset), qsizetype(length)));
        offset += size_t(length);
    }
    return records;
}

std::vector<std::filesystem::path> LocalFilesOf(const QMimeData& data)
{
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    return files;
}

// Counts by the same test as LocalFilesOf, so the result equals the length of that list.
size_t FileURLCountOf(const QMimeData& data)
{
    size_t count = 0;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) ++count;
    return count;
}

bool RemoteItemIsOnWindowServer(TransferWindow* tw, const RemoteItemSpecPtr& item)
{
    if (!item || tw == nullptr) return false;
    const IProtocol& protocol = Deprecated::ProtocolFromAuthCode(LegacyConnectionType(uint8_t(tw->connection_type)));
    // Protocols are compared by address, which works as long as each protocol has one shared
    // object.
    return item->GetProtocol() == &protocol && boost::algorithm::iequals(item->GetHost(), tw->hostname) &&
           item->GetPort() == tw->port_number && boost::algorithm::iequals(item->GetUser(), tw->username) &&
           tw->home_dir[0] != '\0';
}
