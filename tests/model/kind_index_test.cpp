#include "model/kind_index.h"

#include "model/interned_string_table.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"

#include <gtest/gtest.h>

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindIndex(c.name), c.expected);
    }
    EXPECT_NE(plain, noExtension);
}

}  // namespace
