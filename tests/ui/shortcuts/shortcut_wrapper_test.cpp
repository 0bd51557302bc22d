// Shortcuts as clipboard objects: the address text (one CR between
// addresses, never a password, web addresses where a mapping covers the
// location), the own type (no password, new IDs at every paste, nothing at
// all from damaged bytes), text from other programs split at any white
// space, and the rows a list window hands to its clipboard object.
#include "core/throw_with_backtrace.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_fixtures.h"
#include "system/application_lookup.h"
#include "ui/shortcuts/collect_shortcuts.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_wrapper.h"
#include "webmap/webview_mapping.h"
#include "webmap/webview_mappings_controller.h"
#include "../ui_test_support.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

using namespace shortcut_fixtures;

namespace {

std::unique_ptr<ShortcutArrayWrapper> Wrap(const std::vector<ShortcutPtr>& shortcuts, bool preferWebURLs = false)
{
    std::vector<ShortcutWrapper> wrappers;
    for (const ShortcutPtr& shortcut : shortcuts) wrappers.push_back(ShortcutWrapper::wrapperForShortcut(shortcut));
    return ShortcutArrayWrapper::wrapperForShortcuts(std::move(wrappers), preferWebURLs);
}

ShortcutPtr WithRetries(const std::string& name, const std::string& url, uint32_t retries)
{
    SessionOptions options;
    options.SetRetryCount(retries);
    return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(Location(url), options),
                                        NewShortcutID());
}

std::string Url(const ShortcutWrapper& wrapper, bool withPassword = true)
{
    return wrapper.shortcut()->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8,
                                                                                            withPassword, false);
}

std::vector<std::string> Urls(const ShortcutArrayWrapper& wrapper)
{
    std::vector<std::string> urls;
    for (const ShortcutWrapper& shortcut : wrapper.shortcuts()) urls.push_back(Url(shortcut));
    return urls;
}

class ShortcutWrapperTest : public ::testing::Test, public ui_test::WithApplication {};

TEST_F(ShortcutWrapperTest, TheTextIsTheAddressesJoinedByOneCarriageReturn)
{
    const ShortcutPtr files = Make("Files", "ftp://ann:secret-1@files.example.com/pub/");
    const ShortcutPtr shell = Make("Shell", "sftp://bob:secret-2@shell.example.com:2222/home/bob/");
    struct Case {
        const char* name;
        std::vector<ShortcutPtr> shortcuts;
        const char* text;
    } const cases[] = {
        {"two", {files, shell}, "ftp://ann:@files.example.com/pub/\rsftp://bob:@shell.example.com:2222/home/bob/"},
        {"one", {shell}, "sftp://bob:@shell.example.com:2222/home/bob/"},
        {"an empty wrapper between", {files, nullptr, shell},
         "ftp://ann:@files.example.com/pub/\rsftp://bob:@shell.example.com:2222/home/bob/"},
        {"none", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wrapper = Wrap(c.shortcuts);
        EXPECT_EQ(wrapper->urlsAsString().toStdString(), c.text);
        EXPECT_EQ(wrapper->data(kShortcutsUTF8TextType).toStdString(), c.text);
        EXPECT_EQ(wrapper->text().toStdString(), c.text);
    }
    BracketsAroundURLs.Set(true);
    EXPECT_EQ(Wrap({shell})->urlsAsString().toStdString(), "<sftp://bob:@shell.example.com:2222/home/bob/>");
    BracketsAroundURLs.Set(false);
}

TEST_F(ShortcutWrapperTest, WebAddressesAreGivenWhereAMappingCoversTheLocation)
{
    GetWebViewMappingsController()->AddMapping(boost::make_shared<const WebViewMapping>(
        "ftp://www.mapped.example.com/htdocs/", "https://mapped.example.com/",
        Utilities::TextEncodingList(Utilities::encodingUTF8), false));
    const ShortcutPtr mapped = Make("Page", "ftp://www.mapped.example.com/htdocs/news/");
    const ShortcutPtr unmapped = Make("Other", "ftp://other.example.com/pub/");
    EXPECT_EQ(Wrap({mapped, unmapped}, true)->urlsAsString().toStdString(),
              "https://mapped.example.com/news/\rftp://other.example.com/pub/");
    EXPECT_EQ(Wrap({mapped}, false)->urlsAsString().toStdString(), "ftp://www.mapped.example.com/htdocs/news/");

    // Pasted: the mapped web address gives its server folder; an unmapped one nothing.
    const auto pasted = ShortcutArrayWrapper::fromText("https://mapped.example.com/news/ https://elsewhere.example.com/");
    EXPECT_EQ(Urls(*pasted), std::vector<std::string>{"ftp://www.mapped.example.com/htdocs/news/"});
}

TEST_F(ShortcutWrapperTest, TheOwnTypeCarriesNoPasswordAndPastesAsNewShortcuts)
{
    const ShortcutPtr files = WithRetries("Files on the server", "ftp://ann:secret-1@files.example.com/pub/", 4);
    const ShortcutPtr shell = WithRetries("Shell", "sftp://bob:secret-2@shell.example.com/notes.txt", 0);
    const auto copied = Wrap({files, shell});
    const QByteArray bytes = copied->data(kShortcutsArrayType);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.indexOf("secret"), -1);
    EXPECT_TRUE(bytes.startsWith("bplist00"));

    const auto first = ShortcutArrayWrapper::fromArchivedData(bytes);
    const auto second = ShortcutArrayWrapper::fromArchivedData(bytes);
    ASSERT_EQ(first->shortcuts().size(), 2u);
    EXPECT_FALSE(first->preferWebURLs());
    EXPECT_EQ(Urls(*first), (std::vector<std::string>{"ftp://ann:@files.example.com/pub/",
                                                      "sftp://bob:@shell.example.com/notes.txt"}));
    for (size_t index = 0; index < 2; ++index) {
        const ShortcutPtr original = index == 0 ? files : shell;
        const ShortcutPtr pasted = first->shortcuts()[index].shortcut();
        EXPECT_EQ(pasted->GetName(), original->GetName());
        EXPECT_FALSE(pasted->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetPassword());
        EXPECT_EQ(pasted->GetConstItemAccessSpec()->GetSessionOptions().GetRetryCount(),
                  original->GetConstItemAccessSpec()->GetSessionOptions().GetRetryCount());
        EXPECT_NE(pasted->GetID(), original->GetID());
        EXPECT_NE(pasted->GetID(), second->shortcuts()[index].shortcut()->GetID());
    }
    // The mime data prefers its own type to the text it also offers.
    EXPECT_EQ(Urls(*ShortcutArrayWrapper::readFrom(*copied)), Urls(*first));
}

TEST_F(ShortcutWrapperTest, DamagedOwnTypePastesNothingAtAll)
{
    const auto copied = Wrap({Make("One", "ftp://one.example.com/"), Make("Two", "ftp://two.example.com/")});
    const QByteArray bytes = copied->archivedData();
    ScopedExceptionLoggingSuppression quiet;
    // Every cut-short archive fails whole.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_ANY_THROW(ShortcutArrayWrapper::fromArchivedData(bytes.left(length)));
    }
    // A shortcut whose stream ends early, claims more than arrived, or
    // carries bytes after it; an entry without its shortcut.
    const QByteArray stream = ShortcutWrapper::wrapperForShortcut(Make("Two", "ftp://two.example.com/")).encodedShortcut();
    QByteArray claimsTooMuch = stream;
    claimsTooMuch[0] = char(0x7f);
    for (const QByteArray& damaged : {stream.left(stream.size() - 1), claimsTooMuch, stream + "x"}) {
        EXPECT_ANY_THROW(ShortcutWrapper::decodeShortcut(damaged));
    }
    auto withEmpty = Wrap({Make("One", "ftp://one.example.com/"), nullptr});
    EXPECT_ANY_THROW(ShortcutArrayWrapper::fromArchivedData(withEmpty->archivedData()));

    QMimeData offered;
    offered.setData(kShortcutsArrayType, bytes.left(bytes.size() / 2));
    offered.setText("ftp://text.example.com/");
    EXPECT_TRUE(ShortcutArrayWrapper::readFrom(offered)->shortcuts().empty());
}

TEST_F(ShortcutWrapperTest, TextFromOtherProgramsGivesOneShortcutPerAddress)
{
    const auto pasted = ShortcutArrayWrapper::fromText(
        "  ftp://one.example.com/pub/\tftp://two.example.com/file.txt\rsftp://kim@three.example.com/\n"
        "not-an-address\r\nftps://four.example.com/a/\r\n\r\n\t ");
    EXPECT_EQ(Urls(*pasted), (std::vector<std::string>{"ftp://one.example.com/pub/", "ftp://two.example.com/file.txt",
                                                       "sftp://kim@three.example.com/", "ftps://four.example.com/a/"}));
    const auto& shortcuts = pasted->shortcuts();
    EXPECT_EQ(shortcuts[0].shortcut()->GetName(), "pub");
    EXPECT_EQ(shortcuts[2].shortcut()->GetName(), "three.example.com");
    // A trailing "/" is a folder. An item the address says is no folder is
    // taken for a file when the desktop has an application for its extension.
    EXPECT_TRUE(shortcuts[0].shortcut()->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfo()->IsFolder() == true);
    const auto file = shortcuts[1].shortcut()->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfo();
    EXPECT_TRUE(file->IsFolder() == false);
    const bool known = bool(Utilities::ApplicationForInfo(0, 0, std::string("txt"), Utilities::kLSRolesAll));
    EXPECT_TRUE(file->IsFile() == known);
    EXPECT_EQ(shortcuts[1].shortcut()->GetConstItemAccessSpec()->GetSessionOptions().GetRetryCount(), 0u);
    EXPECT_TRUE(pasted->preferWebURLs());
    CopyLudraAddresses.Set(true);
    EXPECT_FALSE(ShortcutArrayWrapper::fromText("ftp://one.example.com/")->preferWebURLs());
    CopyLudraAddresses.Set(false);
    EXPECT_TRUE(ShortcutArrayWrapper::fromText(" \r\n\t")->shortcuts().empty());
}

TEST_F(ShortcutWrapperTest, AListWindowHandsOverItsRowsInAscendingOrder)
{
    ShortcutListWindowController window;
    auto list = boost::make_shared<ShortcutCollection>("Rows");
    for (const char* name : {"Zeta", "Alpha", "Mid"}) list->Append(Make(name, std::string("ftp://") + name + ".example.com/"));
    window.populateWithShortcuts(list);
    const auto wrapper = collectShortcutsFromSelection(window, {2, 0, 7}, true);
    ASSERT_EQ(wrapper->shortcuts().size(), 2u);
    EXPECT_EQ(wrapper->shortcuts()[0].shortcut(), window.itemAtIndex(0));
    EXPECT_EQ(wrapper->shortcuts()[1].shortcut(), window.itemAtIndex(2));
    EXPECT_TRUE(wrapper->preferWebURLs());
}

}  // namespace
