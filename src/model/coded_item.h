// One row of a listing: the facts of one directory entry (its raw name bytes
// and the record's other fields) and what a file list shows of them, the
// display name, date, kind text and icon, made on first use and kept. Rows
// are shared: copies of a list hold the same CodedItem objects, so a kind
// looked up again is seen through every list. Main thread only.
//
// Use: CodedItem::FromCodedFFname for a row of a record, ToCodedFFname to
// write it back; the Compare* functions are the orders of the file list's
// columns (model/coded_item_sort.h chooses among them).
#pragma once

#include "model/coded_ffname.h"
#include "platform/value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Utilities {
class Icon;
}

class CodedItem;
using CodedItemPtr = std::shared_ptr<CodedItem>;

// The preferences that shape name order, read once per operation rather
// than once per comparison.
struct NameOrder {
    bool foldersFirst = false;   // "FoldersFirstSorting"
    bool caseSensitive = false;  // "CaseSensitiveNames"

    static NameOrder FromPreferences();
};

class CodedItem {
public:
    CodedItem() = default;
    // The name bytes up to the first zero byte; every other field copied.
    static CodedItemPtr FromCodedFFname(const CodedFFname& entry);
    // Clears the record, then the name (cut to 511 bytes and a zero byte
    // when longer) and every other field.
    void ToCodedFFname(CodedFFname& entry) const;
    CodedFFname ToCodedFFname() const;

    // ---- Stored facts ----
    // The name as the server sent it, without a terminating zero byte.
    const std::string& GetRawName() const { return mRawName; }
    void SetRawName(std::string rawName);
    int64_t GetLDate() const { return mLDate; }
    void SetLDate(int64_t ldate) { mLDate = ldate; }
    int64_t GetSize() const { return mSize; }
    void SetSize(int64_t size) { mSize = size; }
    uint32_t GetPermissions() const { return mPermissions; }
    void SetPermissions(uint32_t permissions) { mPermissions = permissions; }
    // The stored kind index: 0 not computed yet, -1 no kind text.
    int32_t GetKindIndex() const { return mKindIndex; }
    void SetKindIndex(int32_t kindIndex) { mKindIndex = kindIndex; }
    uint32_t GetOwnerIndex() const { return mOwnerIndex; }
    void SetOwnerIndex(uint32_t ownerIndex) { mOwnerIndex = ownerIndex; }
    uint32_t GetGroupIndex() const { return mGroupIndex; }
    void SetGroupIndex(uint32_t groupIndex) { mGroupIndex = groupIndex; }
    int16_t GetCode() const { return mCode; }
    void SetCode(int16_t code) { mCode = code; }
    uint8_t GetAuthentication() const { return mAuthentication; }
    void SetAuthentication(uint8_t authentication) { mAuthentication = authentication; }
    int8_t GetEncrypt() const { return mEncrypt; }
    void SetEncrypt(int8_t encrypt) { mEncrypt = encrypt; }

    // ---- What a file list shows ----
    // The raw name read in the preferred text encoding, else as Mac Roman
    // (UTF-8).
    const std::string& GetName() const;
    platform::DateRef GetDate() const;
    // The kind text (UTF-8), empty when there is none; the first call looks
    // the kind up and stores its index.
    std::string GetKind() const;
    // The kind index, looked up when not computed yet; -1 when none.
    int32_t ResolvedKindIndex() const;
    // The entry's icon; null when it cannot be made.
    std::shared_ptr<const Utilities::Icon> GetIcon() const;

    // ---- Orders: -1, 0 or 1 as this item goes before, with or after other ----
    int CompareByName(const CodedItem& other) const { return CompareByName(other, NameOrder::FromPreferences()); }
    int ReverseCompareByName(const CodedItem& other) const { return -CompareByName(other); }
    int CompareByKind(const CodedItem& other) const { return CompareByKind(other, NameOrder::FromPreferences()); }
    int CompareBySize(const CodedItem& other) const { return CompareBySize(other, NameOrder::FromPreferences()); }
    int CompareByDate(const CodedItem& other) const { return CompareByDate(other, NameOrder::FromPreferences()); }

    // The same with the preferences already read. Names equal under the
    // collation are ordered by their bytes, so two different names are never
    // the same entry.
    int CompareByName(const CodedItem& other, const NameOrder& order) const;
    int CompareByKind(const CodedItem& other, const NameOrder& order) const;
    int CompareBySize(const CodedItem& other, const NameOrder& order) const;
    int CompareByDate(const CodedItem& other, const NameOrder& order) const;
    // The display name against a typed name whose key is given, for
    // type-select: -1, 0 or 1 as this name goes before, with or after it.
    int CompareNameWithKey(const std::string& key, const std::string& utf8, bool caseSensitive) const;

    // The collation key of the display name (made on first use).
    const std::string& NameKey(bool caseSensitive) const;
    // The collation key of the kind text; empty when there is none.
    const std::string& KindKey() const;

private:
    void ForgetNameCaches();

    std::string mRawName;
    int64_t mLDate = 0;
    int64_t mSize = 0;
    uint32_t mPermissions = 0;
    mutable int32_t mKindIndex = 0;  // resolved on first use of the kind
    uint32_t mOwnerIndex = 0;
    uint32_t mGroupIndex = 0;
    int16_t mCode = 0;
    uint8_t mAuthentication = 0;
    int8_t mEncrypt = 0;

    // Made from mRawName on first use; emptied when the name changes.
    mutable std::string mName;
    mutable std::string mStandardKey;
    mutable std::string mCaseSensitiveKey;
    mutable bool mHasName = false;
    mutable bool mHasStandardKey = false;
    mutable bool mHasCaseSensitiveKey = false;
};
