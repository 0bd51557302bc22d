/*
 * Builds recorded transfer windows field by field and checks which item access specs the
 * Deprecated functions make from them: path, protocol, password and folder flag. The fixture
 * installs one recording services object before each of its tests and takes it out afterwards.
 * Tests register windows through its Add and pass the pointer they get back to the function under
 * test. The last test goes without the fixture, to see what happens when no services are
 * installed.
 */
#include "model/transfer_window_access.h"

#include "model/protocol.h"
#include "support/recording_transfer_window_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using Window = test_support::RecordingTransferWindowServices::Window;

// The baseline is a window whose work_dir and list_dir are both valid and name the same folder.
// Tests change a copy before handing it to Add, and set the two folders apart when the result must
// show which one was used.
Window Connected(uint32_t authCode = 0, int serverType = 0)
{
    Window window;
    window.fields.hostname = "example.com";
    window.fields.port = 21;
    window.fields.username = "joe";
    window.fields.password = "secret";
    window.fields.auth_code = authCode;
    window.fields.work_dir = "/home/joe/pub";
    window.fields.work_dir_valid = true;
    window.fields.list_dir = "/home/joe/pub";
    window.fields.file_list_valid = true;
    window.serverType = serverType;
    return window;
}

class TransferWindowAccess : public ::testing::Test {
protected:
    // The fixture keeps its own reference, so tests can go on adding windows after the install.
    // TearDown installs null so that no later test finds these services.
    void SetUp() override { InstallTransferWindowServices(services); }
    void TearDown() override { InstallTransferWindowServices(nullptr); }

    std::shared_ptr<test_support::RecordingTransferWindowServices> services =
        std::make_shared<test_support::RecordingTransferWindowServices>();
};

}  // namespace

TEST_F(TransferWindowAccess, FoldersTakeASlashWhereTheServerTypeDoes)
{
    struct Case {
        int serverType;
        bool absolute;
        const char* path;
    };
    // Server type 0 ends a folder path with a slash, while 2 and 15 leave it bare. The absolute
    // flag picks the form: for work_dir "/home/joe/pub", false gives "pub/" and true gives
    // "/home/joe/pub/".
    const Case cases[] = {{0, false, "pub/"}, {0, true, "/home/joe/pub/"}, {2, false, "pub"}, {15, false, "pub"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverType);
        TransferWindow* window = services->Add(Connected(0, c.serverType));
        const auto spec = Deprecated::ItemAccessSpecForTransferWindowLocation(window, includePassword_No, c.absolute);
        EXPECT_EQ(spec->GetRemoteItemSpec()->GetPath(), c.path);
        EXPECT_TRUE(spec->GetRemoteItemSpec()->GetInfo()->IsFolder() == true);
        // The window does hold a password; includePassword_No must keep it out of the spec.
        EXPECT_FALSE(spec->GetRemoteItemSpec()->GetPassword());
        EXPECT_EQ(spec->GetSessionOptions().GetRetryCount(), 0u);
    }
    // The rule is also asked directly, for two types that no window above uses.
    EXPECT_TRUE(ServerTypeTakesFolderSlash(19));
    EXPECT_FALSE(ServerTypeTakesFolderSlash(17));
}

TEST_F(TransferWindowAccess, AuthenticationCodesAndPasswords)
{
    struct Case {
        uint32_t authCode;
        const IProtocol* protocol;
    };
    // 0x103 carries 3 in its low byte and must give SFTP just as plain 3 does, so the bit above
    // that byte may not sway the choice. Its trace shows as 259, because the code is printed in
    // decimal.
    const Case cases[] = {{0, &IProtocol::FTP}, {3, &IProtocol::SFTP}, {4, &IProtocol::FTPS},
                          {1, &IProtocol::FTPS}, {0x103, &IProtocol::SFTP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authCode);
        TransferWindow* window = services->Add(Connected(c.authCode));
        const auto spec = Deprecated::ItemAccessSpecForTransferWindowServer(window, includePassword_Yes, false);
        EXPECT_EQ(spec->GetRemoteItemSpec()->GetProtocol(), c.protocol);
        EXPECT_EQ(spec->GetRemoteItemSpec()->GetPassword(), std::optional<std::string>("secret"));
        // A server spec names no folder, even though the window has a valid work_dir.
        EXPECT_EQ(spec->GetRemoteItemSpec()->GetPath(), "");
    }

    Window noPassword = Connected();
    // An empty password must come out as no password at all, not as an optional holding an empty
    // string, even when the caller asks for it.
    noPassword.fields.password.clear();
    const auto spec = Deprecated::ItemAccessSpecForTransferWindowServer(services->Add(noPassword), includePassword_Yes,
                                                                        false);
    EXPECT_FALSE(spec->GetRemoteItemSpec()->GetPassword());
}

TEST_F(TransferWindowAccess, WindowStatesDecideWhatCanBeBuilt)
{
    Window fresh = Connected();
    // Only the two valid flags are cleared; the folder texts stay filled in. The results below
    // therefore show that the flags decide, not whether the strings are empty.
    fresh.fields.file_list_valid = false;
    fresh.fields.work_dir_valid = false;
    TransferWindow* window = services->Add(fresh);
    // The Connected and Valid variants answer null for a window without a usable folder, so their
    // callers must test the result. The three calls after them throw std::logic_error for the same
    // window.
    EXPECT_EQ(Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(window, false), nullptr);
    EXPECT_EQ(Deprecated::ItemAccessSpecForValidTransferWindowCurrentLocation(window, false), nullptr);
    EXPECT_THROW(Deprecated::ItemAccessSpecForTransferWindowLocation(window, includePassword_Yes, false),
                 std::logic_error);
    EXPECT_THROW(Deprecated::ItemAccessSpecForTransferWindowCurrentLocation(window, false), std::logic_error);
    EXPECT_THROW(Deprecated::ItemAccessSpecForTransferWindowItem(window, "a", false, false), std::logic_error);

    // While listing, the current folder is the one shown.
    Window listing = fresh;
    // The copy still has file_list_valid false and list_dir "/home/joe/pub". Getting "incoming/"
    // therefore proves that work_dir is used while the list is being fetched.
    listing.fields.ludra_state = GETTING_LIST;
    listing.fields.work_dir = "/home/joe/incoming";
    listing.fields.work_dir_valid = true;
    window = services->Add(listing);
    EXPECT_EQ(Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(window, false)->GetRemoteItemSpec()->GetPath(),
              "incoming/");
    EXPECT_EQ(
        Deprecated::ItemAccessSpecForTransferWindowItem(window, "f.txt", false, false)->GetRemoteItemSpec()->GetPath(),
        "incoming/f.txt");
}

TEST_F(TransferWindowAccess, ItemsOfTheWindow)
{
    Window window = Connected();
    // work_dir now differs from list_dir, which stays "/home/joe/pub". The current item is
    // expected under the first, as "/srv/data/", and the item given by name under the second.
    window.fields.work_dir = "/srv";
    std::strcpy(window.fields.cur_name.name, "data");
    // This code marks the current item as a folder, which gives its path the closing slash.
    window.fields.cur_name.code = FOLDER_FF_CODE;
    TransferWindow* id = services->Add(window);

    const auto current = Deprecated::ItemAccessSpecForCurrentTransferWindowItem(id, false);
    EXPECT_EQ(current->GetRemoteItemSpec()->GetPath(), "/srv/data/");
    EXPECT_TRUE(current->GetRemoteItemSpec()->GetInfo()->IsFolder() == true);
    EXPECT_EQ(current->GetRemoteItemSpec()->GetPassword(), std::optional<std::string>("secret"));

    // The last argument asks for the absolute path; with false, the listing test above got the
    // short form "incoming/f.txt".
    const auto item = Deprecated::ItemAccessSpecForTransferWindowItem(id, "notes.txt", false, true);
    EXPECT_EQ(item->GetRemoteItemSpec()->GetPath(), "/home/joe/pub/notes.txt");
    EXPECT_TRUE(item->GetRemoteItemSpec()->GetInfo()->IsFolder() == false);
}

// This needs a suite name of its own, because GoogleTest does not allow TEST and TEST_F to share
// one. Without the fixture no services are installed, and the call must throw rather than return
// null.
TEST(TransferWindowAccessWithoutEngine, NothingIsBuilt)
{
    EXPECT_THROW(Deprecated::ItemAccessSpecForTransferWindowServer(nullptr, includePassword_No, false),
                 std::logic_error);
}
