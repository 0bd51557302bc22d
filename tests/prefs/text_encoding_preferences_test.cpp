#include "prefs/text_encoding_preferences.h"

#include "prefs/preference_settings.h"

#include "system/resource_map.h"

#include "core/text_conversion.h"

#include "platform/user_defaults.h"

#include "support/resource_fork_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

constexpr uint32_t kDPRF = 0x44505246;

platform::UserDefaults& Domain()
{
    return platform::UserDefaults::Domain(platform::kApplicationDomain);
}

// Runs a check in a forked child, where the preferences have cached nothing
// yet, as at the start of a run; the child reports a wrong answer on stderr.
void ExpectInFreshRun(const std::function<std::string()>& check)
{
    EXPECT_EXIT(
        {
            std::string problem = check();
            if (!problem.empty()) std::fputs(problem.c_str(), stderr);
            std::fflush(stderr);
            _exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

template <class T>
std::string Mismatch(const char* what, const T& actual, const T& expected)
{
    if (actual == expected) return {};
    std::ostringstream text;
    text << what << ": " << actual << " instead of " << expected << "\n";
    return text.str();
}

TEST(TextEncodingPreferences, AStoredEncodingThatIsNotOfferedFallsToTheLegacyValueThenTheDefault)
{
    const struct {
        const char* what;
        platform::ValueRef stored;
        unsigned int withoutLegacy;
        unsigned int withLegacy;  // 'DPRF' 110 holds Shift JIS
    } cases[] = {
        {"UTF-16, not offered", platform::MakeInt(0x0100), 513, 0x0A01},
        {"Mac Korean, no converter", platform::MakeInt(0x0003), 513, 0x0A01},
        {"unknown", platform::MakeInt(0xFFFF), 513, 0x0A01},
        {"a string", platform::MakeString("1280"), 513, 0x0A01},
        {"Windows Latin 1, offered", platform::MakeInt(0x0500), 0x0500, 0x0500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectInFreshRun([&] {
            Domain().setValue("PreferredEncoding", c.stored);
            return Mismatch("without a legacy value", PreferredEncoding.Get(), c.withoutLegacy);
        });
        ExpectInFreshRun([&] {
            Domain().setValue("PreferredEncoding", c.stored);
            Utilities::ScopedResourceFile legacy(*Utilities::ResourceMap::Parse(
                test_support::BuildResourceFork({{kDPRF, 110, std::string("\x00\x00\x0A\x01", 4)}})));
            return Mismatch("with a legacy value", PreferredEncoding.Get(), c.withLegacy);
        });
    }
}

TEST(TextEncodingPreferences, OnlyTheComposedAndDecomposedFormsAreAccepted)
{
    const struct {
        int64_t stored;
        unsigned int used;
    } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {-1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ExpectInFreshRun([&] {
            Domain().setValue("PreferredNormalizationForm", platform::MakeInt(c.stored));
            return Mismatch("form", PreferredNormalizationForm.Get(), c.used);
        });
    }
}

TEST(TextEncodingPreferences, ConversionsFollowThePreferencesFromTheNextCallOn)
{
    ExpectInFreshRun([] {
        InstallPreferenceSettings();
        std::string problems;
        problems += Mismatch("default encoding", Utilities::ToPreferredEncoding("caf\xC3\xA9"), std::string("caf\xE9"));
        PreferredEncoding.Set(0x08000100);
        problems += Mismatch("UTF-8", Utilities::ToPreferredEncoding("caf\xC3\xA9"), std::string("caf\xC3\xA9"));
        try {
            Utilities::FromPreferredEncoding("caf\xE9");
            problems += "no error for text that is not UTF-8\n";
        } catch (const Utilities::TextEncodingError& error) {
            problems += Mismatch("error code", error.GetCode(), -21019);
        }
        PreferredNormalizationForm.Set(0);
        problems += Mismatch("decomposed", Utilities::FromUTF8OrMacRoman("caf\xC3\xA9"), std::string("cafe\xCC\x81"));
        // The values set reach the user defaults with the next load.
        PreferredEncoding.Get();
        auto stored = platform::As<platform::Number>(Domain().copyValue("PreferredEncoding"));
        problems += Mismatch("stored", stored ? stored->toInt64() : 0, int64_t{0x08000100});
        return problems;
    });
}

}  // namespace
