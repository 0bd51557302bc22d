// Shortcuts to and from packed records and clipboard data, the listing entry
// of a shortcut, the clipboard writer service, and the legacy address text
// (checked against its own reader, the bookmark file reader).
#include "shortcuts/shortcut_conversions.h"
#include "shortcuts/shortcuts_url_buffer.h"

#include "core/error.h"
#include "core/memory_manager.h"
#include "model/security_options.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_library_services.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace shortcut_fixtures;

namespace {

constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

ShortcutPtr WithSecurity(const std::string& name, const std::string& url, SecurityOptions::AuthenticationType auth,
                         SecurityOptions::ProtectionType protection)
{
    const ShortcutPtr shortcut = Make(name, url);
    const auto location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
    boost::const_pointer_cast<RemoteItemSpec>(location)->SetSecurityOptions(
        boost::make_shared<SecurityOptions>(auth, protection));
    return shortcut;
}

std::string URLText(const std::vector<ShortcutPtr>& shortcuts, bool commands, bool security,
                    EIncludeBrackets brackets = includeBrackets_None)
{
    Handle buffer = NewHandle(0);
    Deprecated::ShortcutsToURLBuffer(shortcuts, commands, brackets, Utilities::encodingUTF8, security, false, buffer);
    std::string text(*buffer, size_t(GetHandleSize(buffer)));
    DisposeHandle(buffer);
    return text;
}

std::string URLOf(const ShortcutPtr& shortcut, bool password = true)
{
    return shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, password,
                                                                                   false);
}

}  // namespace

TEST(ShortcutConversions, ClipboardRecordsGiveBackTheShortcutWithANewID)
{
    const ShortcutPtr docs = Make("Docs", "ftp://ann:secret@ftp.example.com/pub/docs/");
    docs->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetIsFolder(true);
    const CodedURL record = CodedURLForShortcut(docs, true);
    const Utilities::required_ptr<Shortcut> back = ShortcutForPasteboardItem(&record, size_t(CodedURLSize(record)));
    EXPECT_EQ(back->GetName(), "Docs");
    EXPECT_EQ(URLOf(back), "ftp://ann:secret@ftp.example.com/pub/docs/");
    EXPECT_TRUE(back->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfo()->IsFolder() == true);
    EXPECT_NE(back->GetID(), docs->GetID());

    // Without the password asked for, the record holds none.
    EXPECT_EQ(std::string(CodedURLLocation(CodedURLForShortcut(docs, false))).find("secret"), std::string::npos);

    // A name too long for the record is shortened; the address stays whole.
    const ShortcutPtr longName = Make(std::string(600, 'n'), "ftp://ftp.example.com/a/long/path/");
    const CodedURL shortened = CodedURLForShortcut(longName, false);
    EXPECT_LT(std::strlen(CodedURLName(shortened)), 600u);
    EXPECT_STREQ(CodedURLLocation(shortened), "ftp://ftp.example.com/a/long/path/");
}

TEST(ShortcutConversions, ClipboardDataThatIsNotOneRecordIsRefused)
{
    const CodedURL good = CodedURLForShortcut(Make("Docs", "ftp://ftp.example.com/pub/"), false);
    const std::string record(reinterpret_cast<const char*>(&good), size_t(CodedURLSize(good)));
    std::mt19937 random(47);
    std::string noise(600, '\0');
    for (char& byte : noise) byte = char(random());
    std::string unterminated = record.substr(0, 28) + std::string(512, 'x');
    struct Case {
        const char* what;
        std::string data;
    } const cases[] = {
        {"600 random bytes", noise},
        {"a record with bytes beyond 540", record + std::string(541 - record.size(), 'x')},
        {"no data", ""},
        {"shorter than a header", record.substr(0, 20)},
        {"the texts cut off", record.substr(0, record.size() - 3)},
        {"texts that never end", unterminated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ShortcutForPasteboardItem(c.data.data(), c.data.size()), Error);
    }
}

TEST(ShortcutConversions, ListingEntriesNameTheLocation)
{
    const ShortcutPtr notes = Make("My notes", "sftp://bob@files.example.com/home/bob/notes.txt");
    EXPECT_STREQ(CodedFFnameForShortcut(notes, false).name, "notes.txt");
    EXPECT_STREQ(CodedFFnameForShortcut(notes, true).name, "sftp://bob@files.example.com/home/bob/notes.txt");
}

TEST(ShortcutConversions, TheClipboardWriterIsTheInstalledOne)
{
    const ShortcutPtr docs = Make("Docs", "ftp://ftp.example.com/pub/");
    EXPECT_FALSE(MakeShortcutPasteboardWriter(docs, nullptr));

    struct Recording : ShortcutPasteboardWriterServices {
        std::vector<std::string> names;
        PasteboardWriterPtr WriterWithShortcut(Utilities::required_ptr<Shortcut> shortcut, DragSourceRef) override
        {
            names.push_back(shortcut->GetName());
            return std::make_shared<PasteboardWriter>();
        }
    };
    const auto recording = std::make_shared<Recording>();
    InstallShortcutPasteboardWriterServices(recording);
    EXPECT_TRUE(MakeShortcutPasteboardWriter(docs, nullptr));
    EXPECT_EQ(recording->names, std::vector<std::string>{"Docs"});
    InstallShortcutPasteboardWriterServices(nullptr);
    EXPECT_FALSE(MakeShortcutPasteboardWriter(docs, nullptr));
}

TEST(ShortcutsToURLBuffer, TextOfEachKindOfShortcut)
{
    const ShortcutPtr folder = Make("F", "ftp://ann:secret@ftp.example.com/pub/");
    folder->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetIsFolder(true);
    const ShortcutPtr notFile = Make("N", "ftp://ftp.example.com/pub/link");
    notFile->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetIsFile(false);
    const ShortcutPtr file = Make("G", "ftp://ftp.example.com/pub/archive.bin");
    const ShortcutPtr gssapi = WithSecurity("K", "ftp://k.example.com/", SecurityOptions::auth_GSSAPI,
                                            SecurityOptions::prot_Private);
    const ShortcutPtr krb4 = WithSecurity("K4", "ftp://k.example.com/", SecurityOptions::auth_KerberosV4,
                                          SecurityOptions::prot_Safe);
    const ShortcutPtr tls = WithSecurity("T", "ftps://t.example.com/", SecurityOptions::auth_TLS,
                                         SecurityOptions::prot_Private);
    const ShortcutPtr sftp = Make("S", "sftp://s.example.com/");

    struct Case {
        const char* what;
        std::vector<ShortcutPtr> shortcuts;
        bool commands;
        bool security;
        std::string text;
    } const cases[] = {
        {"no shortcuts", {}, true, true, ""},
        {"a bare address, without its password", {folder}, false, false, "ftp://ann:@ftp.example.com/pub/"},
        {"command words, CR between records and none at the end",
         {folder, notFile, file},
         true,
         false,
         "DIR ftp://ann:@ftp.example.com/pub/\rFCH ftp://ftp.example.com/pub/link\r"
         "GET ftp://ftp.example.com/pub/archive.bin"},
        {"security lines", {gssapi, krb4}, false, true,
         URLOf(gssapi) + "\rAUTH GSSAPI BOTH\r" + URLOf(krb4) + "\rAUTH KRB4 INTEGRITY"},
        {"no security line for TLS or SFTP", {tls, sftp}, false, true, URLOf(tls) + "\rsftp://s.example.com/"},
        {"security lines not asked for", {gssapi}, false, false, URLOf(gssapi)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(URLText(c.shortcuts, c.commands, c.security), c.text);
    }
    EXPECT_EQ(URLText({file}, false, false, includeBrackets_Angle), "<ftp://ftp.example.com/pub/archive.bin>");
}

TEST(ShortcutsToURLBuffer, LongTextsEndAtTheirLengthAndHoldNoPassword)
{
    std::vector<ShortcutPtr> shortcuts;
    std::string expected;
    for (int index = 0; index < 2000; ++index) {
        const std::string host = "host" + std::to_string(index) + ".example.com";
        shortcuts.push_back(Make("n", "ftp://ann:secret@" + host + "/pub/"));
        expected += (index ? "\r" : "") + std::string("ftp://ann:@") + host + "/pub/";
    }
    for (const size_t count : {size_t(17), size_t(18), size_t(600), size_t(2000)}) {
        SCOPED_TRACE(count);
        const std::vector<ShortcutPtr> some(shortcuts.begin(), shortcuts.begin() + long(count));
        const std::string text = URLText(some, false, false);
        EXPECT_EQ(text, expected.substr(0, text.size()));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), long(count) - 1);
        EXPECT_EQ(text.find("secret"), std::string::npos);
    }
}

// The text of a location file read back by the bookmark file reader.
TEST(ShortcutsToURLBuffer, TheBookmarkReaderReadsWhatIsWritten)
{
    const ShortcutPtr folder = WithSecurity("F", "ftp://ann:secret@k.example.com/pub/", SecurityOptions::auth_KerberosV4,
                                            SecurityOptions::prot_Private);
    folder->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetIsFolder(true);
    const ShortcutPtr file = WithSecurity("G", "ftp://g.example.com/pub/a.bin", SecurityOptions::auth_GSSAPI,
                                          SecurityOptions::prot_Confidential);
    file->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetIsFile(true);
    const ShortcutPtr plain = Make("P", "ftp://p.example.com/pub/");
    const std::vector<ShortcutPtr> shortcuts{folder, file, plain};

    const auto path = test_support::MakeScratchFolder("aurl") / "Bookmarks";
    test_support::WriteFile(path, URLText(shortcuts, true, true));
    const auto read = ShortcutCollectionSavedData::FromAnarchieBookmarkFile(Utilities::FileRef(path.string(), false));
    const ShortcutCollectionPtr list = read->GetCollection();
    ASSERT_EQ(list->Count(), shortcuts.size());
    for (size_t index = 0; index < shortcuts.size(); ++index) {
        SCOPED_TRACE(index);
        const auto want = shortcuts[index]->GetConstItemAccessSpec()->GetRemoteItemSpec();
        const auto got = list->Get(uint32_t(index), kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec();
        EXPECT_EQ(URLOf(list->Get(uint32_t(index), kStored)), URLOf(shortcuts[index], false));
        EXPECT_TRUE(got->GetInfo()->IsFolder() == want->GetInfo()->IsFolder() ||
                    (indeterminate(got->GetInfo()->IsFolder()) && indeterminate(want->GetInfo()->IsFolder())));
        EXPECT_EQ(got->GetSecurityOptions()->GetAuthType(), want->GetSecurityOptions()->GetAuthType());
        EXPECT_EQ(got->GetSecurityOptions()->GetProtectionType(), want->GetSecurityOptions()->GetProtectionType());
    }
}

// What the model asks of the library reaches these conversions once start-up
// has installed the library's services.
TEST(ShortcutConversions, TheLibraryServicesAnswerTheModel)
{
    InstallShortcutLibraryServices();
    const ShortcutPtr docs = Make("Docs", "ftp://ann:secret@ftp.example.com/pub/");
    const ShortcutForAccessSpec item{docs->GetItemAccessSpec().get_shared(), "SOME-ID"};
    Handle buffer = NewHandle(0);
    Deprecated::ShortcutsToURLBuffer({item, item}, false, includeBrackets_Angle, Utilities::encodingUTF8, false, false,
                                     buffer);
    EXPECT_EQ(std::string(*buffer, size_t(GetHandleSize(buffer))),
              "<ftp://ann:@ftp.example.com/pub/>\r<ftp://ann:@ftp.example.com/pub/>");
    DisposeHandle(buffer);
    // No shortcut windows here: no writer.
    EXPECT_FALSE(MakeShortcutPasteboardWriter(item, nullptr));
    InstallShortcutServices(nullptr);
}
