// Bookmark files ('AURL'), from byte fixtures: codes, addresses and security
// lines, what makes a file damaged, and bookmarks left out silently.
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/error.h"
#include "model/security_options.h"
#include "shortcuts/legacy_file_fixtures.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <string>

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;

namespace {

constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

ShortcutCollectionSavedDataPtr ReadBookmarks(const std::string& bytes, const std::string& name = "Bookmarks")
{
    return ReadBytes(SavedData::FromAnarchieBookmarkFile, bytes, name);
}

RemoteItemSpecConstPtr LocationAt(const ShortcutCollection& list, uint32_t index)
{
    return list.Get(index, kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec();
}

using Auth = SecurityOptions::AuthenticationType;
using Prot = SecurityOptions::ProtectionType;

}  // namespace

TEST(BookmarkFile, OneBookmarkIsNamedAfterTheFile)
{
    const ShortcutCollectionSavedDataPtr read = ReadBookmarks("GET ftp://ftp.example.com/pub/report.pdf", "Report");
    EXPECT_EQ(read->GetFormat(), SavedData::format_AnarchieBookmarkFile);
    const ShortcutCollectionPtr list = read->GetCollection();
    EXPECT_EQ(Names(*list, kStored), std::vector<std::string>{"Report"});
    EXPECT_TRUE(LocationAt(*list, 0)->GetInfo()->IsFile() == true);
    EXPECT_EQ(LocationAt(*list, 0)->GetSecurityOptions()->GetAuthType(), SecurityOptions::auth_Plain);
}

TEST(BookmarkFile, BookmarksAndSecurityLines)
{
    struct Expected {
        std::string url;  // the host
        boost::logic::tribool folder;
        Auth auth;
        Prot protection;
    };
    const std::string get = "GET ftp://g.example.com/a.bin";
    const std::string dir = "DIR ftp://d.example.com/pub/";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Expected> expected;
    } const cases[] = {
        {"CR", get + "\r" + dir,
         {{"g.example.com", false, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear},
          {"d.example.com", true, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear}}},
        {"LF, CR LF, blank lines and trailing breaks", get + "\n\r\n\r\n" + dir + "\r\n\r\n",
         {{"g.example.com", false, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear},
          {"d.example.com", true, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear}}},
        {"GSSAPI and ENCRYPTION", dir + "\rAUTH GSSAPI ENCRYPTION\r" + get,
         {{"d.example.com", true, SecurityOptions::auth_GSSAPI, SecurityOptions::prot_Confidential},
          {"g.example.com", false, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear}}},
        {"KRB4 and BOTH", dir + "\r\nAUTH KRB4 BOTH",
         {{"d.example.com", true, SecurityOptions::auth_KerberosV4, SecurityOptions::prot_Private}}},
        {"a bookmark after an unparsed one with a security line",
         "DIR gopher:://\rAUTH KRB4 INTEGRITY\r" + get + "\r" + dir,
         {{"g.example.com", false, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear},
          {"d.example.com", true, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear}}},
        {"codes of unknown kinds", "get ftp://l.example.com/x\rXYZ ftp://x.example.com/y\rfLI ftp://f.example.com/",
         {{"l.example.com", boost::logic::indeterminate, SecurityOptions::auth_Plain,
           SecurityOptions::prot_Clear},
          {"x.example.com", boost::logic::indeterminate, SecurityOptions::auth_Plain,
           SecurityOptions::prot_Clear},
          {"f.example.com", true, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear}}},
        {"an empty address is skipped", "GET \r" + get + "\rDIR ",
         {{"g.example.com", false, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear}}},
        {"no address parses", "GET nothing\rDIR gopher:://", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        const ShortcutCollectionPtr list = ReadBookmarks(c.bytes)->GetCollection();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(list->Count(), c.expected.size());
        for (uint32_t index = 0; index < list->Count(); ++index) {
            SCOPED_TRACE(index);
            const auto location = LocationAt(*list, index);
            const Expected& want = c.expected[index];
            EXPECT_EQ(location->GetHost(), want.url);
            const boost::logic::tribool folder = location->GetInfo()->IsFolder();
            EXPECT_TRUE((folder == want.folder) || (indeterminate(folder) && indeterminate(want.folder)));
            EXPECT_EQ(location->GetSecurityOptions()->GetAuthType(), want.auth);
            EXPECT_EQ(location->GetSecurityOptions()->GetProtectionType(), want.protection);
        }
        // Two or more bookmarks keep the names proposed from their addresses.
        if (list->Count() > 1) EXPECT_NE(list->Get(0, kStored)->GetName(), "Bookmarks");
    }
}

TEST(BookmarkFile, DamagedFilesFailAsAWhole)
{
    const std::string dir = "DIR ftp://d.example.com/pub/";
    ExpectDamaged(SavedData::FromAnarchieBookmarkFile, {
        {"an empty file", ""},
        {"a leading line break", "\r" + dir},
        {"a TLS security line", dir + "\rAUTH TLS CLEAR"},
        {"lower-case words", dir + "\rAUTH gssapi both"},
        {"a space after the protection word", dir + "\rAUTH GSSAPI BOTH "},
        {"a two-letter code", "GE ftp://g.example.com/"},
        {"a four-letter code", "GETS ftp://g.example.com/"},
        {"no space after the code", "GET\tftp://g.example.com/"},
    });
}
