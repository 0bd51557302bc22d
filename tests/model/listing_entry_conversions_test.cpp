#include "model/listing_entry_conversions.h"

#include "core/interned_string_table.h"
#include "model/item_access_spec.h"
#include "model/protocol.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace Utilities;

namespace {

RemoteItemSpecPtr Parse(const std::string& url)
{
    return RemoteItemSpec::FromURL(url, TextEncodingList(encodingUTF8), {}, {});
}

TEST(ListingEntryConversions, EntryFactsReachTheSpec)
{
    const RemoteItemSpecPtr folder = Parse("ftp://ann@host/docs/");
    CodedFFname entry;
    std::strcpy(entry.name, "a.txt");
    entry.code = DOC_FF_CODE;
    entry.size = 42;
    entry.permissions = kCodedPermissionsValid | 0644;
    entry.ldate = 2082844800 + 1000;
    entry.ownerindex = OwnerAndGroupNameTable().Intern("ann");
    const RemoteItemSpecPtr child = RemoteItemSpecForCodedFFname(folder, entry);
    EXPECT_EQ(child->GetName(), "a.txt");
    const auto info = child->GetInfo();
    EXPECT_TRUE(bool(info->IsFile()));
    EXPECT_EQ(info->GetSize(), 42u);
    EXPECT_EQ(info->GetPermissions(), 0644);
    EXPECT_EQ(info->GetModificationTime(), 1000u);
    EXPECT_EQ(info->GetOwner(), "ann");
    EXPECT_FALSE(info->GetGroup());

    // Permissions without the valid marker, unknown sizes and dates, and
    // codes that name no kind leave the facts as they were.
    CodedFFname bare;
    std::strcpy(bare.name, "b");
    bare.code = 2;
    bare.size = -1;
    bare.permissions = 0755;
    const RemoteItemSpecPtr other = RemoteItemSpecForCodedFFname(folder, bare);
    EXPECT_FALSE(other->GetInfo()->GetPermissions());
    EXPECT_FALSE(other->GetInfo()->GetSize());
    EXPECT_FALSE(other->GetInfo()->GetModificationTime());
    EXPECT_TRUE(boost::logic::indeterminate(other->GetInfo()->IsFile()));
}

TEST(ListingEntryConversions, SpecsBecomeEntries)
{
    const RemoteItemSpecPtr root = Parse("ftp://host/");
    EXPECT_STREQ(CodedFFnameFromRemoteItemSpec(root, false).name, "/");

    const RemoteItemSpecPtr file = Parse("ftp://ann:pw@host/docs/a.txt");
    file->GetInfoPtr()->SetIsAlias(true);
    file->GetInfoPtr()->SetPermissions(0644);
    const CodedFFname entry = CodedFFnameFromRemoteItemSpec(file, false);
    EXPECT_STREQ(entry.name, "a.txt");
    EXPECT_EQ(entry.code, ALIAS_FF_CODE);
    EXPECT_EQ(entry.permissions, kCodedPermissionsValid | 0644);
    EXPECT_EQ(entry.ownerindex, 0u);
    EXPECT_EQ(entry.size, 0);
    // The address form carries the whole address, password included, for
    // the engine's own use.
    EXPECT_STREQ(CodedFFnameFromRemoteItemSpec(file, true).name, "ftp://ann:pw@host/docs/a.txt");
}

}  // namespace

namespace {

TEST(ListingEntryConversions, AccessDescriptionsOfEntriesKeepTheFoldersOptions)
{
    SessionOptions options;
    options.SetRetryCount(7);
    const auto folder = boost::make_shared<const ItemAccessSpec>(Parse("sftp://ann@host/docs/"), options);
    CodedFFname entry;
    entry.SetName("b.txt");
    entry.code = DOC_FF_CODE;
    const ItemAccessSpecPtr child = ItemAccessSpecForCodedFFname(folder, entry);
    EXPECT_EQ(child->GetRemoteItemSpec()->GetName(), "b.txt");
    EXPECT_EQ(child->GetSessionOptions().GetRetryCount(), 7u);
    EXPECT_STREQ(CodedFFnameFromItemAccessSpec(child, false).name, "b.txt");
}

// An empty access description is a programming error: its assertion fails,
// which the caller's catch-all block logs, instead of a crash.
TEST(ListingEntryConversions, EmptyAccessDescriptionFailsItsAssertion)
{
    CodedFFname entry;
    entry.SetName("b.txt");
    EXPECT_THROW(ItemAccessSpecForCodedFFname(nullptr, entry), std::logic_error);
    EXPECT_THROW(CodedFFnameFromItemAccessSpec(nullptr, false), std::logic_error);
    EXPECT_THROW(CodedURLFromItemAccessSpec(nullptr, false), std::logic_error);
}

}  // namespace
