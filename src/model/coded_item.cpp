#include "model/coded_item.h"

#include "core/dates1904.h"
#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/interned_string_table.h"
#include "model/listed_names.h"
#include "model/listing_type_services.h"
#include "model/name_collation.h"
#include "prefs/preferences_table.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

int Order(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::string KindText(int32_t kindIndex)
{
    const char* text = kindIndex > 0 ? KindTextTable().StringAt(uint32_t(kindIndex)) : nullptr;
    // Kind texts are the file types' descriptions, already UTF-8.
    return text ? Utilities::FromUTF8OrMacRoman(text) : std::string();
}

// The collation keys of kind texts, by kind index: kinds are few and shared
// by many rows, so each text's key is made once for the run.
const std::string& KindKeyOf(int32_t kindIndex)
{
    // Node-based, so a key handed out stays valid while others are added.
    static std::unordered_map<int32_t, std::string> keys;
    auto found = keys.find(kindIndex);
    if (found == keys.end()) found = keys.emplace(kindIndex, KindCollationKey(KindText(kindIndex))).first;
    return found->second;
}

// The kind index of a name by its code: the folder or the data type of the
// name, and for an alias the alias type's description in its place.
int32_t ComputeKindIndex(const std::string& rawName, int16_t code)
{
    // The file types take names of at most 511 bytes.
    const std::string name = rawName.substr(0, kCodedNameSize - 1);
    int32_t index = 0;
    try {
        KindIndexForFileName(name.c_str(), index, code == FOLDER_FF_CODE);
    } catch (...) {
        // Sorting by kind goes on with an entry that has none.
        LogCurrentException();
        index = 0;
    }
    if (code == ALIAS_FF_CODE) {
        try {
            if (const int32_t alias = AliasKindIndex(); alias > 0) index = alias;
        } catch (...) {
            LogCurrentException();
        }
    }
    // An entry without kind text is not looked up again.
    return index == 0 ? -1 : index;
}

}  // namespace

NameOrder NameOrder::FromPreferences() { return NameOrder{FoldersFirstSorting.Get(), CaseSensitiveNames.Get()}; }

CodedItemPtr CodedItem::FromCodedFFname(const CodedFFname& entry)
{
    auto item = std::make_shared<CodedItem>();
    item->mRawName.assign(entry.name, strnlen(entry.name, sizeof entry.name));
    item->mLDate = entry.ldate;
    item->mSize = entry.size;
    item->mPermissions = entry.permissions;
    item->mKindIndex = entry.kindindex;
    item->mOwnerIndex = entry.ownerindex;
    item->mGroupIndex = entry.groupindex;
    item->mCode = entry.code;
    item->mAuthentication = entry.authentication;
    item->mEncrypt = int8_t(entry.encrypt);
    return item;
}

void CodedItem::ToCodedFFname(CodedFFname& entry) const
{
    entry = CodedFFname();
    const size_t length = std::min(mRawName.size(), kCodedNameSize - 1);
    std::memcpy(entry.name, mRawName.data(), length);
    entry.name[length] = '\0';
    entry.ldate = mLDate;
    entry.size = mSize;
    entry.permissions = mPermissions;
    entry.kindindex = mKindIndex;
    entry.ownerindex = mOwnerIndex;
    entry.groupindex = mGroupIndex;
    entry.code = mCode;
    entry.authentication = mAuthentication;
    entry.encrypt = uint8_t(mEncrypt);
}

CodedFFname CodedItem::ToCodedFFname() const
{
    CodedFFname entry;
    ToCodedFFname(entry);
    return entry;
}

void CodedItem::SetRawName(std::string rawName)
{
    mRawName = std::move(rawName);
    ForgetNameCaches();
}

void CodedItem::ForgetNameCaches()
{
    mHasName = mHasStandardKey = mHasCaseSensitiveKey = false;
    mName.clear();
    mStandardKey.clear();
    mCaseSensitiveKey.clear();
}

std::string ListedNameAsText(const std::string& name)
{
    if (Utilities::IsValidUTF8(name.data(), name.size())) return name;
    return Utilities::FromPreferredEncodingOrMacRoman(name);
}

const std::string& CodedItem::GetName() const
{
    if (!mHasName) {
        mName = ListedNameAsText(mRawName);
        mHasName = true;
    }
    return mName;
}

platform::DateRef CodedItem::GetDate() const { return DateFromMacSeconds(mLDate); }

int32_t CodedItem::ResolvedKindIndex() const
{
    if (mKindIndex == 0) mKindIndex = ComputeKindIndex(mRawName, mCode);
    return mKindIndex;
}

std::string CodedItem::GetKind() const
{
    return KindText(ResolvedKindIndex());
}

std::shared_ptr<const Utilities::Icon> CodedItem::GetIcon() const
{
    try {
        return IconForEntry(mRawName, mCode);
    } catch (...) {
        LogCurrentException();
        return nullptr;
    }
}

const std::string& CodedItem::NameKey(bool caseSensitive) const
{
    if (caseSensitive) {
        if (!mHasCaseSensitiveKey) {
            mCaseSensitiveKey = NameCollationKey(GetName(), ENameCollation::caseSensitive);
            mHasCaseSensitiveKey = true;
        }
        return mCaseSensitiveKey;
    }
    if (!mHasStandardKey) {
        mStandardKey = NameCollationKey(GetName(), ENameCollation::standard);
        mHasStandardKey = true;
    }
    return mStandardKey;
}

const std::string& CodedItem::KindKey() const { return KindKeyOf(ResolvedKindIndex()); }

int CodedItem::CompareByName(const CodedItem& other, const NameOrder& order) const
{
    if (order.foldersFirst) {
        const bool folder = mCode == FOLDER_FF_CODE;
        if (folder != (other.mCode == FOLDER_FF_CODE)) return folder ? -1 : 1;
    }
    if (const int byKey = CompareCollationKeys(NameKey(order.caseSensitive), other.NameKey(order.caseSensitive)))
        return byKey;
    // Equal under the collation ("file01" and "file1", composed and
    // decomposed accents): the bytes decide, so neither hides the other.
    if (const int byName = GetName().compare(other.GetName())) return byName < 0 ? -1 : 1;
    const int byRaw = mRawName.compare(other.mRawName);
    return byRaw < 0 ? -1 : (byRaw > 0 ? 1 : 0);
}

int CodedItem::CompareNameWithKey(const std::string& key, const std::string& utf8, bool caseSensitive) const
{
    if (const int byKey = CompareCollationKeys(NameKey(caseSensitive), key)) return byKey;
    const int byName = GetName().compare(utf8);
    return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

int CodedItem::CompareByKind(const CodedItem& other, const NameOrder& order) const
{
    const int32_t mine = ResolvedKindIndex();
    const int32_t theirs = other.ResolvedKindIndex();
    if (mine != theirs) {
        // Indexes differ but the texts may still be equal without regard to
        // case; -1 (no kind) has the empty key and goes first.
        if (const int byKind = CompareCollationKeys(KindKeyOf(mine), KindKeyOf(theirs))) return byKind;
    }
    return CompareByName(other, order);
}

int CodedItem::CompareBySize(const CodedItem& other, const NameOrder& order) const
{
    if (const int bySize = Order(mSize, other.mSize)) return bySize;
    return -CompareByName(other, order);
}

int CodedItem::CompareByDate(const CodedItem& other, const NameOrder& order) const
{
    if (const int byDate = Order(mLDate, other.mLDate)) return byDate;
    return -CompareByName(other, order);
}
