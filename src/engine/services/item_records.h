// The window's current folder, one of its listing entries or a path on its
// server as a location record (CodedURL) or as address text, and back from
// a record to the listing entry that stands for its address. None of these
// lets an exception out: a failure is logged and the destination keeps what
// was written before it.
#pragma once

#include "model/coded_ffname.h"
#include "model/coded_url.h"

#include <cstddef>
#include <string>

struct TransferWindow;

// The engine's scratch buffer for addresses.
inline constexpr size_t kLocationURLBufferSize = 4096;

// The address of the window's current folder (work_dir, which must be
// valid) in UTF-8, with the stored password when asked. An address that
// does not fit the buffer is refused: false, and the buffer untouched.
bool CurrentLocationURL(TransferWindow* tw, char* destination, bool includePassword,
                        size_t size = kLocationURLBufferSize);
// The record of an entry of the window's listing; it keeps the entry's
// listed name even where the address would give another one.
void MakeItemRecordWithURL(const CodedFFname& entry, TransferWindow* tw, CodedURL& record);
// The record of a path on the window's server, never with the password; its
// name is the host for the server's top folder.
void MakeItemRecordForPath(const std::string& path, TransferWindow* tw, CodedURL& record);
// The entry that stands for the record's address: date, size, code and
// security bytes from the header, and the address text (not the record's
// name) as its name. Other fields are left alone: callers clear the entry.
void UnpackCodedFFname(const CodedURL& record, CodedFFname& entry);
