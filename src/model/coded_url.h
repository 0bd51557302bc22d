// The packed address record of earlier versions: a 28-byte header (date,
// size, connection options, kind code and the legacy security bytes) and
// three NUL-terminated texts, the label, the address and an extra text that
// every operation carries unchanged. A record is at most 540 bytes; flat
// 'URL2' lists hold records back to back after their tag, with the header's
// numbers most significant byte first.
//
// Use: CodedURLInitHeader, then CodedURLSetName / CodedURLSetLocation; or
// CodedURLFromRemoteItemSpec and back with RemoteItemSpecFromCodedURL. Bytes
// from outside (a pasteboard, a file) become a record only through
// CodedURLFromBytes or a CodedURLList load, which check every record.
#pragma once

#include "model/generic_item_list.h"
#include "model/remote_item_spec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr size_t kCodedURLHeaderSize = 28;
inline constexpr size_t kCodedURLStringsSize = 512;
inline constexpr size_t kCodedURLMaxSize = kCodedURLHeaderSize + kCodedURLStringsSize;
// 'URL2', the tag of a flat list.
inline constexpr uint32_t kCodedURLListTag = 0x55524C32;

#pragma pack(push, 1)
struct CodedURL {
    int64_t date;                // seconds since 1904; 0 unknown
    int64_t size;                // bytes; -1 unknown
    uint64_t connectionOptions;  // low 32 bits: the retry count
    int16_t code;                // -1 unknown, 1 folder, 3 file, 4 alias
    uint8_t authentication;      // LegacyConnectionType
    uint8_t encrypt;
    char strings[kCodedURLStringsSize];  // name, URL, extra, each NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(CodedURL) == kCodedURLMaxSize);
static_assert(offsetof(CodedURL, strings) == kCodedURLHeaderSize);

// Date 0, size -1, options 0, code -1, plain authentication, encrypt 1 and
// three empty texts: 31 bytes.
void CodedURLInitHeader(CodedURL& record);
const char* CodedURLName(const CodedURL& record);
const char* CodedURLLocation(const CodedURL& record);
const char* CodedURLExtra(const CodedURL& record);
// 28 + the three texts with their terminators.
int16_t CodedURLSize(const CodedURL& record);
// The length of the record at the bytes when it lies whole within them and
// within 540 bytes, all three terminators included; -1 otherwise.
long MeasureCodedURL(const void* bytes, size_t available);
// Reverses the byte order of the date, size, options and code.
void SwapCodedURLHeader(void* record);

// Replaces the label, cut at a UTF-8 character so that the three texts keep
// within 512 bytes; the address and the extra text move behind it.
void CodedURLSetName(CodedURL& record, const std::string& name);
// Replaces the address. An address is never cut: when it does not fit beside
// the label, the label is cut first; false, and the record unchanged, when
// it does not fit even beside an empty label.
bool CodedURLSetLocation(CodedURL& record, const std::string& url);

// A record from outside bytes in the machine's byte order; nothing unless
// the bytes hold one whole record (MeasureCodedURL).
std::optional<CodedURL> CodedURLFromBytes(const void* bytes, size_t size);

// The location of the record: its address text parsed in UTF-8, the
// preferred encoding or Mac Roman with the record's security options, and
// its kind, date and size from the header. Throws the URLParseError of an
// address that does not parse.
RemoteItemSpecPtr RemoteItemSpecFromCodedURL(const CodedURL& record);
// The record of a location: its name (the host for a server's home folder),
// its address in UTF-8, its security bytes, kind, date and size. Throws
// std::runtime_error when the address does not fit a record.
CodedURL CodedURLFromRemoteItemSpec(RemoteItemSpecConstPtr spec, bool includePassword);

// Records in a GenericItemList, loaded from flat 'URL2' lists.
class CodedURLList {
public:
    CodedURLList();

    int32_t Count() const { return mList.Count(); }
    // The record at the 1-based position; false outside the list.
    bool Get(int32_t position, CodedURL& record) const;
    void Append(const CodedURL& record, uint32_t& identifier);
    // Loads a flat list, then keeps each record whose address parses in
    // UTF-8, rewrites in UTF-8 one that parses only in the preferred
    // encoding, and drops the others. -50 for a missing tag or a damaged
    // record, and then the list is unchanged.
    int16_t ReadFromHandle(Handle flat);
    int16_t ReadFromBytes(const uint8_t* bytes, size_t size);

    const GenericItemList& Items() const { return mList; }

private:
    int16_t CheckAddresses();

    GenericItemList mList;
};

// The flat 'URL2' form of the records, in list order.
std::string FlatCodedURLList(const CodedURLList& list);
