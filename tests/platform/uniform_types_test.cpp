/*
 * Checks how tags such as file extensions, MIME types and OSType codes turn into type identifiers
 * and back. A lookup is answered from the built-in table, then from the system's MIME database,
 * and otherwise with a dynamic identifier that carries the tag itself. The expected values for
 * derived types, descriptions and icons rest on the MIME database of the machine, so the tests
 * need one installed. The last test switches the whole layer off and must switch it on again, as
 * that state is shared by the process.
 */
#include "platform/uniform_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// A value that is missing or isn't an array gives an empty list, so the caller's comparison fails
// with a readable message. The items of an array must be strings.
std::vector<std::string> Strings(const ValueRef& value)
{
    std::vector<std::string> strings;
    if (auto array = As<Array>(value)) {
        for (const ValueRef& item : *array) strings.push_back(As<String>(item)->utf8());
    }
    return strings;
}

TEST(UniformTypes, TableTagsWinThenTheMimeDatabase)
{
    struct Case {
        const char* tagClass;
        const char* tag;
        const char* conformingTo;
        const char* identifier;
    };
    // An extension matches in either case, and an empty conformingTo sets no limit. Identifiers
    // derived from the MIME database replace the slash with a dot and write '+' as "--" and its
    // hexadecimal code 2b, so application/atom+xml ends in application.atom--2bxml.
    const Case cases[] = {
        {kTagClassFilenameExtension, "txt", "public.data", "public.plain-text"},
        {kTagClassFilenameExtension, "TXT", "public.data", "public.plain-text"},
        {kTagClassFilenameExtension, "txt", "", "public.plain-text"},
        {kTagClassOSType, "TEXT", "public.data", "public.plain-text"},
        {kTagClassMIMEType, "text/plain", "public.data", "public.plain-text"},
        {kTagClassFilenameExtension, "sit", "public.data", "com.stuffit.archive.sit"},
        // Known to the MIME database only.
        {kTagClassFilenameExtension, "c", "public.plain-text", "org.freedesktop.mime.text.x-csrc"},
        {kTagClassMIMEType, "application/atom+xml", "public.data", "org.freedesktop.mime.application.atom--2bxml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tagClass) + " " + c.tag);
        EXPECT_EQ(CreatePreferredIdentifierForTag(c.tagClass, c.tag, c.conformingTo), c.identifier);
    }
}

TEST(UniformTypes, DerivedDeclarationsFollowTheMimeDatabase)
{
    const DictionaryRef source = CopyTypeDeclaration("org.freedesktop.mime.text.x-csrc");
    ASSERT_TRUE(source);
    // Derived types count as declared by the system, the program's own as Program, and unknown
    // ones as None.
    EXPECT_EQ(TypeDeclaringBundle("org.freedesktop.mime.text.x-csrc"), TypeDeclarer::System);
    EXPECT_EQ(Strings(source->find("UTTypeConformsTo")), std::vector<std::string>{"public.plain-text"});
    EXPECT_EQ(CopyPreferredTagWithClass("org.freedesktop.mime.text.x-csrc", kTagClassFilenameExtension), "c");
    EXPECT_EQ(CopyPreferredTagWithClass("org.freedesktop.mime.application.atom--2bxml", kTagClassMIMEType),
              "application/atom+xml");
    // An image the table lacks is still an image.
    const std::string jpeg2000 = CreatePreferredIdentifierForTag(kTagClassFilenameExtension, "jp2", "public.image");
    // rfind with position 0 looks only at the start of the string, so this checks the prefix and
    // accepts any image subtype.
    EXPECT_EQ(jpeg2000.rfind("org.freedesktop.mime.image.", 0), 0u) << jpeg2000;
    // Only a registered type, in its one spelling, is declared.
    EXPECT_FALSE(CopyTypeDeclaration("org.freedesktop.mime.text.x-no-such-type"));
    EXPECT_FALSE(CopyTypeDeclaration("org.freedesktop.mime.text.plain")) << "the table's public.plain-text";
    EXPECT_FALSE(CopyTypeDeclaration("com.example.nobody"));
    EXPECT_EQ(TypeDeclaringBundle("com.example.nobody"), TypeDeclarer::None);
    EXPECT_EQ(TypeDeclaringBundle("com.ludralabs.unknown-file"), TypeDeclarer::Program);
}

TEST(UniformTypes, UnknownTagsComeBackFromTheirDynamicIdentifiers)
{
    // The tags hold capitals, a space, slashes and bytes that aren't valid UTF-8, none of which
    // may appear in the identifier as they are. Reading the tag back shows that the encoding loses
    // nothing.
    for (const char* tag : {"qzqunknown", "a/../b", "With Space", "\xff\x01"}) {
        SCOPED_TRACE(tag);
        const std::string identifier = CreatePreferredIdentifierForTag(kTagClassFilenameExtension, tag, "public.data");
        ASSERT_EQ(identifier.rfind("dyn.", 0), 0u) << identifier;
        EXPECT_EQ(identifier.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-"), std::string::npos);
        EXPECT_EQ(CopyPreferredTagWithClass(identifier, kTagClassFilenameExtension), tag);
        // The identifier carries the class of its tag too, so asking for another class finds
        // nothing.
        EXPECT_FALSE(CopyPreferredTagWithClass(identifier, kTagClassOSType));
        EXPECT_FALSE(CopyTypeDeclaration(identifier));
    }
    // Known, but not within the base type.
    EXPECT_EQ(CreatePreferredIdentifierForTag(kTagClassFilenameExtension, "txt", "public.directory").rfind("dyn.", 0),
              0u);
    const std::string code = CreatePreferredIdentifierForTag(kTagClassOSType, "ABCD", "public.data");
    EXPECT_EQ(CopyPreferredTagWithClass(code, kTagClassOSType), "ABCD");
    // The code must survive the way to text and back. Text that isn't four characters long, like
    // the seven here, gives 0.
    EXPECT_EQ(OSTypeFromString(StringForOSType(0x53495458)), 0x53495458u);
    EXPECT_EQ(OSTypeFromString("toolong"), 0u);
}

TEST(UniformTypes, LooksComeFromTheMimeDatabase)
{
    const auto png = LookForExtension("png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->mimeType, "image/png");
    EXPECT_FALSE(png->description.empty());
    ASSERT_FALSE(png->iconNames.empty());
    EXPECT_EQ(png->iconNames.front(), "image-png");
    // Symbolic variants must not be among the names at all, not merely come later in the list.
    for (const std::string& name : png->iconNames) EXPECT_EQ(name.find("-symbolic"), std::string::npos) << name;
    EXPECT_FALSE(LookForExtension("qzqunknown"));
    EXPECT_FALSE(LookForExtension(""));
    EXPECT_EQ(LookForFolder().mimeType, "inode/directory");
}

TEST(UniformTypes, SwitchedOffForTestsTheLayerAnswersNothing)
{
    // The checks up to the switch back are EXPECT and not ASSERT: an ASSERT would leave the test
    // at the first failure, with the layer still off for the tests that follow in this process.
    SetUniformTypesAvailableForTesting(false);
    EXPECT_FALSE(UniformTypesAvailable());
    EXPECT_EQ(CreatePreferredIdentifierForTag(kTagClassFilenameExtension, "txt", "public.data"), "");
    EXPECT_FALSE(CopyTypeDeclaration("public.plain-text"));
    EXPECT_FALSE(CopyPreferredTagWithClass("public.plain-text", kTagClassFilenameExtension));
    EXPECT_EQ(TypeDeclaringBundle("public.plain-text"), TypeDeclarer::None);
    SetUniformTypesAvailableForTesting(true);
    EXPECT_TRUE(CopyTypeDeclaration("public.plain-text"));
}

}  // namespace
