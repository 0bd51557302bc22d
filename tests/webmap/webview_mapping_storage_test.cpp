#include "webmap/webview_mappings_controller.h"

#include "mapping_fixtures.h"
#include "model/protocol.h"
#include "platform/user_defaults.h"
#include "support/headless_services.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using namespace mapping_fixtures;

std::string URLOf(const RemoteItemSpecConstPtr& spec)
{
    return spec ? spec->GetURLString(Utilities::encodingUTF8, false, false) : std::string("(none)");
}

fs::path DomainFile()
{
    return platform::UserDefaults::Domain(platform::kApplicationDomain).filePath();
}

// Python's plistlib, as an outside judge of the stored form.
std::string RunPython(const std::string& script)
{
    const fs::path file = test_support::MakeScratchFolder("plistlib") / "script.py";
    test_support::WriteFile(file, script);
    auto result = test_support::RunCommand("/usr/bin/python3 " + file.string() + " " + DomainFile().string());
    EXPECT_EQ(result.status, 0) << "python3 with plistlib is needed: apt-get install python3\n" << result.output;
    return result.output;
}

class WebViewMappingStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        fs::remove(DomainFile());
        platform::UserDefaults::ResetAllForTesting();
        InstallWebViewMappingsPreferences(mRefreshes);
    }
    void TearDown() override { InstallWebViewMappingsPreferences(nullptr); }

    struct RefreshCounter : WebViewMappingsPreferences {
        int count = 0;
        void RefreshPreferencesWebViewMappings() override { ++count; }
    };
    std::shared_ptr<RefreshCounter> mRefreshes = std::make_shared<RefreshCounter>();
};

TEST_F(WebViewMappingStorage, PythonReadsOneArrayHoldingTheMappingDictionaries)
{
    auto collection = boost::make_shared<WebViewMappingCollection>();
    collection->Append(Mapping("ftp://ann:secret@ftp.example.net/pub/", "http://www.example.net/"));
    collection->Append(Mapping("sftp://bob@shell.example.net/site/", "https://bob.example.net/"));
    WebViewMappingCollectionSavedData::SaveToCFPreferences(collection, kWebViewMappingsKey,
                                                           platform::kApplicationDomain);
    EXPECT_EQ(RunPython("import plistlib, sys\n"
                        "print(repr(plistlib.load(open(sys.argv[1], 'rb'))['WebViewMappings']))\n"),
              "[[{'Ludra URL': 'ftp://ann:@ftp.example.net/pub/', 'Web URL': 'http://www.example.net'}, "
              "{'Ludra URL': 'sftp://bob@shell.example.net/site/', 'Web URL': 'https://bob.example.net'}]]\n");

    // The last mapping erased leaves an array holding one empty array.
    collection->EraseItemAtIndex(1);
    collection->EraseItemAtIndex(0);
    auto saved = WebViewMappingCollectionSavedData::SaveToCFPreferences(collection, kWebViewMappingsKey,
                                                                        platform::kApplicationDomain);
    EXPECT_EQ(RunPython("import plistlib, sys\n"
                        "print(repr(plistlib.load(open(sys.argv[1], 'rb'))['WebViewMappings']))\n"),
              "[[]]\n");
    platform::UserDefaults::ResetAllForTesting();
    EXPECT_EQ(WebViewMappingCollectionSavedData::FromUserPreferences()->GetCollection()->Count(), 0u);
}

TEST_F(WebViewMappingStorage, ReadsWhatPythonWritesAndRefusesAListWithOneBadAddress)
{
    RunPython("import plistlib, sys\n"
              "plistlib.dump({'WebViewMappings': [[\n"
              "  {'Ludra URL': 'ftp://ftp.example.net/a/', 'Web URL': 'http://www.example.net/a/', 'Extra': 1},\n"
              "  {'Ludra URL': 'ftp://ftp.example.net/b/', 'Web URL': 'http://www.example.net/b/'}]]},\n"
              "  open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\n");
    platform::UserDefaults::ResetAllForTesting();
    auto record = WebViewMappingCollectionSavedData::FromUserPreferences();
    ASSERT_EQ(record->GetCollection()->Count(), 2u);
    EXPECT_EQ(record->GetCollection()->Get(0)->GetServerURL(), "ftp://ftp.example.net/a/");
    EXPECT_EQ(record->GetCollection()->Get(1)->GetWebURL(), "http://www.example.net/b/");

    RunPython("import plistlib, sys\n"
              "plistlib.dump({'WebViewMappings': [[\n"
              "  {'Ludra URL': 'ftp://ftp.example.net/a/', 'Web URL': 'http://www.example.net/a/'},\n"
              "  {'Ludra URL': 'ftp://ftp.example.net/b/', 'Web URL': 'gopher://'}]]},\n"
              "  open(sys.argv[1], 'wb'))\n");
    const std::string before = test_support::ReadFile(DomainFile());
    platform::UserDefaults::ResetAllForTesting();
    WebViewMappingsController controller;
    EXPECT_ANY_THROW(controller.Load());
    EXPECT_ANY_THROW(controller.FindMapping(Server("ftp://ftp.example.net/a/x")));
    EXPECT_EQ(test_support::ReadFile(DomainFile()), before);
}

TEST_F(WebViewMappingStorage, BuiltInTemplatesAreReadOnlyAndEachHoldsThePlaceholder)
{
    auto builtIns = WebViewMappingCollectionSavedData::FromBuiltIns();
    ASSERT_GT(builtIns->GetCollection()->Count(), 0u);
    for (uint32_t i = 0; i < builtIns->GetCollection()->Count(); ++i) {
        EXPECT_TRUE(builtIns->GetCollection()->Get(i)->HoldsPlaceholder());
    }
    EXPECT_TRUE(builtIns->IsReadOnlyFormat());
    EXPECT_THROW(builtIns->Save(), std::logic_error);
    EXPECT_FALSE(fs::exists(DomainFile()));
}

TEST_F(WebViewMappingStorage, UserMappingsWinAndATemplateHitIsKeptOnce)
{
    WebViewMappingsController controller;
    // The shipped template maps ftp://NAME@ftp.example.org/public_html/ to
    // http://www.example.org/~NAME/; a user mapping of the whole server wins.
    const RemoteItemSpecConstPtr file = Server("ftp://ann@ftp.example.org/public_html/x.html");
    EXPECT_EQ(URLOf(controller.TranslateToWeb(file)), "http://www.example.org/%7Eann/x.html");
    EXPECT_EQ(controller.GetUserMappings()->GetCollection()->Count(), 1u);
    EXPECT_EQ(mRefreshes->count, 1);
    EXPECT_EQ(URLOf(controller.TranslateToWeb(file)), "http://www.example.org/%7Eann/x.html");
    EXPECT_EQ(controller.GetUserMappings()->GetCollection()->Count(), 1u);
    EXPECT_EQ(mRefreshes->count, 1);
    EXPECT_NE(RunPython("import plistlib, sys\n"
                        "print(plistlib.load(open(sys.argv[1], 'rb'))['WebViewMappings'])\n")
                  .find("ftp://ann@ftp.example.org/public_html/"),
              std::string::npos);

    WebViewMappingsController other;
    other.AddMapping(Mapping("ftp://bob@ftp.example.org/", "http://bob.example.org/"));
    EXPECT_EQ(URLOf(other.TranslateToWeb(Server("ftp://bob@ftp.example.org/public_html/x.html"))),
              "http://bob.example.org/public_html/x.html");

    // An equal mapping is neither saved nor refreshed again.
    const int refreshes = mRefreshes->count;
    fs::remove(DomainFile());
    other.AddMapping(Mapping("ftp://bob@ftp.example.org/", "http://bob.example.org/"));
    EXPECT_EQ(mRefreshes->count, refreshes);
    EXPECT_FALSE(fs::exists(DomainFile()));
}

TEST_F(WebViewMappingStorage, ReplacingRemovesCopiesOfTheNewMapping)
{
    WebViewMappingsController controller;
    WebViewMappingPtr a = Mapping("ftp://a.example/", "http://a.example/");
    WebViewMappingPtr b = Mapping("ftp://b.example/", "http://b.example/");
    WebViewMappingPtr c = Mapping("ftp://c.example/", "http://c.example/");
    controller.AddMapping(a);
    controller.AddMapping(c);
    controller.AddMapping(b);
    // The copy of the new mapping goes; the new one takes the old one's place.
    WebViewMappingPtr newB = Mapping("ftp://b.example/", "http://b.example/");
    controller.ReplaceMapping(a, newB);
    auto collection = controller.GetUserMappings()->GetCollection();
    ASSERT_EQ(collection->Count(), 2u);
    EXPECT_EQ(collection->Get(0), newB);
    EXPECT_EQ(collection->Get(1), c);

    // Old and new of the same texts: the old one goes, the new one is appended.
    WebViewMappingPtr sameAsC = Mapping("ftp://c.example/", "http://c.example/");
    controller.ReplaceMapping(c, sameAsC);
    ASSERT_EQ(collection->Count(), 2u);
    EXPECT_EQ(collection->Get(0), newB);
    EXPECT_EQ(collection->Get(1), sameAsC);
}

TEST_F(WebViewMappingStorage, EnteredAddressesAndFailedSaves)
{
    WebViewMappingsController controller;
    controller.AddMapping(Mapping("ftp://ftp.example.net/pub/", "http://www.example.net/"));
    EXPECT_EQ(URLOf(controller.TranslateEnteredURL("ftp://ftp.example.net/pub/a.html", kUTF8)),
              "ftp://ftp.example.net/pub/a.html");
    EXPECT_EQ(URLOf(controller.TranslateEnteredURL("http://www.example.net/a.html", kUTF8)),
              "ftp://ftp.example.net/pub/a.html");
    EXPECT_EQ(URLOf(controller.TranslateEnteredURL("http://elsewhere.example/a.html", kUTF8)), "(none)");
    EXPECT_EQ(URLOf(controller.TranslateEnteredURL("no address at all", kUTF8)), "(none)");

    // A preferences folder that cannot be written: each change stays in
    // memory, and the failure is shown once.
    const fs::path folder = DomainFile().parent_path();
    fs::remove_all(folder);
    test_support::WriteFile(folder, "not a folder");
    test_support::ClearRecordedCalls();
    controller.AddMapping(Mapping("ftp://one.example/", "http://one.example/"));
    controller.AddMapping(Mapping("ftp://two.example/", "http://two.example/"));
    EXPECT_EQ(controller.GetUserMappings()->GetCollection()->Count(), 3u);
    ASSERT_EQ(test_support::RecordedAlerts().size(), 1u);
    EXPECT_EQ(test_support::RecordedAlerts()[0].kind, "RunErrorAlert");
    EXPECT_EQ(test_support::RecordedAlerts()[0].message, "The web address mappings could not be saved.");
    fs::remove(folder);
}

}  // namespace
