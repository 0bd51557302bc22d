#include "webmap/webview_mapping_collection.h"

#include "mapping_fixtures.h"
#include "model/protocol.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace mapping_fixtures;

std::vector<std::string> Hosts(const WebViewMappingCollection& collection, WebViewMappingCollection::SortOrder order)
{
    std::vector<std::string> hosts;
    for (uint32_t i = 0; i < collection.Count(); ++i) hosts.push_back(collection.Get(i, order)->GetServerSpec()->GetHost());
    return hosts;
}

TEST(WebViewMappingCollection, StoredAndHostOrdersBothWays)
{
    WebViewMappingCollection collection;
    collection.Append(Mapping("ftp://www.ftp.zeta.example/", "http://zeta.example/"));
    collection.Append(Mapping("ftp://ftp.beta.example/", "http://beta.example/"));
    collection.Append(Mapping("ftp://Alpha.example/", "http://alpha.example/"));
    using C = WebViewMappingCollection;
    EXPECT_EQ(Hosts(collection, {C::kStoredOrder, false}),
              (std::vector<std::string>{"www.ftp.zeta.example", "ftp.beta.example", "Alpha.example"}));
    EXPECT_EQ(Hosts(collection, {C::kStoredOrder, true}),
              (std::vector<std::string>{"Alpha.example", "ftp.beta.example", "www.ftp.zeta.example"}));
    // Case and one "ftp." or "www." prefix do not count; "www.ftp." sorts by "ftp.zeta".
    EXPECT_EQ(Hosts(collection, {C::kSortByHost, false}),
              (std::vector<std::string>{"Alpha.example", "ftp.beta.example", "www.ftp.zeta.example"}));
    EXPECT_EQ(Hosts(collection, {C::kSortByHost, true}),
              (std::vector<std::string>{"www.ftp.zeta.example", "ftp.beta.example", "Alpha.example"}));
    EXPECT_EQ(CompareHostsIgnoringPrefix("ftp.Example.net", "example.NET"), 0);

    // A change drops the sorted view: the new mapping is seen at once.
    collection.Append(Mapping("ftp://aardvark.example/", "http://aardvark.example/"));
    EXPECT_EQ(Hosts(collection, {C::kSortByHost, false}).front(), "aardvark.example");

    // A stale index is refused, not read past the list.
    EXPECT_THROW(collection.Get(4), std::logic_error);
    EXPECT_THROW(collection.EraseItemAtIndex(4), std::logic_error);
    EXPECT_THROW(collection.Get(0, {0x41424344, false}), std::logic_error);
}

TEST(WebViewMappingCollection, DeepestFolderWinsAndEqualDepthKeepsTheEarlier)
{
    WebViewMappingCollection collection;
    WebViewMappingPtr pub = Mapping("ftp://ftp.example.net/pub/", "http://www.example.net/");
    WebViewMappingPtr site = Mapping("ftp://ftp.example.net/pub/site/", "http://site.example.net/");
    WebViewMappingPtr siteAgain = Mapping("ftp://ftp.example.net/pub/site/", "http://mirror.example.net/");
    collection.Append(site);
    collection.Append(pub);
    collection.Append(siteAgain);
    EXPECT_EQ(collection.FindForLocation(Server("ftp://ftp.example.net/pub/site/a.html"), kServerToWeb), site);
    EXPECT_EQ(collection.FindForLocation(Server("ftp://ftp.example.net/pub/other/a.html"), kServerToWeb), pub);
    EXPECT_FALSE(collection.FindForLocation(Server("ftp://ftp.example.net/etc/a.html"), kServerToWeb));
}

TEST(WebViewMappingCollection, ReplaceEraseAndFindEqual)
{
    WebViewMappingCollection collection;
    WebViewMappingPtr a = Mapping("ftp://a.example/", "http://a.example/");
    WebViewMappingPtr b = Mapping("ftp://b.example/", "http://b.example/");
    collection.Append(a);
    collection.Append(b);

    WebViewMappingPtr c = Mapping("ftp://c.example/", "http://c.example/");
    collection.Replace(a, c);
    EXPECT_EQ(collection.Get(0), c);
    WebViewMappingPtr d = Mapping("ftp://d.example/", "http://d.example/");
    collection.Replace(a, d);  // a is gone: d is appended
    EXPECT_EQ(collection.Count(), 3u);
    EXPECT_EQ(collection.Get(2), d);

    WebViewMappingPtr sameAsB = Mapping("ftp://b.example/", "http://b.example/");
    EXPECT_EQ(collection.FindEqual(*sameAsB), b);
    EXPECT_THROW(collection.EraseItem(sameAsB), std::logic_error);
    EXPECT_EQ(collection.Count(), 3u);
    collection.EraseItem(b);
    EXPECT_FALSE(collection.FindEqual(*sameAsB));
}

}  // namespace
