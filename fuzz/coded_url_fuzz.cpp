// Packed address records and flat 'URL2' lists from outside (the pasteboard,
// old preference files), and property lists read by the archive reader:
// every record is checked before use, so nothing may crash, read outside the
// input or keep a record longer than 540 bytes. The first byte picks what is
// read.
#include "fuzz/fuzz_support.h"

#include "core/throw_with_backtrace.h"
#include "model/coded_url.h"
#include "model/plist_iarchive.h"
#include "platform/property_list.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string name;
    boost::optional<unsigned long long> size;
    boost::logic::tribool folder = boost::logic::indeterminate;
    unsigned int retries = 0;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & boost::serialization::make_nvp("Name", name);
        archive & boost::serialization::make_nvp("Size", size);
        archive & boost::serialization::make_nvp("Folder", folder);
        archive & boost::serialization::make_nvp("Retries", retries);
    }
};

struct Document {
    std::vector<Item> items;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & boost::serialization::make_nvp("Items", items);
    }
};

void CheckRecord(const CodedURL& record, const char* where)
{
    const int16_t size = CodedURLSize(record);
    if (size < 31 || size_t(size) > kCodedURLMaxSize) fuzz_support::Fail(where, std::to_string(size));
}

void ReadOneRecord(const uint8_t* data, size_t size)
{
    const auto record = CodedURLFromBytes(data, size);
    if (!record) return;
    CheckRecord(*record, "record");
    try {
        const RemoteItemSpecPtr spec = RemoteItemSpecFromCodedURL(*record);
        CheckRecord(CodedURLFromRemoteItemSpec(spec, true), "rebuilt record");
    } catch (const std::exception&) {
        // An address that does not parse, or one too long for a record.
    }
}

void ReadFlatList(const uint8_t* data, size_t size)
{
    CodedURLList list;
    if (list.ReadFromBytes(data, size) != 0) {
        if (list.Count() != 0) fuzz_support::Fail("rejected list", "records kept");
        return;
    }
    for (int32_t position = 1; position <= list.Count(); ++position) {
        CodedURL record;
        if (!list.Get(position, record)) fuzz_support::Fail("flat list", "record unreadable");
        CheckRecord(record, "listed record");
    }
    // What was accepted writes back as a list that reads whole again.
    const std::string flat = FlatCodedURLList(list);
    CodedURLList again;
    if (again.ReadFromBytes(reinterpret_cast<const uint8_t*>(flat.data()), flat.size()) != 0 ||
        again.Count() != list.Count()) {
        fuzz_support::Fail("flat list", "rewritten list does not read back");
    }
}

void ReadArchive(const uint8_t* data, size_t size)
{
    const platform::PropertyListResult plist =
        platform::ReadPropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!plist) return;
    try {
        Document document;
        Utilities::serialization::plist_iarchive archive(plist.value);
        archive >> boost::serialization::make_nvp("Document", document);
    } catch (const std::exception&) {
        // A property list of another shape fails the load.
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    ScopedExceptionLoggingSuppression quiet;
    // The rest is copied so that a read past its end is caught exactly.
    const std::vector<uint8_t> input(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: ReadOneRecord(input.data(), input.size()); break;
    case 1: ReadFlatList(input.data(), input.size()); break;
    default: ReadArchive(input.data(), input.size()); break;
    }
    return 0;
}
