/*
 * Asks the functions that are given just a file name for its kind, its transfer flags or whether
 * an application opens. Kind indexes are checked against one another, or turned back into text and
 * held against the description AbstractType gives for a name.
 */
#include "types/type_name_queries.h"

#include "core/interned_string_table.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint64_t KindIndex(const char* name, bool folder = false)
{
    uint64_t index = 0;
    EXPECT_TRUE(KindIndexForFileName(name, index, folder));
    return index;
}

std::string KindText(uint64_t index)
{
    const char* text = KindTextTable().StringAt(uint32_t(index));
    return text != nullptr ? text : "(none)";
}

TEST(KindIndexForFileName, NamesShareTheIndexOfTheirKindText)
{
    const uint64_t text = KindIndex("notes.txt");
    // Two lookups that both left 0 would compare equal below, so 0 stops the test.
    ASSERT_NE(text, 0u);
    EXPECT_EQ(KindText(text), AbstractType::TypeForFileName("notes.txt", StandardTypes::Data()).GetDescription());
    EXPECT_EQ(KindIndex("other.TXT"), text);
    EXPECT_NE(KindIndex("x.pdf"), text);
    // Folders are looked up among folder types, whatever their extension.
    EXPECT_EQ(KindText(KindIndex("folder.txt", true)),
              AbstractType::TypeForFileName("folder", StandardTypes::Directory()).GetDescription());
}

TEST(KindIndexForFileName, VersionSuffixIsNotPartOfTheName)
{
    const uint64_t plain = KindIndex("REPORT.PDF");
    const uint64_t noExtension = KindIndex("README");
    struct Case {
        const char* name;
        uint64_t expected;
    };
    const Case cases[] = {
        {"REPORT.PDF;3", plain},
        {"REPORT.PDF;123", plain},
        {";3", noExtension},         // a semicolon and digits alone: the empty name
        {"README;", noExtension},    // nothing after the semicolon: looked up whole
        {"README.PDF3", KindIndex("x.pdf3")},
        {"a.txt;3", KindIndex("a.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindIndex(c.name), c.expected);
    }
    // Were the two equal, the rows above could not show whether a suffix had been cut:
    // REPORT.PDF;3 read whole would have the extension PDF;3.
    EXPECT_NE(plain, noExtension);
}

// A name as a length-prefixed string.
std::basic_string<unsigned char> Pascal(const std::string& name)
{
    // One byte holds the length, so a name may have at most 255 characters; 256 would wrap to 0.
    // For a.txt the result is 5 and then the five characters.
    std::basic_string<unsigned char> pascal(1, static_cast<unsigned char>(name.size()));
    pascal.append(name.begin(), name.end());
    return pascal;
}

TEST(TypeInfoForPascalName, FlagsFollowTheNamesType)
{
    struct Case {
        const char* name;
        bool binary;
        bool binHex;
    };
    // Text moves as text (the built-in declarations), what nothing declares
    // as binary, the default mode.
    const Case cases[] = {
        {"a.txt", false, false},
        {"x.hqx", false, true},
        {"x.bin", true, false},
        {"no-extension-known.zzqx", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags start as the opposite of what is expected, so one the call leaves unwritten
        // fails: x.hqx starts with true and false and must end with false and true.
        bool binary = !c.binary;
        bool binHex = !c.binHex;
        EXPECT_TRUE(TypeInfoForPascalName(Pascal(c.name).c_str(), binary, binHex));
        EXPECT_EQ(binary, c.binary);
        EXPECT_EQ(binHex, c.binHex);
    }
}

TEST(OpenApplicationForFileName, OnlySaveAndOpenOpensAnApplication)
{
    const AbstractType html = AbstractType::TypeForFileName("page.html", StandardTypes::Data());
    // A const AbstractType can still be changed this way: the setting goes to the record behind
    // it, which later lookups of the name share.
    html.SetTransferAction(AbstractType::transferAction_Edit);
    EXPECT_FALSE(OpenApplicationForFileName("page.html"));
    html.SetTransferAction(AbstractType::transferAction_Save);
    EXPECT_FALSE(OpenApplicationForFileName("page.html"));
}

}  // namespace
