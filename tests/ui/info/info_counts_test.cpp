// The count texts of the General section, with a strings table made for
// the test: special wording for particular numbers, the joins of two to
// four parts, and the assertion when every count is 0.
#include "ui/info/info_counts.h"

#include "core/error.h"
#include "model/protocol.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace {

const char* const kLocalizable = R"strings(
"1 files" = "1 file";
"1 folders" = "1 folder";
"%1% items" = "%1% things";
"1 %2% of" = "one%1% of";
)strings";

// Points the bundle at the folder before anything reads it.
class ResourceFolder : public testing::Environment {
public:
    void SetUp() override
    {
        const auto folder = test_support::TestHome() / "info-resources";
        test_support::WriteFile(folder / "en.lproj" / "Localizable.strings", kLocalizable);
        ::setenv("LUDRA_RESOURCE_DIR", folder.c_str(), 1);
    }
};
testing::Environment* const gResources = testing::AddGlobalTestEnvironment(new ResourceFolder);

TEST(InfoCountsTest, CountFormatLooksUpTheNumberedTextFirst)
{
    EXPECT_EQ(LocalizedCountFormat("%1% files", 1), "1 file");
    EXPECT_EQ(LocalizedCountFormat("%1% files", 2), "2 files");
    EXPECT_EQ(LocalizedCountFormat("%1% items", 3), "3 things");
    // A later placeholder survives the lookup and is then fed nothing.
    EXPECT_EQ(LocalizedCountFormat("%1% %2% of", 1), "one of");
    EXPECT_EQ(LocalizedCountFormat("%1% %2% of", 7), "7  of");
}

TEST(InfoCountsTest, FilesFoldersEtcJoinsTheCountsThatAreNotZero)
{
    EXPECT_EQ(FilesFoldersEtc(1, 0, 0, 1), "1 file");
    EXPECT_EQ(FilesFoldersEtc(5, 0, 0, 5), "5 files");
    EXPECT_EQ(FilesFoldersEtc(0, 1, 0, 1), "1 folder");
    EXPECT_EQ(FilesFoldersEtc(10, 3, 0, 13), "10 files and 3 folders");
    EXPECT_EQ(FilesFoldersEtc(0, 2, 0, 5), "2 folders and 3 other items");
    EXPECT_EQ(FilesFoldersEtc(2, 3, 4, 9), "2 files, 3 folders, and 4 aliases");
    EXPECT_EQ(FilesFoldersEtc(2, 3, 4, 10), "2 files, 3 folders, 4 aliases, and 1 other items");
    EXPECT_THROW(FilesFoldersEtc(0, 0, 0, 0), std::logic_error);
}

ItemAccessSpecPtr Item(const char* path, int kind, std::optional<uint64_t> size)
{
    auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "host", 21, "user", std::nullopt, path, nullptr);
    auto info = boost::make_shared<RemoteItemInfo>();
    if (kind == 1) info->SetIsFile(true);
    if (kind == 2) info->SetIsFolder(true);
    if (kind == 3) info->SetIsAlias(true);
    if (size) info->SetSize(*size);
    spec->SetInfo(info);
    return boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
}

TEST(InfoCountsTest, CountSelectionByKindsAndSizeUnknownOnceAnyIs)
{
    InfoItemCount count;
    std::optional<uint64_t> size;
    CountSelection({Item("/a", 1, 10), Item("/b/", 2, 4096), Item("/c", 3, 1), Item("/d", 0, 5)}, count, size);
    EXPECT_EQ(count, (InfoItemCount{1, 1, 1, 4}));
    EXPECT_EQ(size, 4112u);
    CountSelection({Item("/a", 1, 10), Item("/b", 1, std::nullopt), Item("/c", 1, 7)}, count, size);
    EXPECT_EQ(count, (InfoItemCount{3, 0, 0, 3}));
    EXPECT_EQ(size, std::nullopt);
}

}  // namespace
