// A shortcut list's views: the stored order, each sort key in both
// directions, and the edits that address a view index.
#include "shortcuts/shortcut_collection.h"

#include "model/security_options.h"
#include "shortcuts/shortcut_comparators.h"
#include "shortcuts/shortcut_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace shortcut_fixtures;
using P = ShortcutCollectionPreferences;

namespace {

constexpr ShortcutSortOrder kStored{P::sortKey_None, false};

ShortcutPtr WithSize(const std::string& name, std::optional<uint64_t> size, const std::string& id)
{
    ShortcutPtr shortcut = Make(name, "ftp://h.example.com/" + name, id);
    if (size) shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetSize(*size);
    return shortcut;
}

TEST(ShortcutCollection, ReversedStoredOrderMapsFromTheEnd)
{
    ShortcutCollection list("list");
    const ShortcutPtr a = Make("a", "ftp://a.example.com/"), b = Make("b", "ftp://b.example.com/"),
                      c = Make("c", "ftp://c.example.com/");
    for (const auto& s : {a, b, c}) list.Append(s);
    EXPECT_EQ(Names(list, {P::sortKey_None, true}), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(list.IndexOf(a, {P::sortKey_None, true}), 2u);
    EXPECT_EQ(list.IndexOf(a, kStored), 0u);

    const ShortcutPtr stranger = Make("d", "ftp://d.example.com/");
    EXPECT_EQ(list.IndexOf(stranger, kStored), ShortcutCollection::kNoIndex);
    EXPECT_EQ(list.IndexOf(stranger, {P::sortKey_Name, true}), ShortcutCollection::kNoIndex);
    EXPECT_EQ(ShortcutCollection("empty").IndexOf(a, {P::sortKey_None, true}), ShortcutCollection::kNoIndex);
}

TEST(ShortcutCollection, NamesCollateWithNumbersAndWithoutCase)
{
    ShortcutCollection list("list");
    list.Append(Make("Server 10", "ftp://s10.example.com/", "1"));
    list.Append(Make("server 9", "ftp://s9.example.com/", "2"));
    list.Append(Make("alpha", "ftp://alpha.example.com/", "3"));
    list.Append(Make("Alpha", "ftp://alpha2.example.com/", "0"));  // equal names: by identifier
    EXPECT_EQ(Names(list, {P::sortKey_Name, false}), (std::vector<std::string>{"Alpha", "alpha", "server 9", "Server 10"}));
    EXPECT_EQ(list.Get(0, {P::sortKey_Name, true})->GetName(), "Server 10");
}

TEST(ShortcutCollection, RemoveAndReplaceUnderASortKeyActOnTheStoredPosition)
{
    ShortcutCollection list("list");
    const ShortcutPtr zed = Make("zed", "ftp://z.example.com/"), bee = Make("bee", "ftp://b.example.com/"),
                      ant = Make("ant", "ftp://a.example.com/");
    for (const auto& s : {zed, bee, ant}) list.Append(s);
    EXPECT_EQ(list.Get(0, {P::sortKey_Name, false}).get(), ant.get());

    list.Remove(0, {P::sortKey_Name, false});
    EXPECT_EQ(Names(list, kStored), (std::vector<std::string>{"zed", "bee"}));
    // The change dropped the cache: the view is sorted anew.
    EXPECT_EQ(Names(list, {P::sortKey_Name, false}), (std::vector<std::string>{"bee", "zed"}));

    list.Replace(1, {P::sortKey_Name, false}, Make("yak", "ftp://y.example.com/"));
    EXPECT_EQ(Names(list, kStored), (std::vector<std::string>{"yak", "bee"}));

    list.Insert(uint32_t(list.Count()), Make("end", "ftp://e.example.com/"));
    list.Insert(0, Make("start", "ftp://s.example.com/"));
    EXPECT_EQ(Names(list, kStored), (std::vector<std::string>{"start", "yak", "bee", "end"}));
}

TEST(ShortcutCollection, AShortcutHeldTwiceIsFoundAtItsFirstOccurrence)
{
    ShortcutCollection list("list");
    const ShortcutPtr twice = Make("twice", "ftp://t.example.com/"), other = Make("other", "ftp://o.example.com/");
    for (const auto& s : {other, twice, twice}) list.Append(s);
    EXPECT_EQ(list.IndexOf(twice, kStored), 1u);
    list.Remove(2, {P::sortKey_Name, false});  // the second "twice" of the view is the first stored one
    EXPECT_EQ(Names(list, kStored), (std::vector<std::string>{"other", "twice"}));

    ShortcutCollection copy("copy");
    copy.AppendAll(boost::make_shared<ShortcutCollection>(list));
    EXPECT_EQ(Names(copy, kStored), Names(list, kStored));
    EXPECT_EQ(copy.Get(1, kStored).get(), twice.get());
}

TEST(ShortcutCollection, MissingSizesComeFirstAscendingAndLastDescending)
{
    ShortcutCollection list("list");
    list.Append(WithSize("big", 900, "1"));
    list.Append(WithSize("none", std::nullopt, "2"));
    list.Append(WithSize("small-b", 5, "4"));
    list.Append(WithSize("small-a", 5, "3"));
    EXPECT_EQ(Names(list, {P::sortKey_Size, false}), (std::vector<std::string>{"none", "small-a", "small-b", "big"}));
    EXPECT_EQ(Names(list, {P::sortKey_Size, true}), (std::vector<std::string>{"big", "small-b", "small-a", "none"}));

    const ShortcutPtr a = WithSize("x", std::nullopt, "1"), b = WithSize("y", std::nullopt, "2");
    EXPECT_FALSE(ShortcutLessBySize(a, b));
    EXPECT_FALSE(ShortcutLessBySize(b, a));
    EXPECT_TRUE(ShortcutLessBySize(a, WithSize("z", 0, "0")));
    EXPECT_FALSE(ShortcutLessBySize(WithSize("z", 0, "0"), a));
}

TEST(ShortcutCollection, ModificationDatesOrderLikeSizes)
{
    ShortcutPtr old = Make("old", "ftp://h.example.com/old", "2"), recent = Make("new", "ftp://h.example.com/new", "1");
    old->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetModificationTime(100);
    recent->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetModificationTime(0xFFFFFFFF00ull);
    const ShortcutPtr undated = Make("undated", "ftp://h.example.com/u", "3");
    ShortcutCollection list("list");
    for (const auto& s : {recent, undated, old}) list.Append(s);
    EXPECT_EQ(Names(list, {P::sortKey_ModificationDate, false}), (std::vector<std::string>{"undated", "old", "new"}));
}

TEST(ShortcutCollection, SecurityRanks)
{
    struct Case {
        const char* url;
        SecurityOptions::AuthenticationType authentication;
        SecurityOptions::ProtectionType protection;
        uint32_t rank;
    } const cases[] = {
        {"ftp://h.example.com/", SecurityOptions::auth_Plain, SecurityOptions::prot_Clear, 0},
        {"ftp://h.example.com/", SecurityOptions::auth_KerberosV4, SecurityOptions::prot_Clear, 5},
        {"ftp://h.example.com/", SecurityOptions::auth_KerberosV4, SecurityOptions::prot_Private, 8},
        {"ftp://h.example.com/", SecurityOptions::auth_GSSAPI, SecurityOptions::prot_Safe, 11},
        {"ftp://h.example.com/", SecurityOptions::auth_TLS, SecurityOptions::prot_Clear, 20},
        {"ftps://h.example.com/", SecurityOptions::auth_TLS, SecurityOptions::prot_Private, 23},
        {"sftp://h.example.com/", SecurityOptions::auth_SSH, SecurityOptions::prot_SSH, 29},
    };
    ShortcutCollection list("list");
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rank));
        RemoteItemSpecPtr location = Location(c.url);
        location->SetSecurityOptions(boost::make_shared<SecurityOptions>(c.authentication, c.protection));
        const ItemAccessSpec spec(location, SessionOptions());
        EXPECT_EQ(ShortcutSecurityRank(spec), c.rank);
        list.Insert(0, boost::make_shared<Shortcut>(std::to_string(c.rank),
                                                    boost::make_shared<ItemAccessSpec>(spec), std::to_string(id++)));
    }
    EXPECT_EQ(Names(list, {P::sortKey_Security, false}),
              (std::vector<std::string>{"0", "5", "8", "11", "20", "23", "29"}));
}

TEST(ShortcutCollection, HostsUsersAndPaths)
{
    EXPECT_EQ(ShortcutHostText(*Location("ftp://h.example.com/")), "h.example.com");
    EXPECT_EQ(ShortcutHostText(*Location("ftp://h.example.com:21/")), "h.example.com");
    EXPECT_EQ(ShortcutHostText(*Location("ftp://h.example.com:2121/")), "h.example.com:2121");
    EXPECT_EQ(ShortcutHostText(*Location("sftp://h.example.com:22/")), "h.example.com");

    ShortcutCollection list("list");
    list.Append(Make("p", "ftp://zoe@host10.example.com/b/"));
    list.Append(Make("q", "ftp://Amy@host9.example.com:2121/a/"));
    list.Append(Make("r", "ftp://bob@host9.example.com/c/"));
    EXPECT_EQ(Names(list, {P::sortKey_Host, false}), (std::vector<std::string>{"r", "q", "p"}));
    EXPECT_EQ(Names(list, {P::sortKey_User, false}), (std::vector<std::string>{"q", "r", "p"}));
    EXPECT_EQ(Names(list, {P::sortKey_Path, true}), (std::vector<std::string>{"r", "p", "q"}));
}

TEST(ShortcutCollection, AnUnknownKeyAssertsAndChangesNothing)
{
    ShortcutCollection list("list");
    list.Append(Make("b", "ftp://b.example.com/"));
    list.Append(Make("a", "ftp://a.example.com/"));
    EXPECT_EQ(Names(list, {P::sortKey_Name, false}), (std::vector<std::string>{"a", "b"}));
    const auto unknown = P::ESortKey(0x12345678);
    try {
        list.Get(0, {unknown, false});
        FAIL() << "an unknown key must fail";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("Assertion (false)"), std::string::npos) << error.what();
    }
    EXPECT_THROW(list.Remove(0, {unknown, true}), std::logic_error);
    EXPECT_EQ(Names(list, kStored), (std::vector<std::string>{"b", "a"}));
    // No half-built view answers later.
    EXPECT_EQ(Names(list, {P::sortKey_Name, true}), (std::vector<std::string>{"b", "a"}));
    EXPECT_THROW(list.UpdateSortedList(P::sortKey_None), std::logic_error);
}

TEST(ShortcutCollection, TheSortedViewOrdersAsTheComparators)
{
    const char* const names[] = {"server 9", "Server 10", "alpha", "Alpha", "résumé", "resume", "a.b", "a,b", "10", "9"};
    const char* const paths[] = {"dir9", "Dir10", "a.b", "a,b", "A_b", "a-b", "10", "9", "x", "X"};
    ShortcutCollection list("list");
    int id = 0;
    for (size_t word = 0; word < std::size(names); ++word) {
        for (const char* host : {"h9.example.com", "H10.example.com", "h9.example.com:2121"}) {
            list.Append(Make(names[word], std::string("ftp://") + paths[(word + 3) % 10] + "@" + host + "/" + paths[word] + "/",
                             std::to_string(100 - id++)));
        }
    }
    struct Key {
        P::ESortKey key;
        bool (*less)(const ShortcutConstPtr&, const ShortcutConstPtr&);
    } const keys[] = {{P::sortKey_Name, ShortcutLessByName},
                      {P::sortKey_Host, ShortcutLessByHost},
                      {P::sortKey_User, ShortcutLessByUser},
                      {P::sortKey_Path, ShortcutLessByPath}};
    for (const Key& k : keys) {
        SCOPED_TRACE(uint32_t(k.key));
        for (uint32_t index = 1; index < list.Count(); ++index) {
            const ShortcutPtr before = list.Get(index - 1, {k.key, false});
            const ShortcutPtr after = list.Get(index, {k.key, false});
            EXPECT_TRUE(k.less(before, after)) << before->GetName() << " / " << after->GetName();
        }
    }
}

TEST(ShortcutCollectionPreferences, ANewOneIsNoDefault)
{
    ShortcutCollectionPreferences preferences;
    EXPECT_FALSE(preferences.IsDefault());
    preferences.SetDefault(true);
    EXPECT_TRUE(preferences.IsDefault());
}

}  // namespace
