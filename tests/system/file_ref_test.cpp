#include "system/file_ref.h"

#include "core/error.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace Utilities;
using test_support::MakeScratchFolder;
using test_support::ReadFile;
using test_support::RunCommand;
using test_support::WriteFile;

namespace {

constexpr int32_t kNoError = 0;
constexpr int32_t kNotFound = -43;
constexpr int32_t kDuplicate = -48;
constexpr int32_t kBadName = -37;

// The OSError code that the call raised, or 0.
int32_t StatusOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OSError& error) {
        return error.GetCode();
    }
    return kNoError;
}

constexpr OSType Code(const char (&text)[5])
{
    return OSType(uint8_t(text[0])) << 24 | OSType(uint8_t(text[1])) << 16 | OSType(uint8_t(text[2])) << 8 |
           OSType(uint8_t(text[3]));
}

bool KeepsUserAttributes(const fs::path& folder)
{
    const fs::path probe = folder / ".attribute-probe";
    WriteFile(probe, "");
    const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return kept;
}

class FileRefTest : public ::testing::Test {
protected:
    void SetUp() override { mFolder = MakeScratchFolder(); }
    FileRef Folder() const { return FileRef(mFolder.string(), false); }

    fs::path mFolder;
};

// ---- Children and names ----

TEST_F(FileRefTest, CreateReturnsAnExistingItemOnlyWhenItIsOfTheAskedKind)
{
    enum class Existing { None, File, Folder, LinkToFile, LinkToFolder, DanglingLink };
    struct Case {
        const char* label;
        Existing existing;
        bool createFolder;
        int32_t status;
        const char* resultName;  // the name the result has on success
    };
    const Case cases[] = {
        {"new file", Existing::None, false, kNoError, "x"},
        {"new folder", Existing::None, true, kNoError, "x"},
        {"file over file", Existing::File, false, kNoError, "x"},
        {"folder over folder", Existing::Folder, true, kNoError, "x"},
        {"file over folder", Existing::Folder, false, kDuplicate, nullptr},
        {"folder over file", Existing::File, true, kDuplicate, nullptr},
        {"file over link to file", Existing::LinkToFile, false, kNoError, "target"},
        {"folder over link to folder", Existing::LinkToFolder, true, kNoError, "target"},
        {"file over link to folder", Existing::LinkToFolder, false, kDuplicate, nullptr},
        {"file over dangling link", Existing::DanglingLink, false, kDuplicate, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path folder = MakeScratchFolder(c.label);
        const fs::path x = folder / "x";
        switch (c.existing) {
        case Existing::None: break;
        case Existing::File: WriteFile(x, "contents"); break;
        case Existing::Folder: fs::create_directory(x); break;
        case Existing::LinkToFile:
            WriteFile(folder / "target", "contents");
            fs::create_symlink("target", x);
            break;
        case Existing::LinkToFolder:
            fs::create_directory(folder / "target");
            fs::create_symlink("target", x);
            break;
        case Existing::DanglingLink: fs::create_symlink("missing", x); break;
        }
        const FileRef parent(folder.string(), false);
        std::optional<FileRef> result;
        const int32_t status = StatusOf([&] { result = c.createFolder ? parent.CreateFolder("x") : parent.Create("x"); });
        EXPECT_EQ(status, c.status);
        if (status != kNoError) continue;
        EXPECT_EQ(result->GetName(), c.resultName);
        EXPECT_EQ(result->IsFile(), !c.createFolder);
        if (c.existing == Existing::File) {
            EXPECT_EQ(ReadFile(x), "contents");
        }
    }
}

TEST_F(FileRefTest, NamesThatWouldMakePathsAreRefusedByEveryOperation)
{
    WriteFile(mFolder / "existing", "");
    fs::create_directory(mFolder / "inner");
    const FileRef folder = Folder();
    const std::function<void(const std::string&)> operations[] = {
        [&](const std::string& name) { FileRef(folder, name, false); },
        [&](const std::string& name) { (void)folder.TryGetChild(name); },
        [&](const std::string& name) { (void)folder.Create(name); },
        [&](const std::string& name) { (void)folder.CreateFolder(name); },
        [&](const std::string& name) { (void)folder.GetUniqueChildName(name); },
        [&](const std::string& name) {
            FileRef item(folder, "existing", false);
            item.Rename(name);
        },
    };
    const std::string names[] = {"", ".", "..", "a/b", "../escaped", "inner/", "/etc", std::string("a\0b", 3)};
    for (const auto& name : names) {
        for (size_t i = 0; i < std::size(operations); ++i) {
            SCOPED_TRACE("name \"" + name + "\", operation " + std::to_string(i));
            EXPECT_EQ(StatusOf([&] { operations[i](name); }), kBadName);
        }
    }
    EXPECT_THROW((void)folder.Create(std::string(256, 'n')), boost::bad_lexical_cast);
    EXPECT_NO_THROW((void)folder.Create(std::string(255, 'n')));
    // Nothing was made anywhere by the refused names.
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 3);
    EXPECT_FALSE(fs::exists(mFolder / "escaped"));
    EXPECT_FALSE(fs::exists(mFolder.parent_path() / "escaped"));
}

TEST_F(FileRefTest, ColonIsAnOrdinaryCharacterOfNames)
{
    FileRef item = Folder().Create("a:b");
    EXPECT_TRUE(fs::is_regular_file(mFolder / "a:b"));
    item.Rename("c:d");
    EXPECT_TRUE(fs::is_regular_file(mFolder / "c:d"));
    EXPECT_FALSE(fs::exists(mFolder / "c/d"));
    EXPECT_EQ(item.GetName(), "c:d");
    EXPECT_TRUE(Folder().TryGetChild("c:d").has_value());
}

TEST_F(FileRefTest, UniqueChildNamesCountUpFromOne)
{
    for (const char* name : {"report.txt", "report 1.txt", "archive.tar.gz", ".profile", "notes"}) {
        WriteFile(mFolder / name, "");
    }
    struct Case {
        const char* name;
        const char* unique;
    };
    const Case cases[] = {
        {"report.txt", "report 2.txt"}, {"archive.tar.gz", "archive.tar 1.gz"}, {".profile", ".profile 1"},
        {"notes", "notes 1"},           {"fresh.txt", "fresh.txt"},
    };
    const FileRef folder = Folder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folder.GetUniqueChildName(c.name), c.unique);
    }
}

// ---- Changes ----

TEST_F(FileRefTest, RenameKeepsTheItemAndRefusesATakenName)
{
    WriteFile(mFolder / "draft.txt", "draft");
    WriteFile(mFolder / "taken.txt", "taken");
    FileRef item(Folder(), "draft.txt", false);
    const FileIdentity identity = item.GetIdentity();

    item.Rename("final.txt");
    EXPECT_EQ(item.GetPath(), (mFolder / "final.txt").string());
    EXPECT_EQ(item.GetIdentity(), identity);
    EXPECT_FALSE(fs::exists(mFolder / "draft.txt"));

    EXPECT_EQ(StatusOf([&] { item.Rename("taken.txt"); }), kDuplicate);
    EXPECT_EQ(ReadFile(mFolder / "taken.txt"), "taken");
    EXPECT_EQ(ReadFile(mFolder / "final.txt"), "draft");
    EXPECT_EQ(item.GetName(), "final.txt");

    EXPECT_NO_THROW(item.Rename("final.txt"));
}

TEST_F(FileRefTest, ReplaceWithPutsTheNewFileInPlaceInOneStep)
{
    WriteFile(mFolder / "document.txt", "old contents");
    WriteFile(mFolder / "document.txt.new", "new contents");
    FileRef document(Folder(), "document.txt", false);
    FileRef replacement(Folder(), "document.txt.new", false);
    const FileIdentity replacementIdentity = replacement.GetIdentity();

    document.ReplaceWith(replacement);
    EXPECT_EQ(ReadFile(mFolder / "document.txt"), "new contents");
    EXPECT_FALSE(fs::exists(mFolder / "document.txt.new"));
    EXPECT_EQ(document.GetPath(), (mFolder / "document.txt").string());
    EXPECT_EQ(replacement.GetPath(), document.GetPath());
    EXPECT_EQ(document.GetIdentity(), replacementIdentity);
    EXPECT_TRUE(document == replacement);

    // A refused replacement changes neither the items nor the references.
    fs::create_directory(mFolder / "folder");
    FileRef folder(Folder(), "folder", false);
    const FileRef before = document;
    EXPECT_NE(StatusOf([&] { document.ReplaceWith(folder); }), kNoError);
    EXPECT_EQ(document.GetPath(), before.GetPath());
    EXPECT_EQ(folder.GetName(), "folder");
    EXPECT_EQ(ReadFile(mFolder / "document.txt"), "new contents");
}

TEST_F(FileRefTest, MovedToTrashTheItemIsListedByTheDesktopTrash)
{
    WriteFile(mFolder / "trashed report.txt", "keep me");
    FileRef item(Folder(), "trashed report.txt", false);
    item.MoveToTrash();
    EXPECT_FALSE(fs::exists(mFolder / "trashed report.txt"));

    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    bool found = false;
    for (const auto& entry : fs::directory_iterator(trash / "files")) {
        if (entry.path().filename().string().rfind("trashed report", 0) == 0) {
            found = ReadFile(entry.path()) == "keep me";
        }
    }
    EXPECT_TRUE(found) << "not in " << trash;

    // The listing of the desktop's own tool needs the trash:// backend of gvfs.
    const auto listing = RunCommand("dbus-run-session -- gio trash --list 2>/dev/null");
    ASSERT_EQ(listing.status, 0) << "gio trash --list failed: install the packages gvfs and dbus";
    EXPECT_NE(listing.output.find((mFolder / "trashed report.txt").string()), std::string::npos) << listing.output;

    EXPECT_EQ(StatusOf([&] { item.MoveToTrash(); }), kNotFound);
}

// ---- Identity ----

TEST_F(FileRefTest, ReferencesToGoneItemsGoBadAndCompareEqual)
{
    WriteFile(mFolder / "one", "1");
    WriteFile(mFolder / "two", "2");
    WriteFile(mFolder / "kept", "3");
    const FileRef one(Folder(), "one", false);
    const FileRef two(Folder(), "two", false);
    const FileRef kept(Folder(), "kept", false);
    EXPECT_FALSE(one == two);
    EXPECT_TRUE(one == FileRef((mFolder / "one").string(), false));

    fs::remove(mFolder / "one");
    fs::remove(mFolder / "two");
    EXPECT_FALSE(FileRef::TryMake(one).has_value());
    EXPECT_TRUE(one == two);
    EXPECT_TRUE(one != kept);
    EXPECT_EQ(StatusOf([&] { (void)one.GetName(); }), kNotFound);

    // A new file where the old one was is another item.
    WriteFile(mFolder / "one", "new");
    EXPECT_FALSE(FileRef::TryMake(one).has_value());
    EXPECT_EQ(StatusOf([&] { (void)one.GetModificationTime(); }), kNotFound);
    std::string path = "untouched";
    EXPECT_EQ(StatusOf([&] { (void)one.GetCatalogInfoAndPath(path); }), kNotFound);
    EXPECT_EQ(path, "untouched");
}

TEST_F(FileRefTest, CatalogInfoAndPathAgreeWithTheSeparateCalls)
{
    WriteFile(mFolder / "file", "12345");
    fs::create_directory(mFolder / "folder");
    fs::create_symlink("file", mFolder / "link");
    for (const char* name : {"file", "folder", "link"}) {
        SCOPED_TRACE(name);
        const FileRef item(Folder(), name, false);
        std::string path;
        const CatalogInfo both = item.GetCatalogInfoAndPath(path);
        const CatalogInfo alone = item.GetCatalogInfo(false);
        EXPECT_EQ(path, item.GetPath());
        EXPECT_EQ(both.isFolder, alone.isFolder);
        EXPECT_EQ(both.dataLength, alone.dataLength);
        EXPECT_EQ(both.nodeID, alone.nodeID);
        EXPECT_EQ(both.modificationTime, alone.modificationTime);
    }
}

TEST_F(FileRefTest, SymbolicLinksResolveLikeAliasFiles)
{
    WriteFile(mFolder / "target.txt", "");
    fs::create_symlink("target.txt", mFolder / "link");
    fs::create_symlink(mFolder / "link", mFolder / "link to link");
    fs::create_symlink("nowhere", mFolder / "dangling");
    fs::create_symlink("loop b", mFolder / "loop a");
    fs::create_symlink("loop a", mFolder / "loop b");
    struct Case {
        const char* name;
        const char* resolvedName;
    };
    const Case cases[] = {
        {"link to link", "target.txt"},
        {"link", "target.txt"},
        {"dangling", "dangling"},
        {"loop a", "loop a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileRef(Folder(), c.name, true).GetName(), c.resolvedName);
        EXPECT_EQ(FileRef(Folder(), c.name, false).GetName(), c.name);
        EXPECT_EQ(Folder().TryGetChild(c.name)->GetName(), c.resolvedName);
    }
}

TEST_F(FileRefTest, IsInsideWalksUpToTheFolder)
{
    fs::create_directories(mFolder / "a" / "b" / "c");
    fs::create_directories(mFolder / "sibling");
    WriteFile(mFolder / "a" / "b" / "c" / "deep.txt", "");
    const FileRef a((mFolder / "a").string(), false);
    struct Case {
        fs::path item;
        fs::path folder;
        bool inside;
    };
    const Case cases[] = {
        {mFolder / "a" / "b" / "c" / "deep.txt", mFolder / "a", true},
        {mFolder / "a", mFolder / "a", true},
        {mFolder / "sibling", mFolder / "a", false},
        {mFolder / "a", mFolder / "a" / "b", false},
        {"/", mFolder, false},
        {mFolder, "/", true},
        {"/dev/shm", "/", false},  // another volume
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.string() + " in " + c.folder.string());
        if (!fs::exists(c.item)) continue;
        EXPECT_EQ(FileRef(c.item.string(), false).IsInside(FileRef(c.folder.string(), false)), c.inside);
    }
}

TEST_F(FileRefTest, ModificationTimesAreSixtyFourBitSecondsBothWays)
{
    WriteFile(mFolder / "dated", "");
    FileRef item(Folder(), "dated", false);
    const int64_t times[] = {0, -1000000000, 2208988800, 4102444800, 1700000000};
    for (int64_t seconds : times) {
        SCOPED_TRACE(seconds);
        item.SetModificationTime(seconds);
        EXPECT_EQ(item.GetModificationTime(), seconds);
        struct stat info {};
        ASSERT_EQ(::stat((mFolder / "dated").c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, seconds);
    }
}

// ---- Paths, URLs and names ----

TEST_F(FileRefTest, ItemInfoDescribesTheKindCodesAndExtension)
{
    WriteFile(mFolder / "notes.txt", "text");
    WriteFile(mFolder / ".hidden", "");
    WriteFile(mFolder / "tool", "#!/bin/sh\n");
    fs::permissions(mFolder / "tool", fs::perms::owner_exec, fs::perm_options::add);
    WriteFile(mFolder / "viewer.desktop", "[Desktop Entry]\nType=Application\nName=V\nExec=/bin/true\n");
    fs::create_directory(mFolder / "folder.d");
    fs::create_symlink(mFolder / "notes.txt", mFolder / "link");
    const struct {
        const char* name;
        uint32_t flags;
        std::optional<std::string> extension;
    } cases[] = {
        {"notes.txt", kLSItemInfoIsPlainFile, "txt"},
        {".hidden", kLSItemInfoIsPlainFile | kLSItemInfoIsInvisible, std::nullopt},
        {"tool", kLSItemInfoIsPlainFile | kLSItemInfoIsApplication, std::nullopt},
        {"viewer.desktop", kLSItemInfoIsPlainFile | kLSItemInfoIsApplication, "desktop"},
        {"folder.d", kLSItemInfoIsContainer, "d"},
        {"link", kLSItemInfoIsSymlink | kLSItemInfoIsAliasFile, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemInfo info = FileRef(Folder(), c.name, false).GetItemInfo(kLSRequestAllInfo);
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.extension, c.extension);
    }
    EXPECT_EQ(FileRef("/", false).GetItemInfo(kLSRequestAllFlags).flags & kLSItemInfoIsVolume, kLSItemInfoIsVolume);

    // Only what the mask asks for.
    FileRef notes(Folder(), "notes.txt", false);
    if (KeepsUserAttributes(mFolder)) {
        notes.SetCreatorAndType(Code("LdRa"), Code("TEXT"));
        const ItemInfo codes = notes.GetItemInfo(kLSRequestTypeCreator);
        EXPECT_EQ(codes.fileType, Code("TEXT"));
        EXPECT_EQ(codes.creator, Code("LdRa"));
        EXPECT_EQ(codes.flags, 0u);
        EXPECT_FALSE(codes.extension);
    }
    fs::remove(mFolder / "notes.txt");
    EXPECT_EQ(StatusOf([&] { notes.GetItemInfo(kLSRequestAllInfo); }), kNotFound);
}

TEST_F(FileRefTest, PathsAndURLsNameTheItem)
{
    fs::create_directories(mFolder / "sub folder");
    WriteFile(mFolder / "sub folder" / "100% #1.txt", "");
    const std::string folderPath = (mFolder / "sub folder").string();

    const FileRef viaDots((mFolder / "sub folder" / "." / ".." / "sub folder" / "100% #1.txt").string(), false);
    EXPECT_EQ(viaDots.GetPath(), folderPath + "/100% #1.txt");
    EXPECT_EQ(viaDots.GetParent().GetPath(), folderPath);

    const FileRef folder(folderPath + "/", false);
    EXPECT_EQ(folder.GetURLString().back(), '/');
    const platform::UrlRef url = viaDots.GetCFURL();
    EXPECT_NE(url->text().find("100%25%20%231.txt"), std::string::npos) << url->text();
    EXPECT_TRUE(FileRef(url, false) == viaDots);
    EXPECT_EQ(StatusOf([] { FileRef(platform::Url::Create("https://example.com/a"), false); }), kNotFound);

    ASSERT_EQ(::chdir(mFolder.c_str()), 0);
    EXPECT_EQ(FileRef("sub folder", false).GetPath(), folderPath);
    EXPECT_EQ(StatusOf([] { FileRef("no such item", false); }), kNotFound);
    EXPECT_EQ(StatusOf([] { (void)FileRef("/", false).GetParent(); }), kNotFound);

    WriteFile(mFolder / "caf\xE9.txt", "");  // Latin-1, not UTF-8
    const FileRef latin(Folder().GetPath() + "/caf\xE9.txt", false);
    EXPECT_EQ(latin.GetName(), "caf\xE9.txt");
    EXPECT_EQ(latin.GetDisplayName(), "caf\xEF\xBF\xBD.txt");
}

// An item path names the real folder, whatever way the path took to it,
// and keeps a link at its end; a folder whose name reads like the kernel's
// mark of a removed item is still found under its own name.
TEST_F(FileRefTest, ItemPathsNameTheRealFolderAndKeepALinkAtTheEnd)
{
    const fs::path real = mFolder / "real (deleted)";
    fs::create_directories(real / "inner");
    WriteFile(real / "inner" / "file", "");
    fs::create_directory_symlink(real, mFolder / "linked");
    fs::create_symlink("file", real / "inner" / "link");
    const std::string inner = (real / "inner").string();

    EXPECT_EQ(FileRef((mFolder / "linked" / "inner" / "file").string(), false).GetPath(), inner + "/file");
    EXPECT_EQ(FileRef((mFolder / "linked" / "inner" / "." / "link").string(), false).GetPath(), inner + "/link");
    EXPECT_EQ(FileRef((mFolder / "linked" / "inner" / "link").string(), true).GetPath(), inner + "/file");
    EXPECT_EQ(FileRef((mFolder / "linked" / "inner" / "..").string(), false).GetPath(), real.string());
    EXPECT_EQ(StatusOf([&] { FileRef((mFolder / "missing" / "file").string(), false); }), kNotFound);
    EXPECT_NE(StatusOf([&] { FileRef((real / "inner" / "file" / "x").string(), false); }), kNoError);
    EXPECT_NE(StatusOf([&] { FileRef((real / "inner" / "file" / ".." / "x").string(), false); }), kNoError);
}

TEST_F(FileRefTest, StandardFoldersComeFromTheUserDirectories)
{
    const fs::path home = fs::canonical(std::getenv("HOME"));
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    const fs::path dirs = config / "user-dirs.dirs";
    fs::remove(dirs);
    fs::remove_all(home / "Desktop");
    EXPECT_FALSE(TryFindFolder(kUserDomain, Code("desk"), false).has_value());
    EXPECT_EQ(fs::path(StandardFolderPath(kUserDomain, Code("desk")).value_or("")).lexically_normal(),
              home / "Desktop")
        << "named, not made";
    EXPECT_FALSE(fs::exists(home / "Desktop"));
    EXPECT_EQ(TryFindFolder(kUserDomain, Code("desk"), true)->GetPath(), (home / "Desktop").string());

    WriteFile(dirs, "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Incoming files\"\n"
                    "XDG_DOCUMENTS_DIR=\"" + (mFolder / "papers").string() + "\"\n");
    EXPECT_EQ(FindFolder(kUserDomain, Code("down"), true).GetPath(), (home / "Incoming files").string());
    EXPECT_EQ(FindFolder(kUserDomain, Code("docs"), true).GetPath(), (mFolder / "papers").string());
    EXPECT_EQ(FindFolder(kUserDomain, Code("cusr"), false).GetPath(), home.string());
    EXPECT_EQ(StatusOf([] { FindFolder(kUserDomain, Code("zzzz"), true); }), kNotFound);
    fs::remove(dirs);
}

// ---- Finder information ----

// A folder whose file system keeps user attributes: the test home, else the
// build tree.
fs::path AttributeFolder()
{
    fs::path folder = MakeScratchFolder("attributes");
    if (KeepsUserAttributes(folder)) return folder;
    const char* build = std::getenv("LUDRA_BINARY_DIR");
    if (build == nullptr) return {};
    folder = fs::path(build) / "test-attributes";
    fs::remove_all(folder);
    fs::create_directories(folder);
    return KeepsUserAttributes(folder) ? folder : fs::path();
}

TEST(FileRefFinderInfo, TypeAndCreatorAreWrittenToTheFinderInfoAttribute)
{
    const fs::path folder = AttributeFolder();
    ASSERT_FALSE(folder.empty()) << "no folder here keeps user extended attributes";
    WriteFile(folder / "typed.txt", "");
    FileRef file((folder / "typed.txt").string(), false);
    EXPECT_EQ(file.GetType(), 0u);
    EXPECT_EQ(file.GetCreator(), 0u);

    file.SetCreatorAndType(Code("LdRa"), Code("TEXT"));
    file.SetInvisible();
    EXPECT_EQ(file.GetType(), Code("TEXT"));
    EXPECT_EQ(file.GetCreator(), Code("LdRa"));

    const auto shown = RunCommand("getfattr -n user.com.apple.FinderInfo -e hex '" + file.GetPath() + "' 2>&1");
    ASSERT_EQ(shown.status, 0) << shown.output << " (the package attr provides getfattr)";
    EXPECT_NE(shown.output.find("user.com.apple.FinderInfo=0x544558544c64526140000000"
                                "0000000000000000000000000000000000000000"),
              std::string::npos)
        << shown.output;

    file.SetCreatorAndType(Code("????"), Code("????"));
    EXPECT_EQ(file.GetType(), 0u);
    EXPECT_EQ(file.GetCreator(), 0u);
    fs::remove_all(folder);
}

TEST(FileRefFinderInfo, ItemsThatCannotKeepAttributesReadZerosAndSetNothing)
{
    const fs::path folder = MakeScratchFolder();
    fs::create_symlink("nowhere", folder / "link");
    FileRef link((folder / "link").string(), true);  // stays on the link: its target is missing
    EXPECT_NO_THROW(link.SetCreatorAndType(Code("LdRa"), Code("TEXT")));
    EXPECT_EQ(link.GetType(), 0u);

    // A file system that keeps no user attributes at all, where there is one.
    for (const char* candidate : {"/dev/shm", "/run", "/var/tmp"}) {
        std::error_code ignored;
        const fs::path place = fs::path(candidate) / ("ludra-attributes-" + std::to_string(::getpid()));
        if (!fs::create_directory(place, ignored)) continue;
        if (!KeepsUserAttributes(place)) {
            WriteFile(place / "plain", "");
            FileRef file((place / "plain").string(), false);
            EXPECT_NO_THROW(file.SetCreatorAndType(Code("LdRa"), Code("TEXT")));
            EXPECT_EQ(file.GetType(), 0u);
        }
        fs::remove_all(place, ignored);
    }
}

}  // namespace
