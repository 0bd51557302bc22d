#include "shortcuts/favorite_collection.h"

#include "platform/property_list_xml.h"
#include "support/keyed_archive_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

using namespace platform;

namespace {

using keyed_archive_fixture::FormName;
using keyed_archive_fixture::kBinaryAndXml;

KeyedArchiveResult Unarchive(const std::string& source, bool binary)
{
    KeyedArchiveClasses classes;
    AddFavoriteClasses(classes);
    return UnarchiveObject(keyed_archive_fixture::ArchiveBytes(source, binary), classes);
}

// The dictionary of a favorite: its texts, then the four entries it always has.
ValueRef FavoriteDictionary(Dictionary::Map texts, int32_t encoding, bool folderLinking, bool passive, int32_t port)
{
    Dictionary::Map entries;
    for (auto& [key, text] : texts) entries[key] = std::move(text);
    entries["StringEncoding"] = Number::CreateInt32(encoding);
    entries["FolderLinkingEnabled"] = MakeBool(folderLinking);
    entries["PassiveModeEnabled"] = MakeBool(passive);
    entries["RemotePort"] = Number::CreateInt32(port);
    return Dictionary::Create(std::move(entries));
}

ValueRef CollectionDictionary(std::vector<ValueRef> contents, const char* name = nullptr)
{
    Dictionary::Map entries{{"contents", Array::Create(std::move(contents))}};
    if (name != nullptr) entries["name"] = MakeString(name);
    return Dictionary::Create(std::move(entries));
}

std::string Shown(const ValueRef& value)
{
    return value ? XmlPropertyList(*value) : "(none)";
}

TEST(Favorites, ArchivesDecodeToTheirDictionaries)
{
    const ValueRef bareHost = FavoriteDictionary({{"RemoteHost", MakeString("h.example")}}, 0, false, false, 0);
    struct Case {
        const char* name;
        std::string source;
        ValueRef expected;
    };
    const Case cases[] = {
        {"every field",
         "root = Obj('FavoriteCollection', name='Servers', contents=[Obj('Favorite', nickname='Home', "
         "server='ftp.example.com', initialRemotePath='/pub', initialLocalPath='/home/me', password='s3cret', "
         "protocol='SFTP', username='me', stringEncoding=134217984, folderLinkingEnabled=True, "
         "passiveModeEnabled=True, dockSendEnabled=True, port=2222, promptForPassword=True)])",
         CollectionDictionary({FavoriteDictionary({{"Nickname", MakeString("Home")},
                                                   {"RemoteHost", MakeString("ftp.example.com")},
                                                   {"InitialPath", MakeString("/pub")},
                                                   {"InitialLocalPath", MakeString("/home/me")},
                                                   {"RemotePassword", MakeString("s3cret")},
                                                   {"Protocol", MakeString("SFTP")},
                                                   {"RemoteUser", MakeString("me")}},
                                                  134217984, true, true, 2222)},
                              "Servers")},
        {"missing texts, numbers and flags",
         "root = Obj('FavoriteCollection', name='Bare', contents=[Obj('Favorite', server='h.example')])",
         CollectionDictionary({bareHost}, "Bare")},
        {"texts of their own class",
         "root = Obj('FavoriteCollection', name=Text('Own'), contents=[Obj('Favorite', server=Text('h.example'))])",
         CollectionDictionary({bareHost}, "Own")},
        {"collection without a name",
         "root = Obj('FavoriteCollection', contents=[Obj('Favorite', server='h.example')])",
         CollectionDictionary({bareHost})},
        {"empty collection", "root = Obj('FavoriteCollection', name='Empty', contents=[])",
         CollectionDictionary({}, "Empty")},
        {"collection without contents", "root = Obj('FavoriteCollection', name='Empty')",
         CollectionDictionary({}, "Empty")},
        {"nested collections of every kind",
         "f = Obj('Favorite', server='h.example')\n"
         "root = Obj('FavoriteCollection', name='All', contents=[f, Obj('DotMacCollection', name='Synced', "
         "contents=[f]), Obj('BonjourCollection', name='Nearby', contents=[]), Obj('HistoryCollection', "
         "contents=[Obj('FavoriteCollection', name='Inner', contents=[f])])])",
         CollectionDictionary({bareHost, CollectionDictionary({bareHost}, "Synced"), CollectionDictionary({}, "Nearby"),
                               CollectionDictionary({CollectionDictionary({bareHost}, "Inner")})},
                              "All")},
    };
    for (bool binary : kBinaryAndXml) {
        for (const auto& [name, source, expected] : cases) {
            SCOPED_TRACE(std::string(FormName(binary)) + ": " + name);
            auto result = Unarchive(source, binary);
            ASSERT_TRUE(result) << result.error;
            auto collection = std::dynamic_pointer_cast<const FavoriteCollection>(result.object);
            ASSERT_TRUE(collection);
            ValueRef dictionary = collection->dictionary();
            EXPECT_TRUE(Equal(dictionary, expected)) << Shown(dictionary) << "expected\n" << Shown(expected);
        }
    }
}

TEST(Favorites, EachClassDecodesAsItsOwnKind)
{
    const std::pair<const char*, const std::type_info*> classes[] = {
        {"Favorite", &typeid(Favorite)},
        {"FavoriteCollection", &typeid(FavoriteCollection)},
        {"DotMacCollection", &typeid(DotMacCollection)},
        {"BonjourCollection", &typeid(BonjourCollection)},
        {"HistoryCollection", &typeid(HistoryCollection)},
    };
    for (const auto& [name, type] : classes) {
        SCOPED_TRACE(name);
        auto result = Unarchive(std::string("root = Obj('") + name + "')", true);
        ASSERT_TRUE(result && result.object) << result.error;
        EXPECT_EQ(typeid(*result.object), *type);
    }
}

TEST(Favorites, CollectionsSharedAtEveryLevelDecodeOnce)
{
    // Each level holds the one below twice: 2^60 paths to the bottom.
    auto result = Unarchive("c = Obj('FavoriteCollection', name='Bottom')\n"
                            "for i in range(60): c = Obj('FavoriteCollection', contents=[c, c])\n"
                            "root = c",
                            true);
    ASSERT_TRUE(result) << result.error;
    auto collection = std::dynamic_pointer_cast<const FavoriteCollection>(result.object);
    ASSERT_TRUE(collection);
    ValueRef level = collection->dictionary();
    for (int depth = 0; depth < 60; ++depth) {
        auto contents = As<Array>(As<Dictionary>(level)->find("contents"));
        ASSERT_TRUE(contents && contents->size() == 2) << "depth " << depth;
        level = contents->at(1);
    }
    EXPECT_TRUE(Equal(level, CollectionDictionary({}, "Bottom")));
}

TEST(Favorites, DamagedFavoritesAreErrorsThatShowNoPassword)
{
    // Every archive holds a password, which no error text may repeat.
    const std::string favorite = "f = Obj('Favorite', server='h.example', password='s3cret')\n";
    const std::pair<const char*, const char*> cases[] = {
        {"contents holding a text", "root = Obj('FavoriteCollection', contents=[f, 'stray'])"},
        {"contents that are a text", "root = Obj('FavoriteCollection', contents='stray')"},
        {"name that is a number", "root = Obj('FavoriteCollection', name=Number(5), contents=[f])"},
        {"host that is a number",
         "root = Obj('FavoriteCollection', contents=[f, Obj('Favorite', password='s3cret', server=Number(5))])"},
        {"port beyond 32 bits",
         "root = Obj('FavoriteCollection', contents=[f, Obj('Favorite', password='s3cret', port=2**40)])"},
        {"collection holding itself", "root = Obj('FavoriteCollection', contents=[f])\n"
                                      "root.fields['contents'].append(root)"},
    };
    for (bool binary : kBinaryAndXml) {
        for (const auto& [name, source] : cases) {
            SCOPED_TRACE(std::string(FormName(binary)) + ": " + name);
            auto result = Unarchive(favorite + source, binary);
            EXPECT_FALSE(result);
            EXPECT_FALSE(result.error.empty());
            EXPECT_EQ(result.error.find("s3cret"), std::string::npos) << result.error;
        }
    }
}

}  // namespace
