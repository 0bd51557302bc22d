// The editor lists of the program's bundle, over fixture desktop entries
// and a resource folder of the test's own: the text editors are declared
// well, the image editors' array holds an element that is no dictionary.
#include "system/editors.h"

#include "platform/desktop_fixture.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace Utilities;
using test_support::DesktopFixture;

namespace {

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture({
    {"org.example.Writer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Writer\n"
                                   "Exec=@RECORD@ writer %F\nX-Ludra-Creator=FxWr\n"},
    {"org.example.Notes.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Notes\n"
                                  "Exec=@RECORD@ notes %F\nX-Ludra-Creator=FxNo\n"},
    {"org.example.Painter.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Painter\n"
                                    "Exec=@RECORD@ painter %F\nX-Ludra-Creator=FxPt\n"},
    {"org.example.Pad.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Pad\nExec=@RECORD@ pad %F\n"},
}));

class ResourceFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        const fs::path folder = test_support::TestHome() / "resources";
        test_support::WriteFile(
            folder / "Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
            "<key>CFBundleIdentifier</key><string>com.ludralabs.Ludra</string>\n"
            "<key>com.ludralabs.Ludra.TextEditors</key><array>\n"
            "<dict><key>Name</key><string>Fixture Notes</string><key>Signature</key><string>FxNo</string></dict>\n"
            "<dict><key>Name</key><string>Not Installed</string><key>Signature</key><string>NoIn</string></dict>\n"
            "<dict><key>Name</key><string>Fixture Writer</string><key>Signature</key><string>FxWr</string></dict>\n"
            "<dict><key>Name</key><string>Pad, named otherwise</string><key>Signature</key><string>?\?\?\?</string>"
            "<key>BundleIdentifier</key><string>org.example.Pad.desktop</string></dict>\n"
            "</array>\n"
            "<key>com.ludralabs.Ludra.ImageEditors</key><array>\n"
            "<dict><key>Name</key><string>Fixture Painter</string><key>Signature</key><string>FxPt</string></dict>\n"
            "<string>not a dictionary</string>\n"
            "</array>\n"
            "</dict></plist>\n");
        ::setenv("LUDRA_RESOURCE_DIR", folder.c_str(), 1);
    }
};
const auto* const kResources = ::testing::AddGlobalTestEnvironment(new ResourceFolder);

ApplicationRef Entry(const std::string& id)
{
    return ApplicationRef(FileRef((DesktopFixture::ApplicationsFolder() / id).string(), false));
}

TEST(Editors, InstalledDeclaredEditorsInTheBundlesOrder)
{
    const EditorList& editors = textEditors();
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_EQ(editors[0].first, "Fixture Notes");
    EXPECT_EQ(editors[0].second.GetName(), "Fixture Notes");
    EXPECT_EQ(editors[1].first, "Fixture Writer");
    EXPECT_TRUE(editors[2].second.IsSameApplication(Entry("org.example.Pad.desktop")))
        << "an application without a creator code is found by its desktop-file id";
    EXPECT_EQ(&textEditors(), &editors);
    EXPECT_EQ(textEditors().size(), 3u) << "a built list is kept as it is";

    EXPECT_TRUE(isListedEditor(Entry("org.example.Writer.desktop")));
}

TEST(Editors, MalformedListRaisesOnEveryCall)
{
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        EXPECT_THROW(imageEditors(), std::runtime_error);
    }
    // A text editor is known before the image editors are read; anything
    // else needs them.
    EXPECT_TRUE(isListedEditor(Entry("org.example.Notes.desktop")));
    EXPECT_THROW(isListedEditor(Entry("org.example.Painter.desktop")), std::runtime_error);
}

}  // namespace
