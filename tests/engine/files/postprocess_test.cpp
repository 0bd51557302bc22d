// A downloaded file at the end of its download: opened with its type's
// application when the user asked for it by opening the item, with an alert
// when that fails, and listed among the command's files in every case.
#include "engine/files/postprocess.h"

#include "support/headless_services.h"
#include "support/recording_download_services.h"
#include "support/test_home.h"
#include "system/application_ref.h"
#include "types/standard_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace test_support;

namespace {

class PostProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallHeadlessServices();
        // Names ending in ".open" or ".noapp" open with their type's
        // application; ".noapp" has none.
        for (const char* name : {"x.open", "x.noapp"})
            AbstractType::TypeForFileName(name, StandardTypes::Data())
                .SetTransferAction(AbstractType::transferAction_SaveAndOpen);
        types = std::make_shared<RecordingDownloadFileTypes>();
        InstallDownloadFileTypes(types);
        folder = MakeScratchFolder("postprocess");
    }
    void TearDown() override
    {
        InstallDownloadFileTypes(nullptr);
    }
    Utilities::FileRef File(const std::string& name)
    {
        WriteFile(folder / name, "data");
        return Utilities::FileRef((folder / name).string(), false);
    }
    // The type of `file` opens with an application that cannot run: its
    // program is not executable.
    void BrokenApplication(const std::string& file, const std::string& name)
    {
        WriteFile(folder / name, "#!/bin/sh\n");
        fs::permissions(folder / name, fs::perms::owner_read | fs::perms::owner_write);
        AbstractType::TypeForFileName(file, StandardTypes::Data())
            .SetApplication(Utilities::ApplicationRef(Utilities::FileRef((folder / name).string(), false)));
    }
    size_t Alerts() const { return RecordedAlerts().size(); }

    std::shared_ptr<RecordingDownloadFileTypes> types;
    fs::path folder;
};

TEST_F(PostProcessTest, AFileThatCannotBeOpenedIsReportedAndStillListed)
{
    BrokenApplication("photo.open", "viewer");
    // A long name of two-byte characters, whose type comes from the display
    // name: the alert is cut between two characters.
    std::string name;
    for (int i = 0; i < 123; ++i) name += "\xC3\xA9";
    FinishedFiles finished;
    report_postprocess_error(File(name), std::string("photo.open"), false, true, finished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].GetName(), name);
    ASSERT_EQ(Alerts(), 1u);
    const std::string& message = RecordedAlerts()[0].message;
    EXPECT_EQ(message.rfind("The file \"\xC3\xA9", 0), 0u) << message;
    EXPECT_EQ(message.size(), 254u);
    EXPECT_EQ(static_cast<unsigned char>(message.back()), 0xA9u);
}

TEST_F(PostProcessTest, WithoutAnApplicationOrAnOpenRequestTheFileIsOnlyListed)
{
    const struct {
        const char* name;
        bool open;
        bool withApplication;
    } cases[] = {
        {"photo.noapp", true, false},  // the type names no application
        {"notes.txt", true, true},     // the type does not open its files
        {"photo.open", false, true},   // the download was not an opening
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.open ? " open" : "") + (c.withApplication ? " application" : ""));
        ClearRecordedCalls();
        if (c.withApplication) BrokenApplication(c.name, "editor");
        FinishedFiles finished;
        report_postprocess_error(File(c.name), std::nullopt, true, c.open, finished);
        EXPECT_EQ(finished.size(), 1u);
        EXPECT_EQ(Alerts(), 0u);
    }
}

}  // namespace
