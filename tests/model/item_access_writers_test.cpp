#include "model/item_access_writers.h"

#include "core/memory_handle.h"
#include "support/recording_shortcut_services.h"
#include "support/test_home.h"
#include "system/local_files.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

ItemAccessSpecPtr Spec(const std::string& url, uint32_t retries = 0)
{
    auto location = boost::make_shared<RemoteItemSpec>(url, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                       nullptr, std::vector<const IProtocol*>{});
    return boost::make_shared<ItemAccessSpec>(location, SessionOptionsFromInteger(retries));
}

class ItemAccessWriters : public ::testing::Test {
protected:
    void SetUp() override { InstallShortcutServices(services); }
    void TearDown() override { InstallShortcutServices(nullptr); }

    std::shared_ptr<test_support::RecordingShortcutServices> services =
        std::make_shared<test_support::RecordingShortcutServices>();
};

}  // namespace

TEST_F(ItemAccessWriters, NoPasswordReachesThePasteboard)
{
    const auto spec = Spec("sftp://joe:secret@example.com/home/joe/file.txt", 4);
    spec->GetRemoteItemSpec()->GetInfoPtr()->SetSize(10);
    auto* source = reinterpret_cast<DragSourceRef>(0x10);
    const PasteboardWriterPtr writer = PasteboardWriterForItemAccessSpec(spec, source);
    const auto* recorded = dynamic_cast<test_support::RecordingShortcutServices::Writer*>(writer.get());
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->shortcut.identifier, "ID-1");
    const auto& location = *recorded->shortcut.spec->GetRemoteItemSpec();
    EXPECT_FALSE(location.GetPassword());
    EXPECT_TRUE(location == *spec->GetRemoteItemSpec());
    EXPECT_EQ(location.GetInfo()->GetSize(), std::optional<uint64_t>(10));
    EXPECT_EQ(recorded->shortcut.spec->GetSessionOptions().GetRetryCount(), 4u);
    EXPECT_EQ(services->dragSources, std::vector<DragSourceRef>{source});
    // The caller's spec keeps its password.
    EXPECT_EQ(spec->GetRemoteItemSpec()->GetPassword(), std::optional<std::string>("secret"));
}

TEST_F(ItemAccessWriters, AddressTextGetsEachSpecAndTheOptionsUnchanged)
{
    Utilities::Handle buffer;
    URLBufferForItemAccessSpecs({Spec("ftp://a.example.com/x"), Spec("ftps://joe:pw@b.example.com/")}, false,
                                includeBrackets_Angle, Utilities::encodingMacRoman, false, true, buffer.Get());
    ASSERT_EQ(services->bufferCalls.size(), 1u);
    const auto& call = services->bufferCalls[0];
    ASSERT_EQ(call.shortcuts.size(), 2u);
    EXPECT_NE(call.shortcuts[0].identifier, call.shortcuts[1].identifier);
    EXPECT_FALSE(call.shortcuts[1].spec->GetRemoteItemSpec()->GetPassword());
    EXPECT_FALSE(call.kindPrefixes);
    EXPECT_EQ(call.brackets, includeBrackets_Angle);
    EXPECT_EQ(call.encoding, Utilities::encodingMacRoman);
    EXPECT_FALSE(call.authenticationLine);
    EXPECT_TRUE(call.preferWebAddress);
}

TEST_F(ItemAccessWriters, LocationFilesHoldTheAddressTextWithoutPasswords)
{
    const auto folderPath = test_support::MakeScratchFolder("locations");
    const Utilities::FileRef folder(folderPath.string(), false);
    std::optional<Utilities::FileRef> file;
    WriteLocationFile({Spec("ftp://joe:secret@example.com/pub/")}, folder, "pub", false, file);
    ASSERT_TRUE(file);
    EXPECT_EQ(test_support::ReadFile(folderPath / "pub"), "ftp://joe:@example.com/pub/\r");
    const auto& call = services->bufferCalls.at(0);
    EXPECT_TRUE(call.kindPrefixes);
    EXPECT_EQ(call.brackets, includeBrackets_None);
    EXPECT_EQ(call.encoding, Utilities::encodingUTF8);
    EXPECT_TRUE(call.authenticationLine);
    EXPECT_FALSE(call.preferWebAddress);
    const auto info = file->GetCatalogInfo().finderInfo;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data()), 8), "AURLLdRa");

    // Replacing puts the new contents in the old file's place.
    WriteLocationFile({Spec("ftp://other.example.com/")}, folder, "pub", true, file);
    EXPECT_EQ(test_support::ReadFile(folderPath / "pub"), "ftp://other.example.com/\r");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folderPath), {}), 1);
}

TEST(ItemAccessWritersWithoutShortcuts, NothingIsWrittenOrPasted)
{
    const auto folderPath = test_support::MakeScratchFolder("none");
    const Utilities::FileRef folder(folderPath.string(), false);
    std::optional<Utilities::FileRef> file;
    EXPECT_THROW(WriteLocationFile({Spec("ftp://example.com/")}, folder, "x", false, file), std::logic_error);
    EXPECT_FALSE(file);
    EXPECT_TRUE(std::filesystem::is_empty(folderPath));
    EXPECT_EQ(PasteboardWriterForItemAccessSpec(Spec("ftp://example.com/"), nullptr), nullptr);
    EXPECT_EQ(NewShortcutID().size(), 36u);
}
