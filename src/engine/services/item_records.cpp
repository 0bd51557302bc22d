/*
 * Turns a place in a transfer window into a location record or address text by way of an item
 * access spec, which is asked for afresh on each call and then gives the address. The three
 * functions that go through a spec catch whatever that work throws. Unpacking runs the other way:
 * it reads only the record and needs no window.
 */
#include "engine/services/item_records.h"

#include "core/exception_logging.h"
#include "core/text_encoding.h"
#include "core/transcript.h"
#include "model/item_access_spec.h"
#include "model/transfer_window_access.h"
#include "system/text_utilities.h"

#include <cstring>

bool CurrentLocationURL(TransferWindow* tw, char* destination, bool includePassword, size_t size)
{
    try {
        const ItemAccessSpecPtr spec = Deprecated::ItemAccessSpecForTransferWindowCurrentLocation(tw, false);
        const std::string address =
            spec->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, includePassword, false);
        // A cut address names another folder, or carries half a password.
        if (address.size() >= size) return false;
        // The size test above leaves room for the ending NUL, which is copied too: a buffer of
        // 4096 bytes takes an address of at most 4095.
        std::memcpy(destination, address.c_str(), address.size() + 1);
        return true;
    } catch (...) {
        OSStatusFromCurrentException();
        return false;
    }
}

void MakeItemRecordWithURL(const CodedFFname& entry, TransferWindow* tw, CodedURL& record)
{
    try {
        const ItemAccessSpecPtr folder = Deprecated::ItemAccessSpecForTransferWindowCurrentLocation(tw, false);
        // The new record is built in full before it is assigned, so a throw on the way leaves the
        // caller's record as it was.
        record = CodedURLFromItemAccessSpec(ItemAccessSpecForCodedFFname(folder, entry), false);
        // Comes after the assignment, which would replace a name set earlier.
        CodedURLSetName(record, entry.name);
    } catch (...) {
        LogCurrentException();
    }
}

void MakeItemRecordForPath(const std::string& path, TransferWindow* tw, CodedURL& record)
{
    // Done before the calls that may throw, so a failure there leaves a fresh header and not the
    // caller's old one.
    CodedURLInitHeader(record);
    try {
        const ItemAccessSpecPtr spec =
            Deprecated::ItemAccessSpecForTransferWindowPath(tw, path, includePassword_No, false, false);
        const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
        const std::string name = location->GetName();
        CodedURLSetName(record, name.empty() ? location->GetHost() : name);
        const std::string address = location->GetURLString(Utilities::encodingUTF8, false, false);
        if (!CodedURLSetLocation(record, address)) {
            // Never a cut address: it would name another item.
            CodedURLInitHeader(record);
            tprintf("The address of %s does not fit a record\n", path.c_str());
        }
    } catch (...) {
        OSStatusFromCurrentException();
    }
}

void UnpackCodedFFname(const CodedURL& record, CodedFFname& entry)
{
    entry.ldate = record.date;
    entry.size = record.size;
    entry.code = record.code;
    entry.authentication = record.authentication;
    entry.encrypt = record.encrypt;
    strlcpyUTF8(entry.name, CodedURLLocation(record), sizeof entry.name);
}
