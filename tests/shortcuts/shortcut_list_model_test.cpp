// The shortcut list model: what it holds new, what reading files and packed
// records replace, and saving that never damages an existing list.
#include "shortcuts/shortcut_list_model.h"

#include "shortcuts/shortcut_conversions.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;
namespace fs = std::filesystem;

namespace {

constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

fs::path SavedList(const fs::path& folder, const std::vector<std::string>& names)
{
    auto list = boost::make_shared<ShortcutCollection>("Saved");
    for (const std::string& name : names) list->Append(Make(name, "ftp://" + name + ".example.com/"));
    const fs::path path = folder / "Saved.llsx";
    test_support::WriteFile(path, "");
    SavedData::SaveToPropertyListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                                      Utilities::FileRef(path.string(), false));
    return path;
}

}  // namespace

TEST(ShortcutListModel, ReadsReplaceTheListAndItsSavedData)
{
    ShortcutListModel model;
    EXPECT_EQ(model.shortcuts()->Count(), 0u);
    EXPECT_EQ(model.shortcuts()->GetName(), "");
    EXPECT_FALSE(model.savedData());
    EXPECT_EQ(model.curSortOrder(), kStored);
    model.setCurSortOrder({ShortcutCollectionPreferences::sortKey_Host, true});
    EXPECT_EQ(model.curSortOrder(), ShortcutSortOrder(ShortcutCollectionPreferences::sortKey_Host, true));

    const fs::path folder = test_support::MakeScratchFolder("model");
    model.readFrom(SavedList(folder, {"one", "two"}).string());
    ASSERT_TRUE(model.savedData());
    EXPECT_EQ(Names(*model.shortcuts(), kStored), (std::vector<std::string>{"one", "two"}));
    // The collection shown is the saved data's own.
    model.shortcuts()->Append(Make("three", "ftp://three.example.com/"));
    EXPECT_EQ(model.savedData()->GetCollection()->Count(), 3u);

    CodedURLList records;
    uint32_t identifier = 0;
    records.Append(CodedURLForShortcut(Make("packed", "ftp://packed.example.com/"), false), identifier);
    model.readFromCodedURLs(records);
    EXPECT_FALSE(model.savedData());
    EXPECT_EQ(Names(*model.shortcuts(), kStored), std::vector<std::string>{"packed"});
    model.readFromCodedURLs(CodedURLList());
    EXPECT_EQ(model.shortcuts()->Count(), 0u);

    // A failed read leaves the model as it was.
    model.readFromCodedURLs(records);
    EXPECT_ANY_THROW(model.readFrom((folder / "missing").string()));
    EXPECT_EQ(Names(*model.shortcuts(), kStored), std::vector<std::string>{"packed"});
}

TEST(ShortcutListModel, SavingWritesANewListAndNeverDamagesTheOldOne)
{
    const fs::path folder = test_support::MakeScratchFolder("save");
    ShortcutListModel model;
    const fs::path empty = folder / "Empty list";
    EXPECT_FALSE(model.saveTo(empty.string()));
    const Utilities::FileRef written(empty.string(), false);
    EXPECT_EQ(written.GetType(), 0x4C4C5358u);  // 'LLSX'
    const auto read = SavedData::FromPropertyListFile(written);
    EXPECT_EQ(read->GetCollection()->Count(), 0u);
    EXPECT_FALSE(read->GetPreferences()->IsDefault());

    // A folder that does not exist: the error is returned, nothing is made.
    const std::error_code failure = model.saveTo((folder / "no folder" / "list").string());
    EXPECT_TRUE(failure);
    EXPECT_FALSE(fs::exists(folder / "no folder"));

    // A write that fails (a name that is no UTF-8) leaves the old list as it was.
    const fs::path existing = SavedList(folder, {"kept"});
    const std::string before = test_support::ReadFile(existing);
    model.shortcuts()->Append(Make("bad \xFF name", "ftp://bad.example.com/"));
    EXPECT_ANY_THROW(model.saveTo(existing.string()));
    EXPECT_EQ(test_support::ReadFile(existing), before);
    // Nor does a failed write leave an empty file under a new name.
    EXPECT_ANY_THROW(model.saveTo((folder / "New list").string()));
    EXPECT_FALSE(fs::exists(folder / "New list"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Empty list", "Saved.llsx"}));
    EXPECT_FALSE(model.savedData());
}
