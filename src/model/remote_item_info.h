// What the program knows about one remote item apart from its address: size,
// owner, group, permission bits, modification time and whether it is a
// folder, an alias or a file. Any fact may be missing. Every RemoteItemSpec
// owns one; listings fill it in place.
//
// Use: default-construct or read from a sized-text stream, Set... the facts
// that are known, Write to a stream; RemoteItemInfoIcon and
// RemoteItemInfoKindText present it.
#pragma once

#include "system/icon.h"
#include "model/sized_text.h"

#include <boost/logic/tribool.hpp>

#include <cstdint>
#include <optional>
#include <string>

class RemoteItemSpec;

class RemoteItemInfo {
public:
    // Nothing known: no name, every fact absent, the kind indeterminate.
    RemoteItemInfo() = default;
    // Reads one record as Write wrote it; the tri-states are taken as read.
    explicit RemoteItemInfo(SizedTextReader& reader);

    // Writes the record: each fact with its presence flag, then the three
    // kinds. The name is not written.
    void Write(SizedTextWriter& writer) const;

    // The owning spec's name; kept by SetInfoName.
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }

    std::optional<uint64_t> GetSize() const { return mSize; }
    void SetSize(uint64_t size) { mSize = size; }
    std::optional<std::string> GetOwner() const { return mOwner; }
    void SetOwner(const std::string& owner) { mOwner = owner; }
    std::optional<std::string> GetGroup() const { return mGroup; }
    void SetGroup(const std::string& group) { mGroup = group; }
    // The nine Unix permission bits; the setter drops any others.
    std::optional<uint16_t> GetPermissions() const { return mPermissions; }
    void SetPermissions(unsigned int permissions) { mPermissions = uint16_t(permissions & 0x1ff); }
    // Seconds since 1 January 1970 UTC.
    std::optional<uint64_t> GetModificationTime() const { return mModificationTime; }
    void SetModificationTime(uint64_t seconds) { mModificationTime = seconds; }

    boost::logic::tribool IsFolder() const { return mFolder; }
    boost::logic::tribool IsAlias() const { return mAlias; }
    boost::logic::tribool IsFile() const { return mFile; }
    // Each kind setter given anything but false makes the other two false.
    void SetIsFolder(boost::logic::tribool folder);
    void SetIsFile(boost::logic::tribool file);
    void SetIsAlias(boost::logic::tribool alias);
    void SetKindUnknown();

private:
    std::string mName;
    std::optional<uint64_t> mSize;
    std::optional<std::string> mOwner;
    std::optional<std::string> mGroup;
    std::optional<uint16_t> mPermissions;
    std::optional<uint64_t> mModificationTime;
    boost::logic::tribool mFolder = boost::logic::indeterminate;
    boost::logic::tribool mAlias = boost::logic::indeterminate;
    boost::logic::tribool mFile = boost::logic::indeterminate;
};

// Copies the spec's name into the info.
void SetInfoName(RemoteItemInfo& info, const RemoteItemSpec& spec);

// The item's icon: its type's icon, with the alias badge for an alias, or the
// icon of an item of no known kind when it is neither known as a file nor as
// a folder.
Utilities::Icon RemoteItemInfoIcon(const RemoteItemInfo& info);

// The item's kind text in the user's language.
std::string RemoteItemInfoKindText(const RemoteItemInfo& info);
