/*
 * Walks chosen files and folders as an upload would and compares the items that come out with
 * short text lines. RunWalk starts the walk with init_upload, calls enumerate_upload_items until
 * it returns 0, and closes the current file after each item. It keeps the entries and the Uploader
 * in a Walk, so tests can look at sizes, dates and the final state as well. The last test takes
 * the same walk through next_upload, which packs the items into queued steps. The dot-file
 * preference and the type registry are shared between tests and are reset in TearDown.
 */
#include "upload_fixture.h"

#include "model/coded_ffname.h"
#include "prefs/preferences_table.h"
#include "support/resource_fork_builder.h"
#include "system/local_files.h"
#include "transfer/format_codes.h"

#include <gmock/gmock.h>

#include <map>
#include <set>

namespace {

using namespace transfer_test;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// One produced item, as text: "start NAME", "file NAME FORMAT", "end FOLDER"
// (the folder just finished), or "error CODE".
struct Walk {
    std::vector<std::string> items;
    // The key is the name the file is sent under, such as "app.bin". Files of the same name in
    // different folders overwrite one another.
    std::map<std::string, CodedFFname> files;  // each file's entry by name
    // Kept after the walk because tests read walk_depth and folder_ref from it.
    Uploader u;
};

void RunWalk(Walk& walk, const std::vector<Utilities::FileRef>& refs, int16_t textFormat, int16_t otherFormat)
{
    init_upload(walk.u, refs, textFormat, otherFormat, false, 0, 0);
    // Turns an endless walk into a failure. The bound has to stay above the longest walk tested,
    // which is a start and an end for every allowed level, one error and the final 0.
    for (int guard = 0; guard < 2000; ++guard) {
        CodedFFname entry;
        // storeUnique starts as the opposite of the value given to init_upload, so the check below
        // fails if a call does not set it, even the call that ends the walk.
        bool folderStart = false, binary = false, macbinary = false, storeUnique = true;
        std::optional<Utilities::FileRef> file;
        const int16_t result = enumerate_upload_items(walk.u, entry, folderStart, binary, macbinary, storeUnique, file);
        EXPECT_FALSE(storeUnique);
        if (result == 0) return;
        // An error concerns one item; the loop carries on, since the walk is expected to continue
        // behind it.
        if (result < 0) {
            walk.items.push_back("error " + std::to_string(result));
        } else if (entry.code == FOLDER_FF_CODE && folderStart) {
            // A folder has no encoded size, and -1 marks that apart from an empty file's 0.
            EXPECT_EQ(entry.size, -1);
            walk.items.push_back(std::string("start ") + entry.name);
        } else if (entry.code == FOLDER_FF_CODE) {
            // The entry for a folder's end carries no name, so the name comes from the folder the
            // walker has just finished.
            walk.items.push_back("end " + walk.u.folder_ref->GetName());
        } else {
            EXPECT_TRUE(file.has_value());
            EXPECT_EQ(entry.size, walk.u.encoded_size);
            walk.items.push_back(std::string("file ") + entry.name + " " + std::to_string(walk.u.upload_format) +
                                 (binary ? " binary" : "") + (macbinary ? " macbinary" : ""));
            walk.files[entry.name] = entry;
        }
        // Needed before the next item is asked for, because the same record is used again for the
        // next file.
        close_upload_file(walk.u);
    }
    ADD_FAILURE() << "the walk does not end";
}

class UploadWalkTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DontUploadDotFiles.Set(false);
        InstallUploadFileTypes(nullptr);
    }
    Utilities::FileRef Folder(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path);
        return Utilities::FileRef(path.string(), false);
    }
    // Some tests name a file inside folders not made yet and rely on WriteFile to create them.
    Utilities::FileRef File(const std::filesystem::path& path, const std::string& data = "x")
    {
        test_support::WriteFile(path, data);
        return Utilities::FileRef(path.string(), false);
    }
    std::filesystem::path mRoot = test_support::MakeScratchFolder("walk");
};

TEST_F(UploadWalkTest, ItemsComeOutInNameOrderWithFoldersDepthFirst)
{
    // The chosen file ".a" is still expected below: the preference applies to what is found inside
    // folders, not to items picked directly. Being invisible does exclude a picked item.
    DontUploadDotFiles.Set(true);
    File(mRoot / "b" / "deep" / "f");
    auto hidden = File(mRoot / "hidden");
    hidden.SetInvisible();
    // Chosen links: one to a file sends the file; one to a folder is not followed.
    std::filesystem::create_symlink("c", mRoot / "linked");
    std::filesystem::create_directory_symlink("b", mRoot / "folderlink");
    const Utilities::FileRef linked((mRoot / "linked").string(), false);
    const Utilities::FileRef folderLink((mRoot / "folderlink").string(), false);
    Walk walk;
    // The references are passed out of order so that the expected sequence .a, b, c, linked cannot
    // come from the input order. The format 4 given twice covers both text and other files.
    RunWalk(walk, {linked, File(mRoot / "c"), Folder(mRoot / "b"), folderLink, hidden, File(mRoot / ".a")}, 4, 4);
    EXPECT_THAT(walk.items, ElementsAre("file .a 4 binary", "start b", "start deep", "file f 4 binary", "end deep",
                                        "end b", "file c 4 binary", "file linked 4 binary"));
}

TEST_F(UploadWalkTest, FoldersSkipFinderFilesInvisibleItemsSidecarsAndLinksToFolders)
{
    const auto folder = Folder(mRoot / "f");
    File(mRoot / "f" / ".DS_Store");
    File(mRoot / "f" / "hidden").SetInvisible();
    File(mRoot / "f" / ".dot");
    // A resource fork too large for an attribute goes to the "._big" sidecar.
    Utilities::WriteResourceFork(File(mRoot / "f" / "big"), std::string(6000, 'r'));
    ASSERT_TRUE(std::filesystem::exists(mRoot / "f" / "._big"));
    Folder(mRoot / "f" / "empty");
    std::filesystem::create_directory_symlink("empty", mRoot / "f" / "folderlink");
    // Points back to the parent, so a walk that followed it would enter the same folders again and
    // again.
    std::filesystem::create_directory_symlink("..", mRoot / "f" / "up");
    // A link without a target is passed over silently; neither an item nor an error is expected
    // for it.
    std::filesystem::create_symlink("nothing", mRoot / "f" / "dangling");
    // Points to a dot file but has an ordinary name. It is sent with the preference on as well, so
    // the link's own name decides.
    std::filesystem::create_symlink(".dot", mRoot / "f" / "filelink");
    for (bool skipDotFiles : {false, true}) {
        SCOPED_TRACE(skipDotFiles ? "DontUploadDotFiles on" : "off");
        DontUploadDotFiles.Set(skipDotFiles);
        Walk walk;
        RunWalk(walk, {folder}, 4, 4);
        ASSERT_EQ(walk.items.front(), "start f");
        ASSERT_EQ(walk.items.back(), "end f");
        // Drops the folder's own start and end, which leaves what was found inside.
        const std::vector<std::string> inside(walk.items.begin() + 1, walk.items.end() - 1);
        if (skipDotFiles)
            EXPECT_THAT(inside, UnorderedElementsAre("file big 4 binary", "file filelink 4 binary", "start empty",
                                                     "end empty"));
        else
            EXPECT_THAT(inside, UnorderedElementsAre("file .dot 4 binary", "file big 4 binary",
                                                     "file filelink 4 binary", "start empty", "end empty"));
    }
}

TEST_F(UploadWalkTest, TheWalkRefusesToGoDeeperThanItsLevels)
{
    std::filesystem::path deepest = mRoot / "d";
    // Together with the first folder this makes kMaximumWalkDepth + 2 nested ones. The walk enters
    // kMaximumWalkDepth of them and reports the next as an error. The innermost is never reached,
    // which is why one error is expected and not two.
    for (int level = 1; level < kMaximumWalkDepth + 2; ++level) deepest /= "d";
    std::filesystem::create_directories(deepest);
    Walk walk;
    RunWalk(walk, {Utilities::FileRef((mRoot / "d").string(), false)}, 4, 4);
    const auto count = [&](const std::string& item) { return std::count(walk.items.begin(), walk.items.end(), item); };
    EXPECT_EQ(count("start d"), kMaximumWalkDepth);
    // Every folder that was entered must also be left, even though the walk was refused further
    // down.
    EXPECT_EQ(count("end d"), kMaximumWalkDepth);
    EXPECT_EQ(count("error -42"), 1);
    // The depth is an index that falls by one as a folder ends, so -1 means that no folder is
    // open.
    EXPECT_EQ(walk.u.walk_depth, -1);
}

TEST_F(UploadWalkTest, FilesGetTheirFormatNameAndLimits)
{
    auto types = std::make_shared<FakeUploadFileTypes>();
    types->typeOfExtension["txt"] = "public.plain-text";
    types->extensions["com.apple.macbinary-archive"] = "bin";
    types->appendExtension.insert("com.apple.macbinary-archive");
    InstallUploadFileTypes(types);
    // A CODE resource makes the fork significant, so the automatic format picks MacBinary for this
    // file and the name gains ".bin".
    const auto fork = test_support::BuildResourceFork({{Code4("CODE"), 0, "code"}});
    const auto app = File(mRoot / "app");
    Utilities::WriteResourceFork(app, std::string(fork.begin(), fork.end()));
    {
        Walk walk;
        // The first format is for text files and the second for the rest: note.txt goes out as 1,
        // while app and plain have theirs chosen automatically, 3 and 4.
        RunWalk(walk, {File(mRoot / "plain"), app, File(mRoot / "note.txt")}, kFormatText, AUTOMATIC_FORMAT);
        EXPECT_THAT(walk.items, ElementsAre("file note.txt 1", "file app.bin 3 binary macbinary", "file plain 4 binary"));
    }
    {
        // A name too long for MacBinary fails that file only.
        Walk walk;
        RunWalk(walk, {File(mRoot / "short"), File(mRoot / std::string(40, 'n'))}, kFormatMacBinaryIII,
                kFormatMacBinaryIII);
        EXPECT_THAT(walk.items, ElementsAre("error -21021", "file short.bin 3 binary macbinary"));
    }
}

// Inside a folder a file's date, size and format come from the status the
// walk reads as it takes the file; they are what the file's own status and
// forks give, for a resource fork in an attribute or in a sidecar and for a
// link followed to its file.
TEST_F(UploadWalkTest, FilesInFoldersGetTheDateSizeAndFormatOfTheirOwnStatusAndForks)
{
    auto types = std::make_shared<FakeUploadFileTypes>();
    types->extensions["com.apple.macbinary-archive"] = "bin";
    types->appendExtension.insert("com.apple.macbinary-archive");
    InstallUploadFileTypes(types);
    const auto fork = test_support::BuildResourceFork({{Code4("CODE"), 0, "code"}});
    const std::string forkBytes(fork.begin(), fork.end());
    const std::filesystem::path inside = mRoot / "f";
    Folder(inside);
    struct Case {
        std::string file;   // made in the folder
        std::string data;
        std::string rsrc;   // its resource fork; a large one goes to a sidecar
        std::string sent;   // the name it is sent under
        std::string target; // the file the link "file" points to, when not empty
    };
    const std::vector<Case> cases = {
        {"plain", std::string(5000, 'p'), "", "plain", ""},
        {"app", "data", forkBytes, "app.bin", ""},
        {"big", "d", forkBytes + std::string(6000, 'r'), "big.bin", ""},
        {"link", "", "", "link.bin", "app"},
    };
    // The ages differ by whole days, so a date taken from the wrong file cannot match. The link
    // has none of its own, since the date expected for it is that of "app".
    std::map<std::string, int64_t> ages = {{"plain", 86400}, {"app", 2 * 86400}, {"big", 3 * 86400}};
    for (const Case& c : cases) {
        if (!c.target.empty()) {
            std::filesystem::create_symlink(c.target, inside / c.file);
            continue;
        }
        const auto ref = File(inside / c.file, c.data);
        if (!c.rsrc.empty()) Utilities::WriteResourceFork(ref, c.rsrc);
        // Set last, after the data and the fork are written, because writing could change the
        // modification time again.
        std::filesystem::last_write_time(inside / c.file,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ages[c.file]));
    }
    Walk walk;
    RunWalk(walk, {Folder(inside)}, kFormatText, AUTOMATIC_FORMAT);
    ASSERT_EQ(walk.files.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // For the link the expected values are read from its target, so the date and size of the
        // link itself would fail.
        const Utilities::FileRef file((inside / (c.target.empty() ? c.file : c.target)).string(), false);
        ASSERT_TRUE(walk.files.count(c.sent));
        const CodedFFname& entry = walk.files.at(c.sent);
        EXPECT_EQ(entry.ldate, getContentModTime(file));
        // In this setup ".bin" is added to MacBinary files alone, so the sent name tells which
        // format to expect.
        const int16_t format = c.sent.ends_with(".bin") ? kFormatMacBinaryIII : kFormatBinary;
        EXPECT_EQ(entry.size, encoded_upload_size(file, format, 0));
        if (format == kFormatBinary) {
            EXPECT_EQ(entry.size, int64_t(c.data.size()));
        }
    }
}

TEST_F(UploadWalkTest, RemoteItemsFindTheirLocalCounterparts)
{
    const auto folder = Folder(mRoot / "mirror");
    File(mRoot / "mirror" / "doc");
    Folder(mRoot / "mirror" / "sub");
    Walk walk;
    RunWalk(walk, {folder}, 4, 4);
    // The finished walk leaves its folder in the record, and the lookups below search in that
    // folder.
    ASSERT_TRUE(walk.u.folder_ref.has_value());
    // The kind has to agree: "doc" is found as a document but not as a folder, while an alias may
    // match the folder "sub". A remote ".bin" is dropped before the search, so "doc.bin" finds
    // "doc"; the comparison is case-sensitive and "doc.BIN" finds nothing.
    const struct {
        const char* name;
        int16_t code;
        bool found;
    } cases[] = {
        {"doc", DOC_FF_CODE, true},      {"doc", FOLDER_FF_CODE, false}, {"doc.bin", DOC_FF_CODE, true},
        {"doc.BIN", DOC_FF_CODE, false}, {"sub.bin", FOLDER_FF_CODE, true}, {"sub.bin", DOC_FF_CODE, false},
        {"sub", ALIAS_FF_CODE, true},     {"other", DOC_FF_CODE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" code ") + std::to_string(c.code));
        CodedFFname entry;
        entry.SetName(c.name);
        entry.code = c.code;
        EXPECT_EQ(has_local_counterpart(walk.u, entry, 0), c.found);
    }
}

}  // namespace

namespace {

TEST_F(UploadWalkTest, QueuedStepsCarryEachItemAndLoadTheRecordAgain)
{
    File(mRoot / "b" / "f", "12345");
    Uploader walker;
    init_upload(walker, {Folder(mRoot / "b")}, 4, 4, false, 0, 0);
    std::vector<TransferSpecPtr> steps;
    int16_t result = 0;
    // A null step ends the loop both at the end of the walk and on failure, so result is checked
    // afterwards to tell them apart.
    while (TransferSpecPtr step = next_upload(walker, result)) {
        steps.push_back(step);
        close_upload_file(walker);
    }
    EXPECT_EQ(result, 0);
    // The three steps are the start of the folder, its file and the end of the folder.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0]->GetName(), "b");
    EXPECT_EQ(steps[1]->GetName(), "f");
    EXPECT_EQ(steps[2]->GetName(), "") << "a folder end has no name";

    // When the file's turn comes, a fresh record takes its step.
    Uploader sender;
    upload_from_transfer_spec(sender, steps[1]);
    EXPECT_EQ(sender.upload_state, 0);
    ASSERT_TRUE(sender.file_ref);
    EXPECT_EQ(sender.file_ref->GetName(), "f");
    EXPECT_EQ(sender.upload_format, 4);
    // The size travels with the step: five bytes of "12345", unchanged by the binary format.
    EXPECT_EQ(sender.encoded_size, 5);
}

}  // namespace
