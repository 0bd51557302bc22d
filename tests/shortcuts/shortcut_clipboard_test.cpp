// The shortcut clipboard data on a real display: xclip offers bytes of the
// shortcut type on an Xvfb clipboard and a Qt program reads them back the way
// the windows do. A record made by CodedURLForShortcut gives back the
// shortcut with a new ID; 600 random bytes are refused.
#include "shortcuts/shortcut_conversions.h"

#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace shortcut_fixtures;

namespace {

const char* const kInstall = "apt-get install xvfb xclip";

// What the reader prints for the bytes offered on the clipboard.
std::string ReadThroughClipboard(const std::string& bytes)
{
    const auto folder = test_support::MakeScratchFolder("clipboard");
    test_support::WriteFile(folder / "data", bytes);
    // xclip serves the selection until it is stopped; the script waits for
    // its offer, reads, and stops it.
    const std::string script = "xclip -selection clipboard -t " + std::string(kShortcutPasteboardType) + " -i '" +
                               (folder / "data").string() + "' & served=$!; tries=0; until xclip -o -selection clipboard -t TARGETS "
                               "2>/dev/null | grep -qx '" + std::string(kShortcutPasteboardType) + "'; do "
                               "tries=$((tries + 1)); [ $tries -lt 2000 ] || break; done; QT_QPA_PLATFORM=xcb '" +
                               LUDRA_CLIPBOARD_READER + "'; status=$?; kill $served; exit $status";
    test_support::WriteFile(folder / "run.sh", script + "\n");
    const auto result = test_support::RunCommand("'" LUDRA_RUN_ON_XVFB "' sh '" + (folder / "run.sh").string() + "' 2>&1");
    return result.output;
}

}  // namespace

TEST(ShortcutClipboard, RecordsReadBackAndNoiseIsRefused)
{
    ASSERT_EQ(test_support::RunCommand("command -v Xvfb && command -v xclip").status, 0) << kInstall;

    const ShortcutPtr docs = Make("Docs on the server", "ftp://ann@ftp.example.com/pub/docs/");
    const CodedURL record = CodedURLForShortcut(docs, false);
    const std::string output =
        ReadThroughClipboard(std::string(reinterpret_cast<const char*>(&record), size_t(CodedURLSize(record))));
    EXPECT_NE(output.find("name Docs on the server\n"), std::string::npos) << output;
    EXPECT_NE(output.find("url ftp://ann@ftp.example.com/pub/docs/\n"), std::string::npos) << output;
    EXPECT_NE(output.find("id "), std::string::npos) << output;
    EXPECT_EQ(output.find("id " + docs->GetID()), std::string::npos) << output;

    std::mt19937 random(600);
    std::string noise(600, '\0');
    for (char& byte : noise) byte = char(random());
    const std::string refused = ReadThroughClipboard(noise);
    EXPECT_NE(refused.find("refused: The shortcut on the clipboard is damaged"), std::string::npos) << refused;
}
