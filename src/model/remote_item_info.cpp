/*
 * Stores, loads and presents the facts about one remote item. The stream constructor and Write
 * mirror each other field by field, so a change of order or type in one has to be made in the
 * other. The kind setters keep two kinds from being true together, and the icon and kind text are
 * chosen from those three states. Both look the type up by the info's name, so SetInfoName comes
 * first.
 */
#include "model/remote_item_info.h"

#include "core/localized_string.h"
#include "types/abstract_type.h"
#include "model/remote_item_spec.h"

using boost::logic::indeterminate;
using boost::logic::tribool;

namespace {

// The value is read only after a true presence flag; an absent fact takes up nothing but its flag
// in the stream.
template <class T, class Read>
std::optional<T> ReadOptional(SizedTextReader& reader, Read read)
{
    bool present = false;
    reader.ReadBool(present);
    if (!present) {
        return std::nullopt;
    }
    T value{};
    (reader.*read)(value);
    return value;
}

tribool ReadTribool(SizedTextReader& reader)
{
    bool known = false;
    reader.ReadBool(known);
    if (!known) {
        return indeterminate;
    }
    bool value = false;
    reader.ReadBool(value);
    return value;
}

// An indeterminate state is written as the single flag false. A known one takes two: true becomes
// true, true and false becomes true, false.
void WriteTribool(SizedTextWriter& writer, tribool value)
{
    const bool known = !indeterminate(value);
    writer.WriteBool(known);
    if (known) {
        writer.WriteBool(bool(value));
    }
}

// Indeterminate converts to false, so an unknown state passes neither this test nor IsFalse.
bool IsTrue(tribool value)
{
    return bool(value);
}

bool IsFalse(tribool value)
{
    return bool(!value);
}

// A known alias does not count as unknown: SetIsAlias(true) makes file and folder false, not
// indeterminate.
bool KindUnknown(const RemoteItemInfo& info)
{
    return indeterminate(info.IsFile()) && indeterminate(info.IsFolder());
}

AbstractType TypeOfItem(const RemoteItemInfo& info)
{
    static const LazyType folderType("public.directory");
    static const LazyType dataType("public.data");
    return AbstractType::TypeForFileName(info.GetName(), IsTrue(info.IsFolder()) ? folderType : dataType);
}

}  // namespace

RemoteItemInfo::RemoteItemInfo(SizedTextReader& reader)
{
    mSize = ReadOptional<uint64_t>(reader, &SizedTextReader::ReadUInt64);
    mOwner = ReadOptional<std::string>(reader, &SizedTextReader::ReadString);
    mGroup = ReadOptional<std::string>(reader, &SizedTextReader::ReadString);
    // Stored as read: records written by this program hold nine bits only.
    mPermissions = ReadOptional<uint16_t>(reader, &SizedTextReader::ReadUInt16);
    mModificationTime = ReadOptional<uint64_t>(reader, &SizedTextReader::ReadUInt64);
    // The setters are not used here, because SetIsFile(indeterminate) would wipe out a folder
    // state just read.
    mFolder = ReadTribool(reader);
    mAlias = ReadTribool(reader);
    mFile = ReadTribool(reader);
}

void RemoteItemInfo::Write(SizedTextWriter& writer) const
{
    writer.WriteBool(mSize.has_value());
    if (mSize) {
        writer.WriteUInt64(*mSize);
    }
    writer.WriteBool(mOwner.has_value());
    if (mOwner) {
        writer.WriteString(*mOwner);
    }
    writer.WriteBool(mGroup.has_value());
    if (mGroup) {
        writer.WriteString(*mGroup);
    }
    writer.WriteBool(mPermissions.has_value());
    if (mPermissions) {
        writer.WriteUInt16(*mPermissions);
    }
    writer.WriteBool(mModificationTime.has_value());
    if (mModificationTime) {
        writer.WriteUInt64(*mModificationTime);
    }
    WriteTribool(writer, mFolder);
    WriteTribool(writer, mAlias);
    WriteTribool(writer, mFile);
}

void RemoteItemInfo::SetIsFolder(tribool folder)
{
    mFolder = folder;
    // Indeterminate clears the other two as well: the item may be a folder but is no alias or
    // file. Only false leaves them as they were.
    if (!IsFalse(folder)) {
        mAlias = false;
        mFile = false;
    }
}

void RemoteItemInfo::SetIsFile(tribool file)
{
    mFile = file;
    if (!IsFalse(file)) {
        mFolder = false;
        mAlias = false;
    }
}

void RemoteItemInfo::SetIsAlias(tribool alias)
{
    mAlias = alias;
    if (!IsFalse(alias)) {
        mFolder = false;
        mFile = false;
    }
}

void RemoteItemInfo::SetKindUnknown()
{
    // Assigned directly, since each setter would turn the other two states to false.
    mFolder = indeterminate;
    mAlias = indeterminate;
    mFile = indeterminate;
}

void SetInfoName(RemoteItemInfo& info, const RemoteItemSpec& spec)
{
    info.SetName(spec.GetName());
}

Utilities::Icon RemoteItemInfoIcon(const RemoteItemInfo& info)
{
    if (KindUnknown(info)) {
        static const Utilities::Icon unknownItem =
            Utilities::LoadBundleIcon(Utilities::MakeFourCharCode("LdRa"), Utilities::MakeFourCharCode("Unkn"), "mysteryitem");
        return unknownItem;
    }
    Utilities::Icon icon = TypeOfItem(info).GetIcon();
    if (IsTrue(info.IsAlias())) {
        static const Utilities::Icon aliasBadge(Utilities::MakeFourCharCode("macs"), Utilities::MakeFourCharCode("abdg"));
        icon = Utilities::CompositeIcons(icon, aliasBadge);
    }
    return icon;
}

std::string RemoteItemInfoKindText(const RemoteItemInfo& info)
{
    // Tested before the type lookup, which would treat an alias as plain data because it is not a
    // known folder.
    if (IsTrue(info.IsAlias())) {
        static const LazyType aliasType("com.ludralabs.alias");
        return aliasType->GetDescription();
    }
    if (KindUnknown(info)) {
        return LocalizedString("Unknown", "Kind string for item that is not a file, not a folder, not an alias");
    }
    return TypeOfItem(info).GetDescription();
}
