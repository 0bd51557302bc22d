/*
 * Joins, shortens, expands and compares server paths purely as text, by the rules of the path
 * family that a server type number maps to. The functions that take a window read its type and its
 * home or current folder at each call, then apply the same rules, so their answers change with the
 * window. Those ending in C accept null as empty text and finish in CopyServerPath, which throws a
 * ServerPathError where a path does not fit, since a cut path would name something else.
 */
#include "engine/services/server_paths.h"

#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"

#include <boost/format.hpp>

#include <cstring>
#include <strings.h>

namespace {

bool IsASCIILetter(char c)
{
    // Plain ranges, because isalpha depends on the locale and is undefined for negative char
    // values, which bytes of UTF-8 names can be.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StartsWithDrive(const std::string& name)
{
    return name.size() >= 2 && IsASCIILetter(name[0]) && name[1] == ':';
}

bool EndsWith(const std::string& text, char c)
{
    return !text.empty() && text.back() == c;
}

bool StartsWith(const std::string& text, char c)
{
    return !text.empty() && text[0] == c;
}

bool IsEitherSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Whether a name is a path of its own in a join, by family.
bool NameIsAbsolute(PathFamily family, const std::string& name)
{
    switch (family) {
    case PathFamily::Slash:
        return StartsWith(name, '/');
    case PathFamily::WindowsNT:
        return StartsWithDrive(name) || StartsWith(name, '/');
    // Of the families, this one alone also takes a leading backslash as absolute; under WindowsNT
    // such a name is put behind the folder.
    case PathFamily::Backslash:
        return StartsWithDrive(name) || StartsWith(name, '/') || StartsWith(name, '\\');
    // JoinPath handles VMS before it asks here. Under Other no name is absolute, so even "/b" is
    // put behind the folder.
    case PathFamily::VMS:
    case PathFamily::Other:
        return false;
    }
    return false;
}

// Whether a separator goes between the folder and the name.
bool NeedsSeparator(PathFamily family, const std::string& folder)
{
    // With no folder the name stays relative: a separator here would turn "a" into "/a", a path
    // from the top.
    if (folder.empty()) return false;
    if (family == PathFamily::Backslash) return !IsEitherSeparator(folder.back());
    return folder.back() != '/';
}

std::string JoinVMS(const std::string& folder, const std::string& name)
{
    // A name without a leading bracket is a file and simply follows the folder: "[A.B]" and
    // "X.TXT" give "[A.B]X.TXT".
    if (name.empty() || name[0] != '[') return folder + name;
    // «[A.B]» and «[.C]X» give «[A.B.C]X»: the folder loses its "]", the
    // name its "[".
    if (folder.empty()) ThrowWithBacktrace(ServerPathError::NoFolderForVMSName(name));
    // The folder must end in "]", as its last character is dropped without being looked at.
    return folder.substr(0, folder.size() - 1) + name.substr(1);
}

// The length without one trailing separator, as `ignored` says.
template <class IsSeparator>
size_t LengthWithoutTrailing(const std::string& path, IsSeparator ignored)
{
    // One separator at most: "/a//" counts as "/a/". A lone "/" counts as empty, so it compares
    // equal to "".
    return (!path.empty() && ignored(path.back())) ? path.size() - 1 : path.size();
}

template <class IsSeparator>
bool SameIgnoringOneTrailing(const std::string& a, const std::string& b, IsSeparator ignored)
{
    const size_t n = LengthWithoutTrailing(a, ignored);
    const size_t m = LengthWithoutTrailing(b, ignored);
    // Equal lengths are needed first, so that "/a" does not match the start of "/ab". For "/a/"
    // and "/a" both lengths are 2 and the bytes agree.
    return n == m && a.compare(0, n, b, 0, n) == 0;
}

std::string ToText(const char* text)
{
    return text ? std::string(text) : std::string();
}

}  // namespace

PathFamily PathFamilyOfServerType(uint32_t serverType)
{
    // The numbers 2 and 0 are also tested directly in JoinSubfolderPath and SamePathForServerType,
    // so a change to their meaning must reach those as well.
    switch (serverType) {
    case 1:   // UNIX
    case 3:   // Mac OS
    case 8:   // a Mac OS server by its own SYST reply
    case 9:   // MachTen
    case 12:  // AppleShare IP
    case 13:  // NetWare
    case 14:  // every SFTP connection
    case 16:  // WebSTAR
    case 17:  // Chyron pSOS
    case 18:  // Windows CE
    case 19:  // OS/400
        return PathFamily::Slash;
    case 11:
        return PathFamily::WindowsNT;
    case 10:  // WFTPD
        return PathFamily::Backslash;
    case 2:
        return PathFamily::VMS;
    // Paths of these types are still joined with "/", but they are neither expanded nor made
    // relative, and apart from type 0 they are compared exactly.
    default:  // 0 not yet known, 4 VM/CMS, 5 DCTS, 6 and 7 TCP/Connect II, 15 MVS, above 19
        return PathFamily::Other;
    }
}

ServerPathError ServerPathError::TooLong(const std::string& path, size_t limit)
{
    boost::format explanation(LocalizedString("The path is %1% bytes long; at most %2% bytes fit.",
                                              "Server path refused: %1% = its length, %2% = the limit"));
    // Keeps boost::format from throwing when a translated text has too few or too many
    // placeholders; otherwise that exception would replace the one being built.
    explanation.exceptions(boost::io::no_error_bits);
    explanation % path.size() % limit;
    return ServerPathError(LocalizedString("the path on the server is too long",
                                           "Server path refused: reads after \"because\""),
                           explanation.str());
}

ServerPathError ServerPathError::NoFolderForVMSName(const std::string& name)
{
    boost::format explanation(LocalizedString("The name “%1%” names a folder inside another, but there is no folder.",
                                              "VMS join refused: %1% = the name"));
    explanation.exceptions(boost::io::no_error_bits);
    explanation % name;
    return ServerPathError(LocalizedString("the path on the server cannot be formed",
                                           "VMS join refused: reads after \"because\""),
                           explanation.str());
}

char* CopyServerPath(const std::string& text, char* destination, size_t size)
{
    // A NUL inside would cut the path as surely as a short buffer.
    if (size == 0 || text.size() >= size || text.find('\0') != std::string::npos) {
        // The limit reported leaves out the ending NUL: 255 for a buffer of 256. A size of 0 is
        // handled apart because size - 1 would wrap to a huge number. Nothing has been written to
        // the destination at this point.
        ThrowWithBacktrace(ServerPathError::TooLong(text, size == 0 ? 0 : size - 1));
    }
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return destination;
}

std::string JoinPath(const std::string& folder, const std::string& name, uint32_t serverType)
{
    const PathFamily family = PathFamilyOfServerType(serverType);
    // VMS goes first, as its brackets follow none of the separator rules below.
    if (family == PathFamily::VMS) return JoinVMS(folder, name);
    if (NameIsAbsolute(family, name)) return name;
    // For a UNIX server "/pub" and "/pub/" both give "/pub/a" with the name "a", while "/etc"
    // replaces the folder. An empty name gives "/pub/", with the separator added.
    return NeedsSeparator(family, folder) ? folder + "/" + name : folder + name;
}

char* JoinPathC(const char* folder, const char* name, uint32_t serverType, char* destination, size_t size)
{
    return CopyServerPath(JoinPath(ToText(folder), ToText(name), serverType), destination, size);
}

std::string JoinSubfolderPath(const std::string& folder, const std::string& subfolder, uint32_t serverType)
{
    if (serverType != 2) return JoinPath(folder, subfolder, serverType);
    // Takes the plain subfolder name, where JoinPath would need it in brackets: "[A.B]" and "C"
    // give "[A.B.C]". A VMS folder not written in brackets is joined with a slash instead.
    if (EndsWith(folder, ']')) return folder.substr(0, folder.size() - 1) + "." + subfolder + "]";
    return folder + "/" + subfolder;
}

bool PathHasPrefix(const std::string& prefix, const std::string& path, char separator)
{
    // An empty prefix matches nothing, so a path stays whole when the folder it is measured
    // against is empty.
    if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0) return false;
    if (prefix.back() == separator) return true;
    // The match must end at a whole name: "/a/b" is a prefix of "/a/b" and "/a/b/c", but not of
    // "/a/bc". The index is in range, because a path that matched and differs in length is longer
    // than the prefix.
    return path.size() == prefix.size() || path[prefix.size()] == separator;
}

std::string PathRelativeToFolder(const std::string& path, const std::string& folder, uint32_t serverType)
{
    switch (PathFamilyOfServerType(serverType)) {
    case PathFamily::Slash:
    case PathFamily::WindowsNT: {
        if (!PathHasPrefix(folder, path, '/')) return path;
        std::string rest = path.substr(folder.size());
        // "/a/b" in "/a" leaves "/b" and so loses its slash; in "/a/" it leaves "b" at once. The
        // folder itself gives an empty text.
        if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        return rest;
    }
    case PathFamily::Backslash: {
        // Either separator may follow the folder, but those within the folder's own text must
        // match exactly.
        if (!PathHasPrefix(folder, path, '\\') && !PathHasPrefix(folder, path, '/')) return path;
        std::string rest = path.substr(folder.size());
        if (!rest.empty() && IsEitherSeparator(rest[0])) rest.erase(0, 1);
        return rest;
    }
    case PathFamily::VMS:
    case PathFamily::Other:
        return path;
    }
    return path;
}

std::string PathRelativeToHome(TransferWindow* tw, const std::string& path, bool asFolder)
{
    const uint32_t type = uint32_t(GetServerType(tw));
    const PathFamily family = PathFamilyOfServerType(type);
    std::string folderPath = path;
    // The slash lets the home folder match itself when home_dir ends in one: "/home/u" is shorter
    // than "/home/u/" and would come back whole, but with the slash it gives "". A folder below
    // keeps the slash, as in "docs/". An empty path is left alone, since it would become "/".
    if (asFolder && (family == PathFamily::Slash || family == PathFamily::WindowsNT) && !folderPath.empty() &&
        folderPath.back() != '/') {
        folderPath += '/';
    }
    return PathRelativeToFolder(folderPath, tw->home_dir, type);
}

char* PathRelativeToHomeC(TransferWindow* tw, const char* path, char* destination, size_t size)
{
    return CopyServerPath(PathRelativeToFolder(ToText(path), tw->home_dir, uint32_t(GetServerType(tw))),
                          destination, size);
}

std::string ExpandPathForServer(TransferWindow* tw, const std::string& path, bool fromHome)
{
    const std::string base = fromHome ? tw->home_dir : tw->work_dir;
    switch (PathFamilyOfServerType(uint32_t(GetServerType(tw)))) {
    case PathFamily::Slash:
    case PathFamily::WindowsNT:
        if (!path.empty() && path[0] == '/') return path;
        // A base such as «SYS:USER» names its volume first: a path that
        // starts with it is already absolute.
        if (!base.empty() && base[0] != '/' && path.compare(0, base.size(), base) == 0) return path;
        // With the base "SYS:USER", "x" becomes "SYS:USER/x", while "SYS:USER/x" has already been
        // returned as it is.
        return NeedsSeparator(PathFamily::Slash, base) ? base + "/" + path : base + path;
    case PathFamily::Backslash: {
        if (!path.empty() && path[0] == '\\') return path;
        // A path that starts with the home folder's drive part («C:») is
        // absolute, whichever folder the caller expands from.
        const std::string home = tw->home_dir;
        // For the home folder "C:/users" k is 2, so "C:/temp" agrees in its first two characters
        // and is returned as it is. "C:temp" holds no slash and is put behind the base.
        const size_t k = home.find('/');
        if (k != std::string::npos && path.find('/') != std::string::npos && path.compare(0, k, home, 0, k) == 0) {
            return path;
        }
        return NeedsSeparator(PathFamily::Backslash, base) ? base + "/" + path : base + path;
    }
    case PathFamily::VMS:
    case PathFamily::Other:
        return path;
    }
    return path;
}

char* ExpandPathForServerC(TransferWindow* tw, const char* path, bool fromHome, char* destination, size_t size)
{
    return CopyServerPath(ExpandPathForServer(tw, ToText(path), fromHome), destination, size);
}

bool SamePathForServerType(uint32_t serverType, const std::string& a, const std::string& b)
{
    const PathFamily family = PathFamilyOfServerType(serverType);
    // Type 0 belongs to the family Other but is compared like a slash path, so "/a" and "/a/" are
    // the same folder even before the server's type is known.
    if (serverType == 0 || family == PathFamily::Slash || family == PathFamily::WindowsNT) {
        return SameIgnoringOneTrailing(a, b, [](char c) { return c == '/'; });
    }
    // Only the last character may differ in kind: "C:\x\" equals "C:\x/", but separators further
    // in, and letter case, are compared byte by byte.
    if (family == PathFamily::Backslash) return SameIgnoringOneTrailing(a, b, IsEitherSeparator);
    return a == b;
}

// Compared in full: a comparison has no buffer to overrun, and a path too
// long for one simply names no folder the window is in.
bool PathsEqualForServer(TransferWindow* tw, const std::string& a, const std::string& b)
{
    return SamePathForServerType(uint32_t(GetServerType(tw)), ExpandPathForServer(tw, a, false),
                                 ExpandPathForServer(tw, b, false));
}

bool PathsEqualExpandedForServer(TransferWindow* tw, const std::string& a, const std::string& b)
{
    // Relative paths start at the home folder here and at the current folder in
    // PathsEqualForServer: on a UNIX server with home_dir "/home/u" and work_dir "/pub", "a"
    // stands for "/home/u/a" here and for "/pub/a" there.
    return SamePathForServerType(uint32_t(GetServerType(tw)), ExpandPathForServer(tw, a, true),
                                 ExpandPathForServer(tw, b, true));
}

std::string VMSDirectoryName(const std::string& name)
{
    // At least one character must stand before the ending, so ".DIR" alone is returned unchanged,
    // and so is "SRC.DIR;1", whose version hides the ending. "SRC.dir" becomes "[.SRC]", the form
    // that JoinPath merges into a VMS folder.
    if (name.size() < 5 || strcasecmp(name.c_str() + name.size() - 4, ".DIR") != 0) return name;
    return "[." + name.substr(0, name.size() - 4) + "]";
}

std::string VMSListedDirectoryFileName(const std::string& folderName)
{
    // The version is part of the result, "SRC.DIR;1" for "SRC", so VMSDirectoryName does not turn
    // it back unless the ";1" is removed first.
    return folderName + ".DIR;1";
}
