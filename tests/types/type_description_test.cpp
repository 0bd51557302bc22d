/*
 * Compares the kind texts and icons of types with what the desktop itself reports, and checks
 * which sources come before the desktop. Expected texts are not written down but fetched at run
 * time through gio, with the shared MIME database as fallback, so they follow the installed
 * system. Types come from TypeForFileName, with a base type that says whether the name is a file's
 * or a folder's. A last test runs the lookups over awkward names and checks that they leave
 * nothing in the temporary folders.
 */
#include "types/abstract_type.h"

#include "support/test_home.h"
#include "system/temporary_items.h"
#include "type_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace types_test;
using Utilities::Icon;
using Utilities::MakeFourCharCode;

std::string Trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t\n");
    const size_t end = text.find_last_not_of(" \t\n");
    // For a blank text both searches give npos, so start is tested before it is used. For "  ab "
    // start is 2 and end is 3, which gives a length of 2.
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

// One attribute of `gio info` for a file.
std::string GioAttribute(const fs::path& file, const std::string& attribute)
{
    const auto result = test_support::RunCommand("gio info -a " + attribute + " '" + file.string() + "'");
    const std::string marker = "  " + attribute + ": ";
    const size_t at = result.output.find(marker);
    if (at == std::string::npos) return {};
    // The value runs from the end of the marker to the end of its line. If no newline follows, the
    // length comes out very large and substr cuts it to the end of the output.
    return Trimmed(result.output.substr(at + marker.size(), result.output.find('\n', at) - at - marker.size()));
}

// The English comment of a MIME type in the shared MIME database's own
// files: what GIO shows as the description of the type.
std::string MimeDatabaseComment(const std::string& mimeType)
{
    std::ifstream in("/usr/share/mime/" + mimeType + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    // Must be a named string that lives as long as the match, which keeps iterators into it.
    const std::string xml = text.str();
    // Only a comment element without attributes fits, so translations, which carry a language
    // attribute, are passed over. A file that cannot be opened leaves the text empty and ends here
    // too.
    if (!std::regex_search(xml, match, std::regex("<comment>([^<]*)</comment>"))) return {};
    return match[1];
}

// What the desktop reports for a file of that name: `gio info`'s
// description, or where the tool reports none for local files, the comment
// of the content type it reports.
std::string DesktopKind(const fs::path& file)
{
    const std::string description = GioAttribute(file, "standard::description");
    if (!description.empty()) return description;
    return MimeDatabaseComment(GioAttribute(file, "standard::content-type"));
}

std::vector<fs::path> TemporaryItemFolders()
{
    std::vector<fs::path> folders;
    for (OSType type : {Utilities::kTemporaryFolderType, Utilities::kChewableItemsFolderType,
                        Utilities::kTemporaryItemsInCacheDataFolderType}) {
        folders.emplace_back(Utilities::FindTemporaryItemsFolder(type, true).GetPath());
    }
    return folders;
}

bool IsEmptyFolder(const fs::path& folder)
{
    // The order matters: is_empty throws for a missing path, while is_directory just returns false
    // and ends the expression.
    return fs::is_directory(folder) && fs::is_empty(folder);
}

using TypeDescriptionTest = TypeTest;

TEST_F(TypeDescriptionTest, KindTextsAreTheDesktopsOwn)
{
    const fs::path folder = test_support::MakeScratchFolder();
    for (const char* name : {"x.txt", "x.pdf", "x.png", "x.odt"}) {
        SCOPED_TRACE(name);
        // Some bytes: the desktop calls every empty file plain text.
        test_support::WriteFile(folder / name, "abc");
        const std::string expected = DesktopKind(folder / name);
        // An empty answer means the tools are missing; the test stops there with a hint instead of
        // comparing with nothing.
        ASSERT_FALSE(expected.empty()) << "gio info (libglib2.0-bin) and shared-mime-info answer";
        EXPECT_EQ(AbstractType::TypeForFileName(name, StandardTypes::Data()).GetDescription(), expected);
    }
    fs::create_directory(folder / "d.txt");
    // The base type decides here: a folder named like a text file keeps the folder's kind.
    EXPECT_EQ(AbstractType::TypeForFileName("d.txt", StandardTypes::Directory()).GetDescription(),
              DesktopKind(folder / "d.txt"));
}

TEST_F(TypeDescriptionTest, StuffItTableAndAliasComeFirst)
{
    const AbstractType sit = AbstractType::TypeForFileName("x.sit", StandardTypes::Data());
    EXPECT_EQ(sit.GetIdentifier(), "com.stuffit.archive.sit");
    EXPECT_EQ(sit.GetDescription(), "StuffIt Archive") << "the table's name, not the desktop's";
    const Icon sitIcon = sit.GetIcon();
    EXPECT_TRUE(sitIcon.IsProgramImage());
    EXPECT_EQ(sitIcon.Name(), "stuffit_archive");
    // The newer format's extension comes first in the archive type.
    EXPECT_EQ(AbstractType("com.allume.stuffit-archive").GetDescription(), "StuffIt X Archive");
    EXPECT_EQ(AbstractType("com.allume.stuffit-archive").GetIcon().Name(), "stuffitx_archive");
    // A new record after a flush gets the icon registered the first time.
    AbstractType::Registry::FlushCaches();
    // Another file name and a new record, yet an equal icon, so equality does not depend on the
    // record that supplied it.
    EXPECT_EQ(AbstractType::TypeForFileName("y.sit", StandardTypes::Data()).GetIcon(), sitIcon);

    // The extension txt alone would give the desktop's text for plain text files. Conforming to
    // the alias type is looked at first, so the kind is "Alias".
    AddUserType("com.example.text-alias", {"com.ludralabs.alias"}, std::vector<std::string>{"txt"}, {});
    EXPECT_EQ(AbstractType("com.example.text-alias").GetDescription(), "Alias");
    EXPECT_EQ(AbstractType("com.ludralabs.alias").GetDescription(), "Alias");

    EXPECT_EQ(AbstractType("com.apple.application-bundle").GetIcon(), Icon(MakeFourCharCode("macs"), MakeFourCharCode("APPL")));
    EXPECT_EQ(AbstractType("com.apple.application-file").GetIcon(), Icon(MakeFourCharCode("macs"), MakeFourCharCode("APPL")));
}

TEST_F(TypeDescriptionTest, IconsAreTheMimeTypesThemeIcons)
{
    const Icon png = AbstractType::TypeForFileName("x.png", StandardTypes::Data()).GetIcon();
    EXPECT_EQ(png.Name(), "image-png");
    EXPECT_FALSE(png.IsProgramImage());
    // Guards back() below, which needs at least one name.
    ASSERT_FALSE(png.FallbackNames().empty());
    // The generic name comes last, as the final resort when a theme has no more specific icon.
    EXPECT_EQ(png.FallbackNames().back(), "image-x-generic");

    const Icon unknown = AbstractType::TypeForFileName("x.qzqunknown", StandardTypes::Data()).GetIcon();
    // An extension nobody knows gets the general document icon and, below, the fixed text
    // "Document".
    EXPECT_EQ(unknown, Icon(MakeFourCharCode("macs"), MakeFourCharCode("docu")));
    EXPECT_EQ(AbstractType::TypeForFileName("x.qzqunknown", StandardTypes::Data()).GetDescription(), "Document");
    const Icon folder = AbstractType::TypeForFileName("d", StandardTypes::Directory()).GetIcon();
    // Either name is accepted, because the icon name for folders depends on the installed desktop
    // data.
    EXPECT_TRUE(folder.Name() == "folder" || folder.Name() == "inode-directory") << folder.Name();
}

TEST_F(TypeDescriptionTest, LookupsLeaveTheTemporaryFoldersAlone)
{
    const std::vector<fs::path> folders = TemporaryItemFolders();
    // The folders must be empty beforehand, or the same check at the end would say nothing about
    // the lookups.
    for (const fs::path& folder : folders) ASSERT_TRUE(IsEmptyFolder(folder)) << folder;
    // Besides ordinary names, the list has one without an extension, one with a path separator and
    // dots, and one with a backslash, which would cause trouble if a lookup made a file of that
    // name.
    for (const char* name : {"a.txt", "x.sit", "x.png", "noext", "x.qzqunknown", "x/..", "x.a\\b"}) {
        // Pointers, so the loop uses the shared constants themselves and not copies of them.
        for (const LazyType* base : {&StandardTypes::Data(), &StandardTypes::Directory()}) {
            const AbstractType type = AbstractType::TypeForFileName(name, *base);
            EXPECT_FALSE(type.GetDescription().empty()) << name;
            type.GetIcon();
            // The desktop's applications are asked by MIME type, not with a file.
            type.GetApplications();
            type.GetEditors();
            type.GetEditor();
        }
    }
    // One check after all lookups is enough to find a file left by any of them; a file made and
    // removed again in between would not show.
    for (const fs::path& folder : folders) EXPECT_TRUE(IsEmptyFolder(folder)) << folder;
}

}  // namespace
