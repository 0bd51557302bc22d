// The tab-separated shortcut lists of earlier versions, from byte fixtures:
// what reads, what makes the whole file damaged, and lines left out.
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/error.h"
#include "model/security_options.h"
#include "shortcuts/legacy_file_fixtures.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"
#include "system/text_utilities.h"

#include <gtest/gtest.h>

#include <string>

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;

namespace {

constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

ShortcutCollectionSavedDataPtr ReadList(const std::string& bytes)
{
    return ReadBytes(SavedData::FromLudraShortcutListFile, bytes, "Ludra Shortcuts");
}

std::string URLOf(const ShortcutPtr& shortcut)
{
    return shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, true,
                                                                                   false);
}

const std::string kDocs = "Docs\tftp://ann@ftp.example.com/pub/\t1\t-1\t0";
const std::string kNotes = "Notes\tftp://ftp.example.com/notes.txt\t3\t120\t7";

}  // namespace

TEST(LegacyShortcutList, LinesThatRead)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    } const cases[] = {
        {"an empty file", "", {}},
        {"five fields", kDocs, {"Docs"}},
        {"seven fields", kDocs + "\t2\t1", {"Docs"}},
        {"trailing text without a TAB", kDocs + " and more", {"Docs"}},
        {"a space after the last number", kDocs + "\t2\t1 ", {"Docs"}},
        {"CR", kDocs + "\r" + kNotes + "\r", {"Docs", "Notes"}},
        {"LF", kDocs + "\n" + kNotes + "\n", {"Docs", "Notes"}},
        {"CR LF", kDocs + "\r\n" + kNotes + "\r\n", {"Docs", "Notes"}},
        {"blank lines, no break at the end", kDocs + "\r\n\r\n\n" + kNotes, {"Docs", "Notes"}},
        {"a Mac Roman name", "Caf\x8E\tftp://ftp.example.com/\t1\t-1\t0", {"Caf\xC3\xA9"}},
        {"a UTF-8 name", "Caf\xC3\xA9\tftp://ftp.example.com/\t1\t-1\t0", {"Caf\xC3\xA9"}},
        {"the same line twice", kDocs + "\r" + kDocs, {"Docs", "Docs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShortcutCollectionSavedDataPtr read = ReadList(c.bytes);
        EXPECT_EQ(read->GetFormat(), SavedData::format_LudraShortcutListFile);
        EXPECT_FALSE(read->GetPreferences()->IsDefault());
        EXPECT_EQ(Names(*read->GetCollection(), kStored), c.names);
    }
}

TEST(LegacyShortcutList, FieldsBecomeTheShortcut)
{
    const ShortcutCollectionPtr list =
        ReadList(kDocs + "\r" + kNotes + "\t259\t1\r" + "Zero\tftp://z.example.com/\t2\t0\t0\r" + kDocs)
            ->GetCollection();
    ASSERT_EQ(list->Count(), 4u);
    const auto docs = list->Get(0, kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec();
    EXPECT_EQ(URLOf(list->Get(0, kStored)), "ftp://ann@ftp.example.com/pub/");
    EXPECT_TRUE(docs->GetInfo()->IsFolder() == true);
    EXPECT_FALSE(docs->GetInfo()->GetSize());
    EXPECT_EQ(docs->GetSecurityOptions()->GetAuthType(), SecurityOptions::auth_Plain);

    // Mechanism 259 acts as 3 (SSH): only the low byte counts.
    const auto notes = list->Get(1, kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec();
    EXPECT_TRUE(notes->GetInfo()->IsFile() == true);
    EXPECT_EQ(notes->GetInfo()->GetSize(), 120u);
    EXPECT_EQ(notes->GetSecurityOptions()->GetAuthType(), SecurityOptions::auth_SSH);

    // Kind 2 leaves the kind the address gives; size 0 is a size.
    const auto zero = list->Get(2, kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec();
    const auto parsed = Location("ftp://z.example.com/")->GetInfo();
    EXPECT_TRUE(zero->GetInfo()->IsFolder() == parsed->IsFolder() ||
                (indeterminate(zero->GetInfo()->IsFolder()) && indeterminate(parsed->IsFolder())));
    EXPECT_TRUE(zero->GetInfo()->IsFile() == parsed->IsFile() ||
                (indeterminate(zero->GetInfo()->IsFile()) && indeterminate(parsed->IsFile())));
    EXPECT_EQ(zero->GetInfo()->GetSize(), 0u);

    // A line without the security fields after one with them is plain.
    EXPECT_EQ(list->Get(3, kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetSecurityOptions()->GetAuthType(),
              SecurityOptions::auth_Plain);
    EXPECT_NE(list->Get(0, kStored)->GetID(), list->Get(3, kStored)->GetID());
}

TEST(LegacyShortcutList, DamagedFilesFailAsAWhole)
{
    ExpectDamaged(SavedData::FromLudraShortcutListFile, {
        {"only line breaks", "\r\n\r"},
        {"a leading line break", "\r" + kDocs},
        {"six fields", kDocs + "\t2"},
        {"eight fields", kDocs + "\t2\t1\t0"},
        {"four fields", "Docs\tftp://ftp.example.com/\t1\t-1"},
        {"a space before a number", "Docs\tftp://ftp.example.com/\t 1\t-1\t0"},
        {"a space between a number and its TAB", "Docs\tftp://ftp.example.com/\t1 \t-1\t0"},
        {"a size of 4294967296", "Docs\tftp://ftp.example.com/\t3\t4294967296\t0"},
        {"a negative reserved number", "Docs\tftp://ftp.example.com/\t3\t1\t-1"},
        {"a good line, then a bad one", kDocs + "\rjust text\r"},
    });
}

TEST(LegacyShortcutList, LinesWhoseAddressDoesNotParseAreLeftOutAndNamed)
{
    testing::internal::CaptureStderr();
    const ShortcutCollectionPtr list =
        ReadList("Empty\t\t1\t-1\t0\r" + kDocs + "\rCaf\x8E\tgopher:://\t1\t-1\t0\r" + kNotes)->GetCollection();
    const std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Names(*list, kStored), (std::vector<std::string>{"Docs", "Notes"}));
    EXPECT_NE(standardError.find("Bad shortcut ignored (name: Empty)\n"), std::string::npos) << standardError;
    EXPECT_NE(standardError.find("Bad shortcut ignored (name: Caf\x8E)\n"), std::string::npos) << standardError;
}

// The security fields and the address name mechanisms that cannot be merged
// (TLS or Kerberos in the address, SSH or GSSAPI in the fields): the line is
// left out, not the file. Fields that merge still read.
TEST(LegacyShortcutList, LinesWhoseSecurityFieldsContradictTheAddressAreLeftOut)
{
    testing::internal::CaptureStderr();
    const ShortcutCollectionPtr list = ReadList("Tls\tftps://h.example.com/\t1\t-1\t0\t3\t1\r"
                                                "Kerberos\tftps://h.example.com/;auth=kerberos_v4;prot=c\t1\t-1\t0\t1\t1\r" +
                                                kDocs + "\rAlso tls\tftps://h.example.com/\t1\t-1\t0\t4\t1\r"
                                                "Bad host\tftps://h.exa,mple.com/\t1\t-1\t0\t2\t1")
                                           ->GetCollection();
    const std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Names(*list, kStored), (std::vector<std::string>{"Docs", "Also tls"}));
    for (const char* name : {"Tls", "Kerberos", "Bad host"}) {
        EXPECT_NE(standardError.find("Bad shortcut ignored (name: " + std::string(name) + ")\n"), std::string::npos)
            << standardError;
    }
}

// The password of an address stands scrambled in the bytes with the high bit
// set; the rest of the address is plain.
TEST(LegacyShortcutList, ScrambledPasswordsAreUnscrambled)
{
    const std::string plain = "ftp://anna:sesam@h.example.com/";
    const std::string scrambled = UnscrambleLegacyPassword(plain);
    std::string field = plain;
    for (size_t index = 11; index < 16; ++index) {
        field[index] = scrambled[index];
        ASSERT_GE(static_cast<unsigned char>(field[index]), 0x80u) << index;
    }
    const ShortcutCollectionPtr list = ReadList("Sesame\t" + field + "\t1\t-1\t0")->GetCollection();
    ASSERT_EQ(list->Count(), 1u);
    EXPECT_EQ(URLOf(list->Get(0, kStored)), plain);
}
