/*
 * Looks up types by file name, extension, file type and local file within a base type, and checks
 * both which type comes back and which record stands behind it. TypeTest empties the caches before
 * every test, so a cached record was put there by the test's own earlier calls, and the order of
 * lookups matters. Equal GetImplPtr values mean that two lookups share one record, a stronger
 * check than equal identifiers. Where no source declares a type, a program-dynamic one is
 * expected.
 */
#include "types/abstract_type.h"

#include "support/test_home.h"
#include "system/file_ref.h"
#include "type_fixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace types_test;

constexpr FileType kTEXT = 0x54455854;  // 'TEXT'
const std::string kProgramDynamic = "com.ludralabs.Ludra.dyn.";

bool IsProgramDynamic(const AbstractType& type)
{
    const std::string identifier = type.GetIdentifier();
    // A search backwards from position 0 can match only at the start, so rfind serves as a prefix
    // test. The prefix has 24 characters, so a passing identifier has exactly 60; the content of
    // the last 36 is not looked at.
    return identifier.rfind(kProgramDynamic, 0) == 0 && identifier.size() == kProgramDynamic.size() + 36;
}

// Keeps the order of the record's super types, so comparing the result with a list checks order
// and number as well as names.
std::vector<std::string> SuperTypeIdentifiers(const AbstractType& type)
{
    std::vector<std::string> identifiers;
    for (const LazyType& superType : type.GetImpl().GetSuperTypes()) identifiers.push_back(superType.GetIdentifier());
    return identifiers;
}

using TypeLookupTest = TypeTest;

TEST_F(TypeLookupTest, FileNamesWithinDataAndDirectory)
{
    // A marker for the table, not an identifier: dynamic rows are checked by the form of the
    // identifier, the level and the super types.
    const std::string kDynamic = "(program-dynamic)";
    struct Case {
        const char* name;
        const LazyType& base;
        std::string identifier;
        const char* conformsTo;
    };
    const LazyType& data = StandardTypes::Data();
    const LazyType& directory = StandardTypes::Directory();
    const Case cases[] = {
        {"a.txt", data, "public.plain-text", "public.text"},
        {"A.TXT", data, "public.plain-text", "public.text"},
        {"x.hqx", data, "com.apple.binhex-archive", "public.text"},
        {"x.tar.gz", data, "org.gnu.gnu-zip-archive", "public.archive"},
        // No table entry: the MIME database's own type, under its parent.
        {"x.c", data, "org.freedesktop.mime.text.x-csrc", "public.plain-text"},
        {"noext", data, kDynamic, "com.ludralabs.unknown-file"},
        {".hidden", data, kDynamic, "com.ludralabs.unknown-file"},
        {"x.QzqUnknownExt", data, kDynamic, "com.ludralabs.unknown-file"},
        {"a.txt", directory, kDynamic, "com.ludralabs.unknown-folder"},
        {"noext", directory, kDynamic, "com.ludralabs.unknown-folder"},
        {"x.QzqUnknownExt", directory, kDynamic, "com.ludralabs.unknown-folder"},
    };
    std::map<std::pair<std::string, std::string>, std::shared_ptr<AbstractType::Impl>> byExtension;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + c.base.GetIdentifier());
        const AbstractType type = AbstractType::TypeForFileName(c.name, c.base);
        if (c.identifier == kDynamic) {
            EXPECT_TRUE(IsProgramDynamic(type)) << type.GetIdentifier();
            EXPECT_EQ(type.GetImpl().GetLevel(), kLevelProgramDynamic);
            EXPECT_EQ(SuperTypeIdentifiers(type), (std::vector<std::string>{c.base.GetIdentifier(), c.conformsTo}));
        } else {
            EXPECT_EQ(type.GetIdentifier(), c.identifier);
        }
        EXPECT_TRUE(type.ConformsTo(*c.base));
        EXPECT_TRUE(type.ConformsTo(AbstractType(c.conformsTo)));
        EXPECT_EQ(AbstractType::TypeForFileName(c.name, c.base).GetImplPtr(), type.GetImplPtr()) << "a second call";
        // Every letter case of an extension, and every name without one,
        // shares one record within a base type.
        const auto key = std::make_pair(type.GetExtension(), c.base.GetIdentifier());
        // emplace leaves an existing entry alone, so later rows are compared with the first record
        // of their pair. Both a.txt and A.TXT give public.plain-text within data: the second finds
        // the key taken and added is false.
        const auto [known, added] = byExtension.emplace(key, type.GetImplPtr());
        if (!added) {
            EXPECT_EQ(known->second, type.GetImplPtr());
        }
    }
    // The loop already made a record from the mixed-case spelling; the lower-case name must find
    // that same one and report the extension in lower case.
    const AbstractType lower = AbstractType::TypeForFileName("y.qzqunknownext", StandardTypes::Data());
    EXPECT_EQ(lower.GetImplPtr(), AbstractType::TypeForFileName("x.QzqUnknownExt", StandardTypes::Data()).GetImplPtr());
    EXPECT_EQ(lower.GetExtension(), "qzqunknownext");
    EXPECT_EQ(AbstractType::TypeForFileName("noext", StandardTypes::Data()).GetExtension(), "");
    EXPECT_NE(lower.GetImplPtr(), AbstractType::TypeForFileName("x.QzqUnknownExt", directory).GetImplPtr());
}

TEST_F(TypeLookupTest, ExtensionsThatLookLikePathsAreOnlyKeys)
{
    // Given straight to TypeForExtension, these are not split as file names are; each must lead to
    // a program-dynamic type, and to the same record when asked again.
    for (const char* extension : {"a/../../b", "..", "x/y", "with space"}) {
        SCOPED_TRACE(extension);
        const AbstractType type = AbstractType::TypeForExtension(extension, StandardTypes::Data());
        EXPECT_TRUE(IsProgramDynamic(type));
        EXPECT_EQ(AbstractType::TypeForExtension(extension, StandardTypes::Data()).GetImplPtr(), type.GetImplPtr());
    }
}

TEST_F(TypeLookupTest, SettingsMapsAnswerWhatTheSystemDoesNotKnow)
{
    // Found by extension within public.data through its super type; by file
    // type only within its direct super type.
    AddUserType("com.example.abcd", {"public.plain-text"}, std::vector<std::string>{"abcd"}, {},
                 std::vector<FileType>{0x41424344});
    // This has to come before the other lookups. With nothing cached, a file type asked for within
    // public.data misses the user type, whose direct super type is public.plain-text; the same
    // question at the end gets the user's record, not the dynamic one made here.
    EXPECT_TRUE(IsProgramDynamic(AbstractType::TypeForFileType(0x41424344, StandardTypes::Data())));
    EXPECT_EQ(AbstractType::TypeForFileType(0x41424344, LazyType("public.plain-text")).GetIdentifier(),
              "com.example.abcd");
    const AbstractType byExtension = AbstractType::TypeForFileName("file.abcd", StandardTypes::Data());
    EXPECT_EQ(byExtension.GetIdentifier(), "com.example.abcd");
    // Once cached, the record answers every base type it conforms to.
    EXPECT_EQ(AbstractType::TypeForFileType(0x41424344, StandardTypes::Data()).GetImplPtr(), byExtension.GetImplPtr());
}

TEST_F(TypeLookupTest, FileTypesLikeExtensions)
{
    EXPECT_EQ(AbstractType::TypeForFileType(kTEXT, StandardTypes::Data()).GetIdentifier(), "public.plain-text");
    // Zero is looked up like any other file type: it gets a dynamic type, and CacheType and a
    // repeated lookup both answer with that same record.
    const AbstractType none = AbstractType::TypeForFileType(0, StandardTypes::Data());
    EXPECT_TRUE(IsProgramDynamic(none));
    EXPECT_EQ(none.GetFileType(), 0u);
    EXPECT_EQ(AbstractType::Registry::CacheType(none).GetImplPtr(), none.GetImplPtr());
    EXPECT_EQ(AbstractType::TypeForFileType(0, StandardTypes::Data()).GetImplPtr(), none.GetImplPtr());
}

TEST_F(TypeLookupTest, MediaTypesTheTableLacksAreStillMedia)
{
    EXPECT_TRUE(AbstractType::TypeForFileName("x.jp2", StandardTypes::Data()).ConformsTo(*StandardTypes::Image()));
    EXPECT_TRUE(AbstractType::TypeForFileName("x.ogv", StandardTypes::Data()).ConformsTo(*StandardTypes::Video()));
    EXPECT_FALSE(AbstractType::TypeForFileName("x.c", StandardTypes::Data()).ConformsTo(*StandardTypes::Image()));
}

TEST_F(TypeLookupTest, LocalFileUsesItsFinderTypeOnlyWhenTheNameSaysNothing)
{
    const auto folder = test_support::MakeScratchFolder();
    test_support::WriteFile(folder / "plain", "some text\n");
    // The contents are no picture and the file type will say text, so public.png can come from the
    // name alone.
    test_support::WriteFile(folder / "picture.png", "not really a picture\n");
    for (const char* name : {"plain", "picture.png"}) {
        Utilities::FileRef((folder / name).string(), false).SetCreatorAndType(0, kTEXT);
        // Read back through a new FileRef. ASSERT ends the test if the file type was not kept,
        // since the lookup of "plain" relies on it.
        ASSERT_EQ(Utilities::FileRef((folder / name).string(), false).GetType(), kTEXT) << "Finder information is kept";
    }
    const AbstractType plain = AbstractType::TypeForLocalFile(Utilities::FileRef((folder / "plain").string(), false),
                                                              StandardTypes::Data());
    EXPECT_EQ(plain.GetIdentifier(), "public.plain-text");
    EXPECT_EQ(plain.GetImplPtr(), AbstractType("public.plain-text").GetImplPtr());
    // TEXT alone would give public.plain-text, as it did for "plain"; here the extension png
    // outweighs it.
    const AbstractType picture = AbstractType::TypeForLocalFile(Utilities::FileRef((folder / "picture.png").string(), false),
                                                                StandardTypes::Data());
    EXPECT_EQ(picture.GetIdentifier(), "public.png");
    EXPECT_TRUE(picture.ConformsTo(*StandardTypes::Image()));
}

TEST_F(TypeLookupTest, WithoutTheDeclarationsTheProgramsSourcesServe)
{
    platform::SetUniformTypesAvailableForTesting(false);
    // Drops whatever was cached while the declarations could still answer; the fixture turns them
    // back on after the test.
    AbstractType::Registry::FlushCaches();
    AddUserType("com.example.notes", {"public.data"}, std::vector<std::string>{"notes"}, {});

    const AbstractType text = AbstractType::TypeForFileName("a.txt", StandardTypes::Data());
    EXPECT_TRUE(IsProgramDynamic(text));
    EXPECT_EQ(SuperTypeIdentifiers(text), (std::vector<std::string>{"public.data", "com.ludralabs.unknown-file"}));
    EXPECT_EQ(AbstractType::TypeForFileName("b.TXT", StandardTypes::Data()).GetImplPtr(), text.GetImplPtr());
    EXPECT_EQ(AbstractType::TypeForFileName("c.notes", StandardTypes::Data()).GetIdentifier(), "com.example.notes");
    // No source declares public.data now, yet it still serves as a base type, through a record of
    // level none.
    EXPECT_EQ(AbstractType("public.data").GetImpl().GetLevel(), kLevelNone);
    EXPECT_TRUE(IsProgramDynamic(AbstractType::TypeForFileType(kTEXT, StandardTypes::Data())));
    EXPECT_FALSE(text.GetDescription().empty());
}

}  // namespace
