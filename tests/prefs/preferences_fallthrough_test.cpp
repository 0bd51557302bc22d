// Each test reads preferences that no other test of this program reads, so
// that every one starts from its storages rather than from a cached value.
#include "prefs/preferences_table.h"

#include "prefs/alias_storage.h"
#include "prefs/proxy_password_storage.h"
#include "system/resource_map.h"

#include "platform/user_defaults.h"
#include "support/resource_fork_builder.h"
#include "support/test_home.h"
#include "fresh_preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using test_support::BuildResourceFork;
using test_support::TestResource;

namespace {

// The types are four ASCII letters packed with the first in the top byte: 0x50 is the P of PREF.
constexpr uint32_t PREF = 0x50524546, DPRF = 0x44505246;

// Builds the fixed-width integers held by the legacy resources: 30 at width 4 gives 00 00 00 1E.
// Bits above the width are dropped, and a width of 0 gives an empty string.
std::string BigEndianBytes(uint64_t value, size_t width)
{
    std::string bytes;
    // The condition compares i before decrementing it, so the body sees width - 1 down to 0 and
    // ends before the unsigned counter could be used below zero.
    for (size_t i = width; i-- > 0;) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

platform::UserDefaults& Defaults()
{
    return platform::UserDefaults::Domain(platform::kApplicationDomain);
}

// The parse result is dereferenced at once, so the listed resources have to build into a fork that
// parses.
Utilities::ResourceMap Map(const std::vector<TestResource>& resources)
{
    return *Utilities::ResourceMap::Parse(BuildResourceFork(resources));
}

class PreferenceFallThrough : public test_support::FreshPreferences {};

// All sources are in place before anything is read: refused values in the user defaults, a legacy
// user file and the legacy defaults. ProxyType passes through all three: 0 is refused in the user
// defaults, 9 in PREF 70, and the 2 in DPRF 70 is the answer. SocksVersion has no legacy value
// here and ends at its default, 1072.
TEST_F(PreferenceFallThrough, ARefusedStoredValueGivesWayToTheLegacyValueThenTheDefault)
{
    // The legacy defaults first, then the user's legacy file as the current one.
    Utilities::ScopedResourceFile legacyDefaults(Map({
        {DPRF, 70, BigEndianBytes(2, 2)},
        {DPRF, 15, BigEndianBytes(4, 2)},
        {DPRF, 83, std::string("TextEdit\0", 9)},
    }));
    // Resource 13 has bytes after its NUL that must not reach the font name. Resource 22 is 200
    // bytes long, enough for the 8-byte frames at 0 and 112 (112 + 8 = 120), but it ends before
    // offsets 208 and 224.
    Utilities::ScopedResourceFile userFile(Map({
        {PREF, 103, BigEndianBytes(3, 2)},
        {PREF, 70, BigEndianBytes(9, 2)},
        {PREF, 92, BigEndianBytes(30, 4)},
        {PREF, 13, std::string("Geneva\0junk", 11)},
        {PREF, 69, obscureString("hunter2")},
        {PREF, 22, std::string(200, '\x01')},
    }));

    // These values have to be ones that the preference refuses; an accepted one would be returned
    // and fail its case below. The first twelve cases check these keys in the same order.
    const std::pair<const char*, int64_t> stored[] = {
        {"NewLineStyle", 4},
        {"ProxyType", 0},
        {"SocksVersion", 1281},
        {"DefaultTransferWindowConentScale", -4},
        {"PreferredNormalizationForm", 3},
        {"ResourcePreservingUploadFormat", 12},
        {"RetryDelay", -1},
        {"DefaultFontSize", 0},
        {"DefaultTabWidth", 0},
        {"DefaultShortcutListFontSize", 0},
        {"DefaultBinaryUploadFormat", 0},
        {"DefaultDownloadMode", 0},
    };
    for (const auto& [key, value] : stored) Defaults().setValue(key, platform::MakeInt(value));

    // The check is kept as a function so that Get runs inside the loop, under the trace that names
    // the case, and not while the array is being built.
    struct Case {
        const char* label;
        std::function<bool()> holds;
    };
    // Two 0x01 bytes make one 16-bit coordinate, 0x0101 or 257, whichever byte comes first.
    const Rect legacyFrame{0x0101, 0x0101, 0x0101, 0x0101};
    const Case cases[] = {
        {"NewLineStyle from 'PREF'", [] { return NewLineStyle.Get() == 3; }},
        {"ProxyType past a refused 'PREF' to 'DPRF'", [] { return ProxyType.Get() == 2; }},
        {"SocksVersion default", [] { return SocksVersion.Get() == 1072; }},
        {"content scale default", [] { return DefaultTransferWindowConentScale.Get() == 0; }},
        {"normalization form default", [] { return PreferredNormalizationForm.Get() == 2u; }},
        {"upload format default", [] { return ResourcePreservingUploadFormat.Get() == 13; }},
        {"RetryDelay from 'PREF'", [] { return RetryDelay.Get() == 30; }},
        {"font size default", [] { return DefaultFontSize.Get() == 9; }},
        {"tab width from 'DPRF'", [] { return DefaultTabWidth.Get() == 4; }},
        {"shortcut list font size default", [] { return DefaultShortcutListFontSize.Get() == 10; }},
        {"binary upload format default", [] { return DefaultBinaryUploadFormat.Get() == 9; }},
        {"download mode default", [] { return DefaultDownloadMode.Get() == 1; }},
        {"legacy text up to its NUL", [] { return DefaultFont.Get() == "Geneva"; }},
        {"legacy default text", [] { return LegacyTextEditorName.Get() == "TextEdit"; }},
        {"legacy proxy password unscrambled", [] { return ProxyPassword.Get() == "hunter2"; }},
        {"frame at byte 0", [&] { return TransferWindowPosition.Get() == legacyFrame; }},
        {"frame at byte 112", [&] { return EnterLongNameWindowPosition.Get() == legacyFrame; }},
        {"frame at byte 208 past the end", [] { return MirrorWindowPosition.Get() == Rect{0, 0, 0, 0}; }},
        {"frame at byte 224 past the end", [] { return MediaWindowPosition.Get() == Rect{0, 0, 0, 0}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(c.holds());
    }
    // A refused value is skipped, not removed.
    EXPECT_EQ(platform::As<platform::Number>(Defaults().copyValue("NewLineStyle"))->toInt32(), 4);
}

// Going from true to false leaves the two keys different: the new one holds what was set, while
// the older one still holds true and so was not touched. Flush comes first because the defaults
// are then read directly, not through the preference.
TEST_F(PreferenceFallThrough, TheOlderKeyIsReadButOnlyTheNewOneWritten)
{
    Defaults().setValue("IgnoreMirrorDownloadPermissionErrors", platform::Boolean::True());
    EXPECT_TRUE(IgnoreDownloadPermissionErrors.Get());
    IgnoreDownloadPermissionErrors.Set(false);
    IgnoreDownloadPermissionErrors.Flush();
    EXPECT_EQ(Defaults().copyValue("IgnoreDownloadPermissionErrors"), platform::Boolean::False());
    EXPECT_EQ(Defaults().copyValue("IgnoreMirrorDownloadPermissionErrors"), platform::Boolean::True());
}

// Two folders compete, one stored under the key and one named by an environment variable of the
// same spelling. The second ends in two levels, new and downloads, that the test itself does not
// create, so the final directory check shows that the read made them.
TEST_F(PreferenceFallThrough, TheDownloadFolderVariableWinsAndItsFolderIsMade)
{
    const fs::path chosen = test_support::MakeScratchFolder("stored");
    const fs::path fromEnvironment = test_support::MakeScratchFolder("environment") / "new" / "downloads";
    UserDefaultsPreferenceStorage<Utilities::Alias>("DownloadFolder", platform::kApplicationDomain, true)
        .Write(Utilities::Alias(Utilities::FileRef(chosen.string(), false)));
    ::setenv("DownloadFolder", fromEnvironment.string().c_str(), 1);
    // The variable must be set while Get runs. It is removed before the first assertion because
    // ASSERT_TRUE leaves the test on failure and would otherwise pass the variable on to later
    // tests.
    const std::optional<Utilities::FileRef> folder = DownloadFolder.Get().Resolve();
    ::unsetenv("DownloadFolder");
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->GetPath(), fromEnvironment.string());
    EXPECT_TRUE(fs::is_directory(fromEnvironment));
}

TEST_F(PreferenceFallThrough, TheDefaultShortcutIsWrittenThroughAndReadAfresh)
{
    // No Flush or save follows, so the text is on disk after the reset only if Set wrote it
    // through.
    DefaultShortcut.Set("F00D-CAFE");
    platform::UserDefaults::ResetAllForTesting();  // what is on disk now, as another process sees it
    EXPECT_EQ(platform::As<platform::String>(Defaults().copyValue("DefaultShortcut"))->utf8(), "F00D-CAFE");

    // This change goes around the preference, so Get returns it only by reading its storage again
    // instead of answering with the F00D-CAFE set above. It must be synchronized to disk before
    // the reset drops what is in memory.
    Defaults().setValue("DefaultShortcut", platform::MakeString("changed elsewhere"));
    ASSERT_FALSE(Defaults().synchronize());
    platform::UserDefaults::ResetAllForTesting();
    EXPECT_EQ(DefaultShortcut.Get(), "changed elsewhere");
}

// The save between setting and reading shows that saving does not disturb the values. Searching
// the stored keys for parts of the names also catches a value kept under a longer spelling.
TEST_F(PreferenceFallThrough, SettingsWithoutAKeyKeepAValueForTheRunOnly)
{
    TransientFlag.Set(true);
    SelectedPreferencesPane.Set(3);
    TransferBufferSize.Set(4096);
    SaveAllPreferences();
    EXPECT_TRUE(TransientFlag.Get());
    EXPECT_EQ(SelectedPreferencesPane.Get(), 3u);
    EXPECT_EQ(TransferBufferSize.Get(), 4096);
    const platform::DictionaryRef all = Defaults().copyAll();
    for (const auto& [key, value] : *all) {
        EXPECT_EQ(key.find("Transient"), std::string::npos);
        EXPECT_EQ(key.find("Pane"), std::string::npos);
        EXPECT_EQ(key.find("BufferSize"), std::string::npos);
    }
}

}  // namespace
