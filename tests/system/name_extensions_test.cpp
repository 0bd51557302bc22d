/*
 * Checks functions that find, read, add, replace and strip the extension of a file name held as
 * UTF-8 text. Each test walks a table of names and compares whole results, with SCOPED_TRACE
 * naming the row that fails. The range returned by FindNameExtension explains the other results:
 * it marks where the extension sits, or where a new one would go. The tests share no state and can
 * run in any order.
 */
#include "system/name_extensions.h"

#include <gtest/gtest.h>

namespace {

using namespace Utilities;

struct NameCase {
    std::string name;
    std::string extension;         // GetNameExtension
    std::string withoutExtension;  // RemoveNameExtension
    std::string withoutAll;        // RemoveAllNameExtensions
};

TEST(NameExtensions, FindGetAndRemoveFollowTheDotSemicolonAndWhiteSpaceRules)
{
    const NameCase cases[] = {
        {"report.txt", "txt", "report", "report"},
        {"archive.tar.gz", "gz", "archive.tar", "archive"},
        {".profile", "", ".profile", ".profile"},
        {"a.", "", "a", "a"},
        {"my file.old version", "", "my file.old version", "my file.old version"},
        {"a.b c.d", "d", "a.b c", "a.b c"},
        {"REPORT.TXT;3", "TXT", "REPORT;3", "REPORT;3"},
        {"name.tab\tx", "", "name.tab\tx", "name.tab\tx"},
        {"caf\xC3\xA9.r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetNameExtension(c.name), c.extension);
        EXPECT_EQ(RemoveNameExtension(c.name), c.withoutExtension);
        EXPECT_EQ(RemoveAllNameExtensions(c.name), c.withoutAll);
    }
    // A range is an offset and a byte length that counts the dot: in "REPORT.TXT;3" the dot is at
    // 6 and ".TXT" takes 4 bytes.
    EXPECT_EQ(FindNameExtension("REPORT.TXT;3"), (NameExtensionRange{6, 4}));
    // Without an extension the range is empty but still has a position, just before the semicolon
    // suffix.
    EXPECT_EQ(FindNameExtension("REPORT;3"), (NameExtensionRange{6, 0}));
    EXPECT_EQ(FindNameExtension("notes"), (NameExtensionRange{5, 0}));
    // A semicolon before the last dot starts no suffix, so ".txt" at offset 3 is found.
    EXPECT_EQ(FindNameExtension("a;1.txt"), (NameExtensionRange{3, 4}));
}

struct EditCase {
    std::string name;
    std::string extension;
    std::string result;
};

TEST(NameExtensions, AddPutsTheExtensionAfterTheCurrentOneAndBeforeASemicolonSuffix)
{
    const EditCase cases[] = {
        {"REPORT.TXT;3", "Z", "REPORT.TXT.Z;3"}, {"REPORT;3", "TXT", "REPORT.TXT;3"},
        {"notes", "txt", "notes.txt"},          {"notes", ".txt", "notes.txt"},
        {"notes", "", "notes"},                 {"", "txt", ".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " + " + c.extension);
        EXPECT_EQ(AddNameExtension(c.name, c.extension), c.result);
    }
}

TEST(NameExtensions, ReplaceSwapsOrAddsOrRemovesTheLastExtension)
{
    const EditCase cases[] = {
        {"photo.jpeg", "jpg", "photo.jpg"},
        {"photo", "jpg", "photo.jpg"},
        {"photo.jpeg", "", "photo"},
        {"REPORT.TXT;3", ".DOC", "REPORT.DOC;3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " -> " + c.extension);
        EXPECT_EQ(ReplaceNameExtension(c.name, c.extension), c.result);
    }
}

TEST(NameExtensions, StripRemovesOnlyAMatchingPossiblyCompoundExtension)
{
    // The match is on whole dot-separated parts and respects case. "x.tar.gz" ends in "gz" but
    // keeps its name when "zip.gz" is asked for, since "tar" differs from "zip".
    const EditCase cases[] = {
        {"file.txt", "txt", "file"},
        {"archive.tar.gz", "tar.gz", "archive"},
        {"archive.tar.gz", ".tar.gz", "archive"},
        {"archive.tar.gz", "gz", "archive.tar"},
        {"file.doc", "txt", "file.doc"},
        {"file", "txt", "file"},
        {"a.gz", "tar.gz", "a.gz"},
        {"File.TXT", "txt", "File.TXT"},
        {"x.tar.gz", "zip.gz", "x.tar.gz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " - " + c.extension);
        EXPECT_EQ(StripNameExtension(c.name, c.extension), c.result);
    }
}

TEST(NameExtensions, DottedExtensionAddsADotOnlyWhenMissing)
{
    EXPECT_EQ(DottedExtension("txt"), ".txt");
    EXPECT_EQ(DottedExtension(".txt"), ".txt");
    EXPECT_EQ(DottedExtension(""), "");
}

}  // namespace
