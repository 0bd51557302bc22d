/*
 * Cuts remote paths into a parent path and a name, then joins folder paths and child names back
 * together. Both directions are table driven: a row becomes a RemoteItemSpec on an FTP server, and
 * SCOPED_TRACE names the row that failed. Slash, backslash and VMS-style paths go through the same
 * constructor, so the tables also pin down which syntax a text is taken for. The last test covers
 * what a child takes over from its folder besides the path.
 */
#include "model/remote_item_spec.h"
#include "model/protocol.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

RemoteItemSpecPtr Spec(const std::string& path)
{
    return boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "h", 21, "", std::nullopt, path, SecurityOptionsOptionalPtr());
}

// An absent parent and an empty one differ: "file" has the parent "", whereas "/" has none.
struct SplitCase {
    const char* path;
    std::optional<std::string> parent;
    const char* name;
    bool folder;
    bool vms;
};

// The name is read from the spec and from its info object, because the two must agree. The path in
// the case serves only as a label here.
void ExpectSplit(const RemoteItemSpec& spec, const SplitCase& c)
{
    EXPECT_EQ(spec.GetParentPath(), c.parent);
    EXPECT_EQ(spec.GetName(), c.name);
    EXPECT_EQ(spec.GetInfo()->GetName(), c.name);
    EXPECT_EQ(bool(spec.GetInfo()->IsFolder()), c.folder);
    EXPECT_EQ(spec.IsVMSPath(), c.vms);
}

TEST(RemoteItemPaths, PathsSplitIntoParentAndName)
{
    const std::optional<std::string> root;
    // Text that fails the VMS rules is not an error but one plain name with the parent "". The
    // version shows the limits: ";32767" is split as VMS, while ";0" and ";32768" leave the text
    // whole. In "a/b\\c" the slash wins, so the backslash stays in the name.
    const SplitCase cases[] = {
        {"/pub/file.txt", "/pub/", "file.txt", false, false},
        {"/pub/dir/", "/pub/", "dir", true, false},
        {"/", root, "", true, false},
        {"", root, "", true, false},
        {"file", "", "file", false, false},
        {"C:", root, "C:", false, false},
        {"C:/", root, "C:", true, false},
        {"C:\\dir", "C:\\", "dir", false, false},
        {"a\\b", "a\\", "b", false, false},
        {"a/b\\c", "a/", "b\\c", false, false},
        {"//", root, "//", false, false},
        {"DISK$USER:[A.B]FILE.TXT;3", "DISK$USER:[A.B]", "FILE.TXT;3", false, true},
        {"DISK:FILE", "DISK:", "FILE", false, true},
        {"DISK:[A.B]", "DISK:[A]", "[.B]", true, true},
        {"DISK:[A]", "DISK:[000000]", "[.A]", true, true},
        {"DEV:[000000]", root, "DEV", true, true},
        {"DEV:[000000.A]", "DEV:[000000]", "[.A]", true, true},
        {"DEV:", "", "DEV:", false, false},
        {"D:", root, "D:", false, false},
        {"DEV:[A]F.TXT;0", "", "DEV:[A]F.TXT;0", false, false},
        {"DEV:[A]F.TXT;32768", "", "DEV:[A]F.TXT;32768", false, false},
        {"DEV:[A]F.TXT;99999999999999999999", "", "DEV:[A]F.TXT;99999999999999999999", false, false},
        {"DEV:[A]F.TXT;32767", "DEV:[A]", "F.TXT;32767", false, true},
        {"DEV:[A]F.TAR.GZ", "", "DEV:[A]F.TAR.GZ", false, false},
        {"DEV:[A.]F", "", "DEV:[A.]F", false, false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        ExpectSplit(*Spec(c.path), c);
    }
}

TEST(RemoteItemPaths, ChildrenJoinTheFolderPathAndTheName)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    };
    // A child name that is itself a full path replaces the folder, as "/abs/x" and "OTHER:[X]Y"
    // do, but a leading backslash is dropped and the rest joined.
    const Case cases[] = {
        {"/pub", "file", "/pub/file"},
        {"/pub/", "file", "/pub/file"},
        {"/", "file", "/file"},
        {"", "file", "file"},
        {"/pub", "/abs/x", "/abs/x"},
        {"/pub", "\\x", "/pub/x"},
        {"/pub", "sub/", "/pub/sub/"},
        {"DEV:[A]", "[.B]", "DEV:[A.B]"},
        {"DEV:[000000]", "[.A]", "DEV:[000000.A]"},
        {"DEV:[A]", "FILE.TXT", "DEV:[A]FILE.TXT"},
        {"DEV:[A]", "OTHER:[X]Y", "OTHER:[X]Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        const RemoteItemSpec child(Spec(c.folder), c.name);
        EXPECT_EQ(child.GetPath(), c.path);
    }

    // The trailing slash of the name alone marks the child as a folder.
    const RemoteItemSpec sub(Spec("/pub"), "sub/");
    EXPECT_TRUE(bool(sub.GetInfo()->IsFolder()));

    // Splitting a joined VMS path gives the same parent and name again.
    const RemoteItemSpec vmsChild(Spec("DEV:[A]"), "[.B]");
    ExpectSplit(vmsChild, {"DEV:[A.B]", "DEV:[A]", "[.B]", true, true});
}

TEST(RemoteItemPaths, ChildrenShareTheServerButNotItsObjects)
{
    const RemoteItemSpecPtr folder = boost::make_shared<RemoteItemSpec>(
        IProtocol::FTP, "h", 2121, "joe", std::optional<std::string>("pw"), "/pub",
        boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Clear));
    const RemoteItemSpec child(folder, "f");
    // The folder was requested as FTP, but its TLS options turned it into FTPS, and the child
    // carries that result on.
    EXPECT_EQ(child.GetProtocol(), &IProtocol::FTPS);
    EXPECT_EQ(child.GetUser(), "joe");
    EXPECT_EQ(child.GetPassword(), std::optional<std::string>("pw"));
    EXPECT_EQ(child.GetPort(), 2121);
    EXPECT_EQ(*child.GetSecurityOptions(), *folder->GetSecurityOptions());
    // Equal values in separate objects: changing the child's options must not reach the folder.
    EXPECT_NE(child.GetSecurityOptions(), folder->GetSecurityOptions());
    EXPECT_TRUE(folder->IsAncestorOf(boost::make_shared<const RemoteItemSpec>(child)));
}

}  // namespace
