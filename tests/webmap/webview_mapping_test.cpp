#include "webmap/webview_mapping.h"

#include "model/protocol.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const Utilities::TextEncodingList kUTF8(Utilities::encodingUTF8);

RemoteItemSpecConstPtr Server(const std::string& url)
{
    return RemoteItemSpec::FromURL(url, kUTF8, SecurityOptionsOptionalPtr(), {});
}

RemoteItemSpecConstPtr Web(const std::string& url)
{
    return RemoteItemSpec::FromURL(url, kUTF8, SecurityOptionsOptionalPtr(), WebProtocols());
}

WebViewMapping Mapping(const std::string& server, const std::string& web, bool generalize = false)
{
    return WebViewMapping(server, web, kUTF8, generalize);
}

std::optional<std::string> TranslatedURL(const WebViewMapping& mapping, const RemoteItemSpecConstPtr& location,
                                         bool direction, int32_t* score = nullptr)
{
    RemoteItemSpecPtr translated = TranslateThroughMapping(mapping, location, score, direction);
    if (!translated) return std::nullopt;
    return translated->GetURLString(Utilities::encodingUTF8, false, false);
}

TEST(WebViewMapping, TranslatesByWholePathComponentsOnTheSameServer)
{
    const WebViewMapping mapping = Mapping("ftp://ann@ftp.example.net/pub/site/", "http://www.example.net/");
    struct Case {
        const char* location;
        std::optional<std::string> web;
        int32_t score;
    };
    const Case cases[] = {
        {"ftp://ann@ftp.example.net/pub/site/a/b.html", "http://www.example.net/a/b.html", 7},
        {"ftp://ann@ftp.example.net/pub/site", "http://www.example.net", 7},
        {"ftp://ann@ftp.example.net/pub/site/", "http://www.example.net", 7},
        {"ftp://ann@ftp.example.net/pub/sites/x", std::nullopt, 0},
        {"ftp://ann@ftp.example.net/public/site/x", std::nullopt, 0},
        {"ftp://ann@ftp.example.net/pub", std::nullopt, 0},
        {"ftp://ann@FTP.example.net/pub/site/x", std::nullopt, 0},
        {"ftp://ann@example.net/pub/site/x", std::nullopt, 0},
        {"ftp://bob@ftp.example.net/pub/site/x", std::nullopt, 0},
        {"sftp://ann@ftp.example.net/pub/site/x", std::nullopt, 0},
        {"ftp://ann@ftp.example.net:2121/pub/site/x", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        int32_t score = -1;
        EXPECT_EQ(TranslatedURL(mapping, Server(c.location), kServerToWeb, &score), c.web);
        if (c.web) EXPECT_EQ(score, c.score);
    }
    // And back: a web address inside the mapped folder names the server file.
    EXPECT_EQ(TranslatedURL(mapping, Web("http://www.example.net/a/b.html"), kWebToServer),
              "ftp://ann@ftp.example.net/pub/site/a/b.html");
}

TEST(WebViewMapping, PlaceholderPatternsCaptureAtLeastOneByte)
{
    struct Case {
        const char* pattern;
        const char* text;
        const char* givenName;
        bool matches;
        const char* capturedName;
    };
    const Case cases[] = {
        {"~U-S-E-R-N-A-M-E", "~ann", "", true, "ann"},
        {"~U-S-E-R-N-A-M-E", "~", "", false, ""},
        {"~U-S-E-R-N-A-M-E", "~ann", "ann", true, "ann"},
        {"~U-S-E-R-N-A-M-E", "~ann", "bob", false, "bob"},
        {"pub", "pub", "", true, ""},
        {"pub", "public", "", false, ""},
        {"U-S-E-R-N-A-M-E.U-S-E-R-N-A-M-E", "a.U-S-E-R-N-A-M-E", "", true, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        std::string name = c.givenName;
        EXPECT_EQ(MatchPlaceholderPattern(c.pattern, c.text, &name), c.matches);
        EXPECT_EQ(name, c.capturedName);
    }
    EXPECT_EQ(SubstitutePlaceholder("U-S-E-R-N-A-M-E/~U-S-E-R-N-A-M-E", "ann"), "ann/~ann");
    EXPECT_EQ(SplitPathComponents("a/b/", false), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitPathComponents("a/b/", true), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(SplitPathComponents("/a//b", false), (std::vector<std::string>{"", "a", "", "b"}));
    EXPECT_TRUE(SplitPathComponents("", true).empty());
}

TEST(WebViewMapping, TemplatesBecomeConcreteForTheLocationsUserName)
{
    const WebViewMapping byPath =
        Mapping("ftp://ftp.example.net/~U-S-E-R-N-A-M-E/", "http://www.example.net/U-S-E-R-N-A-M-E/");
    EXPECT_TRUE(byPath.HoldsPlaceholder());
    EXPECT_EQ(TranslatedURL(byPath, Server("ftp://ftp.example.net/~ann/x.html"), kServerToWeb),
              "http://www.example.net/ann/x.html");
    EXPECT_EQ(TranslatedURL(byPath, Server("ftp://ftp.example.net/~/x.html"), kServerToWeb), std::nullopt);

    // The name the host gives must be repeated exactly in the path.
    const WebViewMapping hostAndPath = Mapping("ftp://U-S-E-R-N-A-M-E.example.net/U-S-E-R-N-A-M-E/",
                                               "http://U-S-E-R-N-A-M-E.example.net/");
    EXPECT_EQ(TranslatedURL(hostAndPath, Server("ftp://ann.example.net/ann/x"), kServerToWeb),
              "http://ann.example.net/x");
    EXPECT_EQ(TranslatedURL(hostAndPath, Server("ftp://ann.example.net/bob/x"), kServerToWeb), std::nullopt);

    // Nothing on the source side captures a name: no match that way.
    const WebViewMapping targetOnly = Mapping("ftp://ftp.example.net/pub/", "http://www.example.net/~U-S-E-R-N-A-M-E/");
    EXPECT_EQ(TranslatedURL(targetOnly, Server("ftp://ftp.example.net/pub/x"), kServerToWeb), std::nullopt);
    EXPECT_FALSE(MatchWebViewMapping(targetOnly, Server("ftp://ftp.example.net/pub/x"), kServerToWeb));
}

TEST(WebViewMapping, CapturedNamesCannotChangeHostOrPath)
{
    // Captured from the user part, the name fills the web path escaped.
    const WebViewMapping userToPath =
        Mapping("ftp://U-S-E-R-N-A-M-E@ftp.example.net/", "http://www.example.net/~U-S-E-R-N-A-M-E/");
    WebViewMappingPtr concrete = MatchWebViewMapping(userToPath, Server("ftp://a%40b@ftp.example.net/x"), kServerToWeb);
    ASSERT_TRUE(concrete);
    EXPECT_NE(concrete->GetWebURL().find("/%7Ea%40b/"), std::string::npos) << concrete->GetWebURL();
    RemoteItemSpecPtr web = TranslateThroughMapping(userToPath, Server("ftp://a%40b@ftp.example.net/x"), nullptr,
                                                    kServerToWeb);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->GetHost(), "www.example.net");
    EXPECT_EQ(web->GetPath(), "~a@b/x");

    // Filling a host, a name with "@" or "/" would name another server: no
    // mapping at all.
    const WebViewMapping userToHost =
        Mapping("ftp://U-S-E-R-N-A-M-E@ftp.example.net/", "http://U-S-E-R-N-A-M-E.example.net/");
    for (const char* user : {"a%40b", "evil.example.org%2F", "a%3Fb"}) {
        SCOPED_TRACE(user);
        EXPECT_FALSE(MatchWebViewMapping(userToHost, Server(std::string("ftp://") + user + "@ftp.example.net/x"),
                                         kServerToWeb));
    }

    // A name that holds the placeholder itself would stay a template.
    EXPECT_FALSE(MatchWebViewMapping(userToPath, Server("ftp://U-S-E-R-N-A-M-E@ftp.example.net/x"), kServerToWeb));
}

TEST(WebViewMapping, GeneralisingDropsTheCommonTailOfBothAddresses)
{
    const WebViewMapping mapping = Mapping("ftp://ftp.example.net/pub/site/docs/index.html",
                                           "http://www.example.net/site/docs/index.html", true);
    EXPECT_EQ(mapping.GetServerURL(), "ftp://ftp.example.net/pub/");
    EXPECT_EQ(mapping.GetWebURL(), "http://www.example.net");

    const WebViewMapping kept =
        Mapping("ftp://ftp.example.net/pub/docs/index.html", "http://www.example.net/docs/index.html", false);
    EXPECT_EQ(kept.GetServerURL(), "ftp://ftp.example.net/pub/docs/index.html");

    // Different texts that build the same addresses are equal mappings.
    EXPECT_TRUE(WebViewMappingsEqual(Mapping("ftp://ftp.example.net:21/pub/", "http://www.example.net:80/"),
                                     Mapping("ftp://ftp.example.net/pub/", "http://www.example.net/")));
    EXPECT_THROW(Mapping("not an address", "http://www.example.net/"), RemoteItemSpec::URLParseError);
}

}  // namespace
