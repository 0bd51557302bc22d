#include "model/coded_url.h"

#include "core/assertion.h"
#include "core/text_encoding_settings.h"
#include "core/throw_with_backtrace.h"
#include "model/protocol.h"
#include "system/text_utilities.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int64_t kMacToUnixSeconds = 2082844800;
constexpr size_t kTerminators = 3;

// The lengths of the three texts, found within the 512 bytes of the record;
// a record built here or read through the checks always has its three
// terminators there, anything else is a failed assertion.
struct StringLengths {
    size_t name, url, extra;
};

StringLengths LengthsOf(const CodedURL& record)
{
    if (MeasureCodedURL(&record, sizeof record) < 0) {
        AssertionFailed("MeasureCodedURL(record) > 0", __func__, __FILE__, __LINE__);
    }
    const char* name = record.strings;
    const size_t n = strnlen(name, kCodedURLStringsSize);
    const size_t u = strnlen(name + n + 1, kCodedURLStringsSize - n - 1);
    const size_t e = strnlen(name + n + 1 + u + 1, kCodedURLStringsSize - n - u - 2);
    return {n, u, e};
}

// Lays out the three texts anew; their lengths with terminators are within
// 512 bytes. The name is cut to nameRoom - 1 bytes at a UTF-8 character.
void Layout(CodedURL& record, const std::string& name, size_t nameRoom, const std::string& url,
            const std::string& extra)
{
    char strings[kCodedURLStringsSize] = {};
    strlcpyUTF8(strings, name.c_str(), nameRoom);
    char* next = strings + std::strlen(strings) + 1;
    std::memcpy(next, url.c_str(), url.size() + 1);
    next += url.size() + 1;
    std::memcpy(next, extra.c_str(), extra.size() + 1);
    std::memcpy(record.strings, strings, sizeof strings);
}

template <class T>
void SwapInPlace(uint8_t* bytes)
{
    std::reverse(bytes, bytes + sizeof(T));
}

}  // namespace

void CodedURLInitHeader(CodedURL& record)
{
    record.date = 0;
    record.size = -1;
    record.connectionOptions = 0;
    record.code = -1;
    record.authentication = uint8_t(LegacyConnectionType::plain);
    record.encrypt = 1;
    std::memset(record.strings, 0, sizeof record.strings);
}

const char* CodedURLName(const CodedURL& record)
{
    return record.strings;
}

const char* CodedURLLocation(const CodedURL& record)
{
    return record.strings + LengthsOf(record).name + 1;
}

const char* CodedURLExtra(const CodedURL& record)
{
    const StringLengths lengths = LengthsOf(record);
    return record.strings + lengths.name + 1 + lengths.url + 1;
}

int16_t CodedURLSize(const CodedURL& record)
{
    const long length = MeasureCodedURL(&record, sizeof record);
    if (length < 0) AssertionFailed("CodedURLSize(record) > 0", __func__, __FILE__, __LINE__);
    return int16_t(length);
}

long MeasureCodedURL(const void* bytes, size_t available)
{
    const size_t limit = std::min(available, kCodedURLMaxSize);
    if (limit < kCodedURLHeaderSize + kTerminators) return -1;
    const auto* strings = static_cast<const char*>(bytes) + kCodedURLHeaderSize;
    const size_t room = limit - kCodedURLHeaderSize;
    size_t offset = 0;
    for (size_t i = 0; i < kTerminators; ++i) {
        const void* terminator = offset < room ? std::memchr(strings + offset, 0, room - offset) : nullptr;
        if (!terminator) return -1;
        offset = size_t(static_cast<const char*>(terminator) - strings) + 1;
    }
    return long(kCodedURLHeaderSize + offset);
}

void SwapCodedURLHeader(void* record)
{
    auto* bytes = static_cast<uint8_t*>(record);
    SwapInPlace<int64_t>(bytes + offsetof(CodedURL, date));
    SwapInPlace<int64_t>(bytes + offsetof(CodedURL, size));
    SwapInPlace<uint64_t>(bytes + offsetof(CodedURL, connectionOptions));
    SwapInPlace<int16_t>(bytes + offsetof(CodedURL, code));
}

void CodedURLSetName(CodedURL& record, const std::string& name)
{
    const StringLengths lengths = LengthsOf(record);
    const std::string url = CodedURLLocation(record);
    const std::string extra = CodedURLExtra(record);
    const size_t room = std::min(name.size() + 1, kCodedURLStringsSize - 2 - lengths.url - lengths.extra);
    Layout(record, name, room, url, extra);
}

bool CodedURLSetLocation(CodedURL& record, const std::string& url)
{
    const std::string name = CodedURLName(record);
    const std::string extra = CodedURLExtra(record);
    // An address with a NUL inside would read back cut short.
    if (url.find('\0') != std::string::npos) return false;
    if (url.size() + extra.size() + kTerminators > kCodedURLStringsSize) return false;
    // A cut address would lead somewhere else: the label gives way instead.
    const size_t nameRoom = std::min(name.size() + 1, kCodedURLStringsSize - 2 - url.size() - extra.size());
    Layout(record, name, nameRoom, url, extra);
    return true;
}

std::optional<CodedURL> CodedURLFromBytes(const void* bytes, size_t size)
{
    const long length = MeasureCodedURL(bytes, size);
    if (length < 0) return std::nullopt;
    CodedURL record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, bytes, size_t(length));
    return record;
}

RemoteItemSpecPtr RemoteItemSpecFromCodedURL(const CodedURL& record)
{
    const Utilities::required_ptr<SecurityOptions> options =
        SecurityOptionsFromLegacy(LegacyConnectionType(record.authentication), record.encrypt);
    const Utilities::TextEncodingList encodings(Utilities::encodingUTF8, Utilities::CurrentPreferredEncoding(),
                                                Utilities::encodingMacRoman);
    auto spec = boost::make_shared<RemoteItemSpec>(CodedURLLocation(record), encodings, options.get_shared(),
                                                   std::vector<const IProtocol*>{});
    const boost::shared_ptr<RemoteItemInfo> info = spec->GetInfoPtr();
    switch (record.code) {
    case -1: info->SetKindUnknown(); break;
    case 1: info->SetIsFolder(true); break;
    case 3: info->SetIsFile(true); break;
    case 4: info->SetIsAlias(true); break;
    default: break;  // the parser's kind stands
    }
    // The facts hold seconds since 1970 and sizes without a sign: a date
    // before 1970 or a negative size from a damaged record stays unknown.
    if (record.date != 0 && record.date >= kMacToUnixSeconds) {
        info->SetModificationTime(uint64_t(record.date - kMacToUnixSeconds));
    }
    if (record.size >= 0) info->SetSize(uint64_t(record.size));
    return spec;
}

CodedURL CodedURLFromRemoteItemSpec(RemoteItemSpecConstPtr spec, bool includePassword)
{
    if (!spec) AssertionFailed("inSpec", __func__, __FILE__, __LINE__);
    CodedURL record;
    CodedURLInitHeader(record);
    const std::string name = spec->GetName();
    CodedURLSetName(record, name.empty() ? spec->GetHost() : name);
    // An address from outside (a dropped item, a command text) can be too
    // long: that is a failed request, not a broken invariant.
    if (!CodedURLSetLocation(record, spec->GetURLString(Utilities::encodingUTF8, includePassword, false))) {
        ThrowWithBacktrace(std::runtime_error("The address is too long for an address record"));
    }
    LegacyConnectionType authentication;
    SecurityOptionsToLegacy(spec->GetSecurityOptions(), authentication, record.encrypt);
    record.authentication = uint8_t(authentication);

    const Utilities::required_ptr<const RemoteItemInfo> info = spec->GetInfo();
    if (info->IsFolder()) {
        record.code = 1;
    } else if (info->IsFile() || info->IsAlias()) {
        record.code = 3;
    } else {
        record.code = spec->GetPath().empty() ? 1 : -1;
    }
    // Values the signed fields cannot hold stay unknown.
    if (const auto time = info->GetModificationTime(); time && *time <= uint64_t(INT64_MAX - kMacToUnixSeconds)) {
        record.date = int64_t(*time) + kMacToUnixSeconds;
    }
    if (const auto size = info->GetSize(); size && *size <= uint64_t(INT64_MAX)) record.size = int64_t(*size);
    return record;
}

CodedURLList::CodedURLList() : mList(MeasureCodedURL, SwapCodedURLHeader) {}

bool CodedURLList::Get(int32_t position, CodedURL& record) const
{
    return mList.GetRecord(position, sizeof record, &record);
}

void CodedURLList::Append(const CodedURL& record, uint32_t& identifier)
{
    if (mList.InsertRecord(Count() + 1, &record, sizeof record, identifier) < 0) {
        AssertionFailed("MeasureCodedURL(record) > 0", __func__, __FILE__, __LINE__);
    }
}

int16_t CodedURLList::ReadFromHandle(Handle flat)
{
    const int16_t result = mList.LoadFlat(flat, kCodedURLListTag);
    return result != 0 ? result : CheckAddresses();
}

int16_t CodedURLList::ReadFromBytes(const uint8_t* bytes, size_t size)
{
    const int16_t result = mList.LoadFlat(bytes, size, kCodedURLListTag);
    return result != 0 ? result : CheckAddresses();
}

int16_t CodedURLList::CheckAddresses()
{
    const std::vector<const IProtocol*> fileTransfer;
    // Last first, so that removals leave the positions still to visit alone.
    for (int32_t position = Count(); position >= 1; --position) {
        CodedURL record;
        if (!Get(position, record)) continue;
        const std::string url = CodedURLLocation(record);
        if (RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, fileTransfer)) {
            continue;
        }
        const RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(
            url, Utilities::TextEncodingList(Utilities::CurrentPreferredEncoding()), nullptr, fileTransfer);
        if (!spec) {
            mList.RemoveRecord(position, 0, nullptr);
            continue;
        }
        // A record whose UTF-8 address no longer fits stays as it was: it
        // still reads in the preferred encoding.
        if (CodedURLSetLocation(record, spec->GetURLString(Utilities::encodingUTF8, true, false))) {
            mList.ReplaceRecord(mList.GetRecordID(position), &record, sizeof record);
        }
    }
    return 0;
}

std::string FlatCodedURLList(const CodedURLList& list)
{
    std::string flat = {char(kCodedURLListTag >> 24), char(kCodedURLListTag >> 16 & 0xff),
                        char(kCodedURLListTag >> 8 & 0xff), char(kCodedURLListTag & 0xff)};
    for (int32_t position = 1; position <= list.Count(); ++position) {
        CodedURL record;
        list.Get(position, record);
        const int16_t length = CodedURLSize(record);
        SwapCodedURLHeader(&record);
        flat.append(reinterpret_cast<const char*>(&record), size_t(length));
    }
    return flat;
}
