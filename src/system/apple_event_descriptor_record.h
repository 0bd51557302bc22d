// Apple-event descriptors as values of our own: a four-character type code
// with its data bytes, or a list of descriptors, or a record of descriptors
// under four-character keywords. The program's processes build them, send
// them to each other and read them back; the coercion table
// (apple_event_descriptor_coercion.h) turns one type into another.
//
// A descriptor owns its data: copying one duplicates it, and a descriptor
// leaving its scope disposes of it. The null descriptor has the type 'null'
// and no data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef uint32_t DescType;
typedef uint32_t AEKeyword;
typedef int16_t OSErr;

// A code from its four characters, the first in the most significant byte.
constexpr DescType MakeDescType(const char (&code)[5])
{
    return DescType(uint8_t(code[0])) << 24 | DescType(uint8_t(code[1])) << 16 | DescType(uint8_t(code[2])) << 8 |
           DescType(uint8_t(code[3]));
}

inline constexpr DescType typeNull = MakeDescType("null");
inline constexpr DescType typeWildCard = MakeDescType("****");
inline constexpr DescType typeBest = MakeDescType("best");
inline constexpr DescType typeSInt16 = MakeDescType("shor");
inline constexpr DescType typeSInt32 = MakeDescType("long");
inline constexpr DescType typeUInt32 = MakeDescType("magn");
inline constexpr DescType typeSInt64 = MakeDescType("comp");
inline constexpr DescType typeUInt64 = MakeDescType("ucom");
inline constexpr DescType typeIEEE32BitFloatingPoint = MakeDescType("sing");
inline constexpr DescType typeIEEE64BitFloatingPoint = MakeDescType("doub");
inline constexpr DescType typeLongDateTime = MakeDescType("ldt ");
inline constexpr DescType typeBoolean = MakeDescType("bool");
inline constexpr DescType typeTrue = MakeDescType("true");
inline constexpr DescType typeFalse = MakeDescType("fals");
inline constexpr DescType typeChar = MakeDescType("TEXT");
inline constexpr DescType typeUTF8Text = MakeDescType("utf8");
inline constexpr DescType typeUnicodeText = MakeDescType("utxt");
inline constexpr DescType typeIntlText = MakeDescType("itxt");
inline constexpr DescType typeFSRef = MakeDescType("fsrf");
inline constexpr DescType typeAlias = MakeDescType("alis");
inline constexpr DescType typeFileURL = MakeDescType("furl");
inline constexpr DescType typeType = MakeDescType("type");
inline constexpr DescType typeAEList = MakeDescType("list");
inline constexpr DescType typeAERecord = MakeDescType("reco");
inline constexpr DescType typeObjectSpecifier = MakeDescType("obj ");

// Result codes of the descriptor operations, beside the file system's
// (-43 no such item) and the memory manager's (-109 no block).
inline constexpr OSErr errAECoercionFail = -1700;
inline constexpr OSErr errAEDescNotFound = -1701;
inline constexpr OSErr errAECorruptData = -1702;
inline constexpr OSErr errAEWrongDataType = -1703;
inline constexpr OSErr errAEEventFailed = -10000;
inline constexpr OSErr errAETypeError = -10001;
inline constexpr OSErr errAECantSupplyType = -10009;

class AEDesc {
public:
    // The null descriptor.
    AEDesc() = default;
    // A descriptor of the type holding the bytes.
    AEDesc(DescType type, std::string_view data);
    // An empty list, or an empty record of the type (an Apple event is a
    // record of its own type).
    static AEDesc MakeList();
    static AEDesc MakeRecord(DescType type = typeAERecord);

    DescType Type() const { return mType; }
    bool IsNull() const { return mType == typeNull && mForm == Form::Bytes && mData.empty(); }
    bool IsList() const { return mForm == Form::List; }
    bool IsRecord() const { return mForm == Form::Record; }
    // The bytes of a descriptor that is neither a list nor a record.
    const std::string& Data() const { return mData; }

    // The items of a list or record, numbered from 1; 0 for other descriptors.
    size_t Count() const { return mItems.size(); }
    // Nothing for a number outside 1 to Count().
    const AEDesc* Item(size_t index) const;
    // The keyword of a record's item.
    AEKeyword KeywordAt(size_t index) const;
    // Appends to a list; false (and nothing changes) for other descriptors.
    bool Append(AEDesc item);

    // A record's item under the keyword, or nothing.
    const AEDesc* Find(AEKeyword keyword) const;
    // Puts the item under the keyword, in place of one already there; false
    // (and nothing changes) when this is not a record.
    bool Put(AEKeyword keyword, AEDesc item);

    // Back to the null descriptor.
    void Dispose() { *this = AEDesc(); }

    friend bool operator==(const AEDesc&, const AEDesc&) = default;

private:
    enum class Form { Bytes, List, Record };

    DescType mType = typeNull;
    Form mForm = Form::Bytes;
    std::string mData;
    std::vector<AEDesc> mItems;
    std::vector<AEKeyword> mKeywords;  // a record's, one per item
};

// The descriptor a scope owns: null when made, disposed of when the scope ends.
using AutoAEDesc = AEDesc;
