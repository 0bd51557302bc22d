// What downloaded files keep: the application chosen to open them, the
// addresses they came from (never with a password), and the document icon
// an application's information dictionary names for a type.
#include "system/binding.h"

#include "core/error.h"
#include "core/text_conversion.h"
#include "system/application_ref.h"
#include "system/file_ref.h"
#include "platform/xattr.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using Utilities::FileRef;

platform::ArrayRef Texts(std::initializer_list<const char*> texts)
{
    std::vector<platform::ValueRef> items;
    for (const char* text : texts) items.push_back(platform::String::Create(text));
    return platform::Array::Create(std::move(items));
}

platform::DictionaryRef DocumentType(const char* key, platform::ArrayRef list, const char* iconFile)
{
    platform::Dictionary::Map entries{{key, list}};
    if (iconFile != nullptr) entries["CFBundleTypeIconFile"] = platform::String::Create(iconFile);
    return platform::Dictionary::Create(std::move(entries));
}

// The attribute's value, or nothing when the file has none.
std::optional<std::string> Attribute(const std::filesystem::path& file, const char* name)
{
    std::string value;
    const int error = platform::ReadExtendedAttribute(file.string(), name, value);
    if (error == ENODATA) return std::nullopt;
    EXPECT_EQ(error, 0) << name;
    return value;
}

TEST(FindDocumentTypeIconFileTest, FindsTheFirstDocumentTypeWithAnIconWhoseListHoldsTheValue)
{
    const auto info = platform::Dictionary::Create({
        {"CFBundleDocumentTypes",
         platform::Array::Create({
             DocumentType("LSItemContentTypes", Texts({"public.jpeg"}), "jpeg-document"),
             platform::String::Create("not a document type"),
             DocumentType("CFBundleTypeExtensions", Texts({"JPG", "jpeg"}), "jpg-document"),
             DocumentType("CFBundleTypeExtensions", Texts({"txt"}), nullptr),
             DocumentType("CFBundleTypeExtensions",
                          platform::Array::Create({platform::Number::CreateInt32(5), platform::String::Create("TXT"),
                                                   platform::String::Create("ÄRGER")}),
                          "text-document"),
             DocumentType("CFBundleTypeExtensions", Texts({"txt"}), "later-text-document"),
         })},
    });
    const struct {
        const char* key;
        const char* value;
        std::optional<std::string> iconFile;
    } cases[] = {
        {"LSItemContentTypes", "public.jpeg", "jpeg-document"},
        {"LSItemContentTypes", "public.JPEG", "jpeg-document"},
        {"CFBundleTypeExtensions", "jpg", "jpg-document"},
        // The first match has no icon file, and a number stands before the second.
        {"CFBundleTypeExtensions", "txt", "text-document"},
        {"CFBundleTypeExtensions", "ärger", "text-document"},
        {"CFBundleTypeExtensions", "png", std::nullopt},
        {"CFBundleTypeExtensions", "public.jpeg", std::nullopt},
        {"CFBundleTypeExtensions", "", std::nullopt},
        {"CFBundleTypeExtensions", "\xFF", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        EXPECT_EQ(Utilities::FindDocumentTypeIconFile(info, c.key, c.value), c.iconFile);
    }
}

TEST(FindDocumentTypeIconFileTest, DictionaryWithoutADocumentTypeArrayFindsNothing)
{
    const platform::DictionaryRef dictionaries[] = {
        {},
        platform::Dictionary::Create(),
        platform::Dictionary::Create({{"CFBundleDocumentTypes", platform::String::Create("jpg")}}),
    };
    for (const auto& info : dictionaries) {
        EXPECT_EQ(Utilities::FindDocumentTypeIconFile(info, "CFBundleTypeExtensions", "jpg"), std::nullopt);
    }
}

TEST(SetQuarantineAttributesTest, DownloadAddressesAreKeptWithoutTheirPasswords)
{
    const auto folder = test_support::MakeScratchFolder();
    const struct {
        const char* name;
        std::optional<std::string> dataURL;
        std::optional<std::string> originURL;
        std::optional<std::string> origin;
        std::optional<std::string> referrer;
    } cases[] = {
        {"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"data only", "ftp://ftp.example.com/pub/a.txt", std::nullopt, "ftp://ftp.example.com/pub/a.txt",
         std::nullopt},
        {"both", "sftp://host/x", "https://example.com/list", "sftp://host/x", "https://example.com/list"},
        {"user and password", "ftp://joe:secret@host:2121/a%20b", "ftps://joe:pw@host/", "ftp://joe@host:2121/a%20b",
         "ftps://joe@host/"},
        {"password only", "ftp://:secret@host/", std::nullopt, "ftp://host/", std::nullopt},
        {"empty password", "ftp://joe:@host", std::nullopt, "ftp://joe@host", std::nullopt},
        {"unencoded at sign in the password", "ftp://joe:p@ss@host/f", std::nullopt, "ftp://joe@host/f",
         std::nullopt},
        {"at sign after the authority", "https://host/a:b@c?d:e@f", std::nullopt, "https://host/a:b@c?d:e@f",
         std::nullopt},
        {"not an address", "no address", "ftp://joe:pw@host/", std::nullopt, "ftp://joe@host/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / (std::string(c.name) + ".txt");
        test_support::WriteFile(path, "downloaded");
        Utilities::SetQuarantineAttributes(FileRef(path.string(), false), c.dataURL, c.originURL);
        EXPECT_EQ(Attribute(path, Utilities::kOriginURLAttribute), c.origin);
        EXPECT_EQ(Attribute(path, Utilities::kReferrerURLAttribute), c.referrer);
    }
}

TEST(SetQuarantineAttributesTest, ItemThatIsGoneRaisesFileNotFound)
{
    const auto path = test_support::MakeScratchFolder() / "gone.txt";
    test_support::WriteFile(path, "x");
    const FileRef gone(path.string(), false);
    std::filesystem::remove(path);
    try {
        Utilities::SetQuarantineAttributes(gone, "ftp://host/gone.txt", std::nullopt);
        ADD_FAILURE() << "no error";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -43);
    }
}

// An application's file in the folder, at a path of at least minimumLength
// bytes (folders of 150 bytes each, then a long enough file name).
std::filesystem::path ApplicationFile(const std::filesystem::path& folder, size_t minimumLength)
{
    std::filesystem::path path = folder;
    while (path.string().size() + 200 < minimumLength) path /= std::string(150, 'd');
    const size_t used = path.string().size() + 1 + std::string(".desktop").size();
    path /= std::string(used < minimumLength ? minimumLength - used : 3, 'a') + ".desktop";
    test_support::WriteFile(path, "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true\n");
    return path;
}

TEST(BindToApplicationTest, FileRemembersTheWholeApplicationPathUntilTheBindingIsRemoved)
{
    const auto folder = test_support::MakeScratchFolder();
    const auto file = folder / "download.txt";
    test_support::WriteFile(file, "downloaded");
    FileRef downloaded(file.string(), false);
    downloaded.SetCreatorAndType(Utilities::FourCharCodeFromString("ttxt"), Utilities::FourCharCodeFromString("TEXT"));

    for (size_t length : {0u, 2000u}) {
        SCOPED_TRACE(length);
        const auto applicationPath = ApplicationFile(folder / std::to_string(length), length);
        ASSERT_GE(applicationPath.string().size(), length);
        const Utilities::ApplicationRef application(FileRef(applicationPath.string(), false));
        Utilities::BindToApplication(downloaded, "public.plain-text", application);
        EXPECT_EQ(Attribute(file, Utilities::kBindingAttribute), applicationPath.string());
        // The Finder information the file came with stays as it was.
        EXPECT_EQ(Utilities::FourCharCodeToString(downloaded.GetType()), "TEXT");
        EXPECT_EQ(Utilities::FourCharCodeToString(downloaded.GetCreator()), "ttxt");
    }

    Utilities::RemoveCustomIcon(downloaded);
    EXPECT_EQ(Attribute(file, Utilities::kBindingAttribute), std::nullopt);
    Utilities::RemoveCustomIcon(downloaded);  // nothing to remove is no error
    EXPECT_EQ(Utilities::FourCharCodeToString(downloaded.GetType()), "TEXT");
}

TEST(BindToApplicationTest, GoneApplicationIsAFailedAssertionAndAGoneFileRaises)
{
    const auto folder = test_support::MakeScratchFolder();
    test_support::WriteFile(folder / "file.txt", "x");
    test_support::WriteFile(folder / "gone.desktop", "[Desktop Entry]\n");
    const FileRef file((folder / "file.txt").string(), false);
    const Utilities::ApplicationRef goneApplication(FileRef((folder / "gone.desktop").string(), false));
    std::filesystem::remove(folder / "gone.desktop");
    try {
        Utilities::BindToApplication(file, "", goneApplication);
        ADD_FAILURE() << "no assertion";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("this->is_initialized()"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Attribute(folder / "file.txt", Utilities::kBindingAttribute), std::nullopt);

    test_support::WriteFile(folder / "app.desktop", "[Desktop Entry]\n");
    const Utilities::ApplicationRef application(FileRef((folder / "app.desktop").string(), false));
    std::filesystem::remove(folder / "file.txt");
    for (auto operation : {+[](const FileRef& f, const Utilities::ApplicationRef& a) {
                               Utilities::BindToApplication(f, "", a);
                           },
                           +[](const FileRef& f, const Utilities::ApplicationRef&) { Utilities::RemoveCustomIcon(f); }}) {
        try {
            operation(file, application);
            ADD_FAILURE() << "no error for a file that is gone";
        } catch (const OSError& error) {
            EXPECT_EQ(error.GetCode(), -43);
        }
    }
}

}  // namespace
