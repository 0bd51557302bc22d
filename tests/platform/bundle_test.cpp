/*
 * Tests how platform::Bundle finds its information, texts and files, using small resource folders
 * written to disk. The BundleFolder fixture writes the tables before each of its tests, and
 * LanguageEnvironment controls the language variables for one scope. Most tests walk a list of
 * cases, setting up the files or variables a case needs before asking for the result. The last
 * tests look for the resource folder from an executable's path and open the main bundle named by
 * the environment.
 */
#include "platform/bundle.h"

#include "platform/system_log.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using platform::Bundle;
using test_support::WriteFile;

namespace {

// Holds four keys, a count that ReadsInfoDictionaryValues checks. SampleCount is an integer so
// that a value which is not text can be asked for, and the development region en decides where
// lookups go when the preferred languages lack a key.
const std::string kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.example.Sample</string>
	<key>CFBundleName</key>
	<string>Sample</string>
	<key>CFBundleDevelopmentRegion</key>
	<string>en</string>
	<key>SampleCount</key>
	<integer>3</integer>
</dict>
</plist>
)";

// The language variables, set for one scope and restored after it.
class LanguageEnvironment {
public:
    // A null member means the variable is unset for the scope, which differs from "": the case
    // "empty LC_ALL ignored" needs a variable that is set but empty.
    struct Settings {
        const char* language = nullptr;
        const char* lcAll = nullptr;
        const char* lcMessages = nullptr;
        const char* lang = nullptr;
    };

    // Sets or clears all four variables, including those the caller left out, so that the language
    // of the machine running the tests cannot change a result.
    explicit LanguageEnvironment(const Settings& settings)
    {
        const std::pair<const char*, const char*> values[] = {
            {"LANGUAGE", settings.language},
            {"LC_ALL", settings.lcAll},
            {"LC_MESSAGES", settings.lcMessages},
            {"LANG", settings.lang},
        };
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied because the pointer from getenv may become invalid once
            // setenv or unsetenv changes that variable.
            mSaved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }

    // A variable that was unset before is removed again rather than left empty. Scopes that
    // overlap have to nest, since each restores what it found.
    ~LanguageEnvironment()
    {
        for (const auto& [name, value] : mSaved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    // Each variable's earlier value, with nullopt for one that was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// A resource folder with tables in several languages, one of them broken.
class BundleFolder : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so tests may delete or rewrite these files.
    // Several keys appear in just one table, so the text returned tells which folder answered.
    void SetUp() override
    {
        ::setenv("LUDRA_LOG_FILE_ONLY", "1", 1);
        mFolder = test_support::MakeScratchFolder("resources");
        WriteFile(mFolder / "Info.plist", kInfoPlist);
        WriteFile(mFolder / "en.lproj/Localizable.strings",
                  "\"Open\" = \"Open\";\n\"Cancel\" = \"Cancel\";\n\"Only English\" = \"Only English\";\n");
        // The bytes C3 96 are "Ö" in UTF-8. The literal is split after them because the letters
        // "ff" would otherwise be read as more hexadecimal digits of the escape.
        WriteFile(mFolder / "de.lproj/Localizable.strings",
                  "/* German */\n\"Open\" = \"\xC3\x96" "ffnen\";\n\"Cancel\" = \"Abbrechen\";\n");
        // Has Cancel but no Open, so de_AT can show both outcomes: its own text for Cancel, and
        // the text of plain de for Open.
        WriteFile(mFolder / "de_AT.lproj/Localizable.strings", "\"Cancel\" = \"Abbrechen (AT)\";\n");
        WriteFile(mFolder / "fr.lproj/Localizable.strings", "\"Open\" = \"Ouvrir\"\n");  // no ';'
        WriteFile(mFolder / "Base.lproj/Localizable.strings", "\"Only Base\" = \"Base text\";\n");
        WriteFile(mFolder / "Localizable.strings", "\"Not localized\" = \"Root text\";\n");
        // A second table beside the default one. Its placeholders are expected back unfilled.
        WriteFile(mFolder / "en.lproj/ErrorMessages.strings", "\"%1% error #%2%\" = \"%1% error number %2%\";\n");
    }

    fs::path mFolder;
};

}  // namespace

TEST_F(BundleFolder, ReadsInfoDictionaryValues)
{
    Bundle bundle(mFolder);
    EXPECT_EQ(bundle.resourceFolder(), mFolder);
    EXPECT_EQ(bundle.identifier(), "com.example.Sample");
    EXPECT_EQ(bundle.infoString("CFBundleName"), "Sample");
    EXPECT_EQ(bundle.infoString("SampleCount"), std::nullopt) << "a number is not text";
    EXPECT_EQ(bundle.infoString("Missing"), std::nullopt);
    // Stops the test on null, because the next line dereferences the pointer.
    ASSERT_TRUE(bundle.infoDictionary());
    // The integer is counted here although infoString() gives nothing for it.
    EXPECT_EQ(bundle.infoDictionary()->size(), 4u);
}

TEST_F(BundleFolder, UnusableInfoPlistGivesEmptyDictionary)
{
    // nullopt means no file at all. The last case is a well-formed property list whose root is an
    // array, so it has no keys to offer.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"missing", std::nullopt},
        {"not a property list", "garbage"},
        {"an array", "<plist version=\"1.0\"><array><string>a</string></array></plist>"},
    };
    for (const auto& [name, contents] : cases) {
        SCOPED_TRACE(name);
        // Clears the file from SetUp() or from the previous round, so that the "missing" case
        // really finds none.
        fs::remove(mFolder / "Info.plist");
        if (contents) WriteFile(mFolder / "Info.plist", *contents);
        Bundle bundle(mFolder);
        // An unusable list gives an empty dictionary, not a null pointer.
        ASSERT_TRUE(bundle.infoDictionary());
        EXPECT_TRUE(bundle.infoDictionary()->empty());
        EXPECT_EQ(bundle.identifier(), "");
        // The German table lacks this key, and no property list names a development region, so the
        // answer can only come from the default en.
        LanguageEnvironment environment({.lang = "de_DE.UTF-8"});
        EXPECT_EQ(bundle.localizedString("Only English"), "Only English") << "development region defaults to en";
    }
}

TEST_F(BundleFolder, LocalizedLookupFallsBackThroughLanguages)
{
    struct Case {
        const char* name;
        LanguageEnvironment::Settings environment;
        const char* key;
        const char* table;
        // nullopt means that no table searched has the key, which is distinct from a text equal to
        // the key.
        std::optional<std::string> expected;
    };
    // Together the cases fix the search order: preferred languages, development region, Base, then
    // the resource folder itself. With LANGUAGE "fr:de", the malformed French table is passed over
    // and German answers, ahead of the English in LANG. The "../de.lproj/Localizable" case names a
    // table that does hold Open, so nullopt shows that the name is refused rather than the key
    // being absent.
    const Case cases[] = {
        {"language of LANG", {.lang = "de_DE.UTF-8"}, "Open", "", "\xC3\x96" "ffnen"},
        {"region first", {.lang = "de_AT.UTF-8"}, "Cancel", "", "Abbrechen (AT)"},
        {"region, then its language", {.lang = "de_AT.UTF-8"}, "Open", "", "\xC3\x96" "ffnen"},
        {"then the development region", {.lang = "de_DE.UTF-8"}, "Only English", "", "Only English"},
        {"then Base", {.lang = "de_DE.UTF-8"}, "Only Base", "", "Base text"},
        {"then the resource folder", {.lang = "de_DE.UTF-8"}, "Not localized", "", "Root text"},
        {"missing everywhere", {.lang = "de_DE.UTF-8"}, "Missing", "", std::nullopt},
        {"LANGUAGE list, broken table skipped", {.language = "fr:de", .lang = "en_US.UTF-8"}, "Open", "",
         "\xC3\x96" "ffnen"},
        {"LC_ALL over LANG", {.lcAll = "de_DE.UTF-8", .lang = "en_US.UTF-8"}, "Cancel", "", "Abbrechen"},
        {"LC_MESSAGES over LANG", {.lcMessages = "de", .lang = "en_US.UTF-8"}, "Cancel", "", "Abbrechen"},
        {"C locale gives the development region", {.lang = "C.UTF-8"}, "Cancel", "", "Cancel"},
        {"nothing set", {}, "Open", "", "Open"},
        {"named table", {.lang = "de_DE.UTF-8"}, "%1% error #%2%", "ErrorMessages", "%1% error number %2%"},
        {"named table does not fall back to the default table", {.lang = "de_DE.UTF-8"}, "Open", "ErrorMessages",
         std::nullopt},
        {"default table named", {.lang = "de_DE.UTF-8"}, "Open", "Localizable", "\xC3\x96" "ffnen"},
        {"table name leading elsewhere", {.lang = "de_DE.UTF-8"}, "Open", "../de.lproj/Localizable", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the bundle is built, so the result does not depend on whether the variables
        // are read at construction or at lookup.
        LanguageEnvironment environment(c.environment);
        Bundle bundle(mFolder);
        EXPECT_EQ(bundle.localizedString(c.key, c.table), c.expected);
    }
}

TEST_F(BundleFolder, MalformedTableIsLoggedOnceAndSkipped)
{
    // Removes notices left by earlier tests, so that the count below covers this test alone.
    fs::remove(platform::SystemLogFilePath());
    LanguageEnvironment environment({.language = "fr"});
    Bundle bundle(mFolder);
    EXPECT_EQ(bundle.localizedString("Open"), "Open");
    // A second lookup passes the French table again; if it were parsed anew, a second notice would
    // be logged.
    EXPECT_EQ(bundle.localizedString("Cancel"), "Cancel");

    const std::string log = test_support::ReadFile(platform::SystemLogFilePath());
    const std::string notice = (mFolder / "fr.lproj/Localizable.strings").string() + " is malformed";
    const size_t first = log.find(notice);
    // Has to stop the test: npos + 1 wraps to 0, and the next search would then start at the
    // beginning of the log.
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(notice, first + 1), std::string::npos) << "logged once:\n" << log;
    EXPECT_NE(log.find("com.ludralabs.ludra bundle error: "), std::string::npos) << log;
}

TEST_F(BundleFolder, TablesAreReadOnceAndSharedAcrossThreads)
{
    // Changed before the threads start and restored after they are joined, because setenv must not
    // run while other threads read the environment.
    LanguageEnvironment environment({.lang = "de_DE.UTF-8"});
    Bundle bundle(mFolder);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Eight threads make 200 lookups each, 1600 in all. Even rounds ask for a key that falls
        // back from German to English, odd rounds for one in the German table, so the threads
        // compete for the first read of both tables.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (bundle.localizedString(i % 2 ? "Open" : "Only English") !=
                    (i % 2 ? "\xC3\x96" "ffnen" : "Only English")) {
                    ++wrong;
                }
            }
        });
    }
    // Joining first makes the total final before it is compared.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);

    // The file changes after its first use: the same bundle keeps the old text, while a new Bundle
    // reads the new one. What was read therefore belongs to the object, not to the whole process.
    WriteFile(mFolder / "de.lproj/Localizable.strings", "\"Open\" = \"Changed\";\n");
    EXPECT_EQ(bundle.localizedString("Open"), "\xC3\x96" "ffnen") << "the table read first stays";
    EXPECT_EQ(Bundle(mFolder).localizedString("Open"), "Changed");
}

TEST(PreferredLocalizations, FollowTheLanguageVariables)
{
    struct Case {
        const char* name;
        LanguageEnvironment::Settings environment;
        std::vector<std::string> expected;
    };
    // A locale loses its encoding or modifier and yields up to three names: "de_DE.UTF-8" gives
    // de_DE, de-DE, de. Repeated names keep their first place: LANGUAGE "de:de_DE" gives de,
    // de_DE, de-DE, and LANG then adds nothing new.
    const Case cases[] = {
        {"nothing set", {}, {}},
        {"LANG with encoding", {.lang = "de_DE.UTF-8"}, {"de_DE", "de-DE", "de"}},
        {"modifier dropped", {.lang = "ca_ES@valencia"}, {"ca_ES", "ca-ES", "ca"}},
        {"language only", {.lang = "fr"}, {"fr"}},
        {"C and POSIX name no language", {.language = "POSIX", .lang = "C"}, {}},
        {"LANGUAGE list before the locale", {.language = "pt_BR:en", .lang = "de_DE.UTF-8"},
         {"pt_BR", "pt-BR", "pt", "en", "de_DE", "de-DE", "de"}},
        {"empty LANGUAGE entries skipped", {.language = ":fr::"}, {"fr"}},
        {"LC_ALL wins over LC_MESSAGES and LANG", {.lcAll = "it_IT", .lcMessages = "fr", .lang = "de"}, {"it_IT", "it-IT", "it"}},
        {"empty LC_ALL ignored", {.lcAll = "", .lcMessages = "fr", .lang = "de"}, {"fr"}},
        {"duplicates once", {.language = "de:de_DE", .lang = "de_DE.UTF-8"}, {"de", "de_DE", "de-DE"}},
        {"names that could form a path dropped", {.language = "../../etc:de"}, {"de"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageEnvironment environment(c.environment);
        // Comparing vectors checks the order too, which matters because earlier names are searched
        // first.
        EXPECT_EQ(platform::PreferredLocalizations(), c.expected);
    }
}

TEST_F(BundleFolder, ResourcePathPrefersLocalizedFolders)
{
    // The icon exists both at the root and for German, so German must get its own copy and French,
    // which has a folder but no icon, the root one.
    WriteFile(mFolder / "icon.png", "root");
    WriteFile(mFolder / "de.lproj/icon.png", "german");
    WriteFile(mFolder / "help/index.html", "help");
    struct Case {
        const char* name;
        const char* lang;
        const char* resource;
        const char* type;
        const char* subfolder;
        std::optional<fs::path> expected;  // relative to the resource folder
    };
    // The type works with or without its dot, and an empty type leaves the name as it is. Names or
    // subfolders that climb with ".." or start at "/" give nullopt, even for a path such as
    // /etc/passwd that commonly exists.
    const Case cases[] = {
        {"localized copy first", "de_DE.UTF-8", "icon", "png", "", "de.lproj/icon.png"},
        {"type with its dot", "de_DE.UTF-8", "icon", ".png", "", "de.lproj/icon.png"},
        {"otherwise the resource folder", "fr_FR.UTF-8", "icon", "png", "", "icon.png"},
        {"name without type", "C", "Info.plist", "", "", "Info.plist"},
        {"a folder", "C", "help", "", "", "help"},
        {"in a subfolder", "C", "index", "html", "help", "help/index.html"},
        {"missing", "C", "absent", "png", "", std::nullopt},
        {"name leading out", "C", "../Info", "plist", "", std::nullopt},
        {"subfolder leading out", "C", "Info", "plist", "../resources", std::nullopt},
        {"absolute subfolder", "C", "passwd", "", "/etc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageEnvironment environment({.lang = c.lang});
        Bundle bundle(mFolder);
        const auto path = bundle.resourcePath(c.resource, c.type, c.subfolder);
        // Only a present value can be joined to the folder, so the missing case is compared
        // separately.
        if (c.expected) {
            EXPECT_EQ(path, mFolder / *c.expected);
        } else {
            EXPECT_EQ(path, std::nullopt);
        }
    }
}

// Only the folders are created, not the executables, so the answer has to come from the path and
// the folders around it.
TEST(ResourceFolder, BesideExecutableInstalledOrInPlace)
{
    const fs::path root = test_support::MakeScratchFolder("prefix");
    fs::create_directories(root / "installed/bin");
    fs::create_directories(root / "installed/share/ludra");
    fs::create_directories(root / "inplace/share/ludra");
    fs::create_directories(root / "both/bin/share/ludra");
    fs::create_directories(root / "both/share/ludra");
    fs::create_directories(root / "neither/bin");
    // A program in bin uses share beside bin; one run in place uses share beside itself. Where
    // both exist, the one beside bin wins, and where neither does, that same path is still
    // returned although nothing is there.
    const std::pair<fs::path, fs::path> cases[] = {
        {root / "installed/bin/ludra", root / "installed/share/ludra"},
        {root / "inplace/ludra", root / "inplace/share/ludra"},
        {root / "both/bin/ludra", root / "both/share/ludra"},
        {root / "neither/bin/ludra", root / "neither/share/ludra"},
    };
    for (const auto& [executable, expected] : cases) {
        SCOPED_TRACE(executable.string());
        EXPECT_EQ(platform::ResourceFolderBesideExecutable(executable), expected);
    }
    // Tied to the name of the test program, so renaming it means changing this text too.
    EXPECT_EQ(platform::ExecutablePath().filename(), "platform_bundle_test");
}

TEST(MainBundle, ReadsTheBuiltResources)
{
    if (std::getenv("LUDRA_RESOURCE_DIR") == nullptr) GTEST_SKIP() << "run through ctest, which names the resource folder";
    Bundle& bundle = Bundle::Main();
    // Comparing addresses shows that Main() hands out one shared object rather than a new bundle
    // per call.
    EXPECT_EQ(&bundle, &Bundle::Main());
    EXPECT_EQ(bundle.resourceFolder(), fs::path(std::getenv("LUDRA_RESOURCE_DIR")));
    EXPECT_EQ(bundle.identifier(), "com.ludralabs.Ludra");
    // The text equals its key, yet the check has force: a key found in no table gives nullopt.
    EXPECT_EQ(bundle.localizedString("Ludra"), "Ludra");
}
