// Bookmark files of Finder type 'AURL' (another client's, and the location
// files this program writes): bookmarks of a three-letter command code, a
// space and an address, each optionally followed by an "AUTH" line that names
// a security mechanism and protection level. Read only.
#include "shortcuts/legacy_text_files.h"
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/text_encoding.h"
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "model/shortcut_services.h"

#include <boost/make_shared.hpp>
#include <boost/spirit/include/classic_actor.hpp>

#include <string>

namespace {

// What the grammar reads from one bookmark; the words are empty without a
// security line.
struct Bookmark {
    std::string code;
    std::string address;
    std::string mechanism;
    std::string protection;
};

SecurityOptions::AuthenticationType AuthenticationOfWord(const std::string& word)
{
    if (word == "KRB4") return SecurityOptions::auth_KerberosV4;
    if (word == "GSSAPI") return SecurityOptions::auth_GSSAPI;
    return SecurityOptions::auth_Plain;
}

SecurityOptions::ProtectionType ProtectionOfWord(const std::string& word)
{
    if (word == "INTEGRITY") return SecurityOptions::prot_Safe;
    if (word == "ENCRYPTION") return SecurityOptions::prot_Confidential;
    if (word == "BOTH") return SecurityOptions::prot_Private;
    return SecurityOptions::prot_Clear;
}

bool IsFileCode(const std::string& code)
{
    return code == "GET" || code == "TXT";
}

bool IsFolderCode(const std::string& code)
{
    return code == "DIR" || code == "SLS" || code == "STO" || code == "NAU" || code == "fLI";
}

// Run for every bookmark that matches; one whose address does not parse is
// left out silently. The next bookmark starts from cleared words, so that
// one without a security line never takes the previous one's.
void AddAnarchieBookmarkLine(ShortcutCollection& collection, Bookmark& bookmark)
{
    const auto options = boost::make_shared<SecurityOptions>(AuthenticationOfWord(bookmark.mechanism),
                                                             ProtectionOfWord(bookmark.protection));
    if (RemoteItemSpecPtr location = RemoteItemSpec::FromURL(bookmark.address, Utilities::encodingsUTF8OrMacRoman,
                                                             options, std::vector<const IProtocol*>())) {
        if (IsFileCode(bookmark.code)) location->GetInfoPtr()->SetIsFile(true);
        if (IsFolderCode(bookmark.code)) location->GetInfoPtr()->SetIsFolder(true);
        auto spec = boost::make_shared<ItemAccessSpec>(location, SessionOptions());
        collection.Append(boost::make_shared<Shortcut>(spec, NewShortcutID()));
    }
    bookmark = Bookmark();
}

bool ParseBookmarks(const std::string& bytes, ShortcutCollection& collection)
{
    using namespace boost::spirit::classic;
    static const chset<> lineChar = ~LegacyTextFiles::LineBreak();
    static const chset<> letter("a-zA-Z");
    Bookmark bookmark;
    const rule<> mechanism = str_p("KRB4") | str_p("GSSAPI");
    const rule<> protection = str_p("CLEAR") | str_p("INTEGRITY") | str_p("ENCRYPTION") | str_p("BOTH");
    const rule<> security = LegacyTextFiles::LineBreaks() >> str_p("AUTH ") >> mechanism[assign_a(bookmark.mechanism)] >>
                            ch_p(' ') >> protection[assign_a(bookmark.protection)];
    const auto add = [&](const char*, const char*) { AddAnarchieBookmarkLine(collection, bookmark); };
    const rule<> one = (repeat_p(3)[letter])[assign_a(bookmark.code)] >> ch_p(' ') >>
                       (*lineChar)[assign_a(bookmark.address)] >> !security;
    const rule<> fileRule = one[add] >> *(+LegacyTextFiles::LineBreak() >> one[add]) >> LegacyTextFiles::LineBreaks();
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    return parse(begin, end, fileRule).full;
}

}  // namespace

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromAnarchieBookmarkFile(const Utilities::FileRef& file)
{
    const std::string bytes = LegacyTextFiles::ReadDataFork(file);
    auto collection = boost::make_shared<ShortcutCollection>("");
    if (!ParseBookmarks(bytes, *collection)) LegacyTextFiles::ThrowDamagedFile();
    if (collection->Count() == 1) {
        collection->Get(0, {ShortcutCollectionPreferences::sortKey_None, false})->SetName(file.GetDisplayName());
    }
    return boost::make_shared<ShortcutCollectionSavedData>(format_AnarchieBookmarkFile, file, collection,
                                                           boost::make_shared<ShortcutCollectionPreferences>());
}
