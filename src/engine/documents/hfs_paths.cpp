/*
 * Converts folder paths between the POSIX form and the colon form, name by name. Each direction
 * splits at its own separator and passes the names through SwapColonsAndSlashes, which is its own
 * inverse: "/a:b/c" becomes "Root:a/b:c:" and comes back as "/a:b/c". Reading is the strict
 * direction and gives no path at all when one name is unusable.
 */
#include "engine/documents/hfs_paths.h"

#include <algorithm>
#include <vector>

namespace {

std::string SwapColonsAndSlashes(std::string name)
{
    for (char& c : name) {
        if (c == ':') c = '/';
        else if (c == '/') c = ':';
    }
    return name;
}

}  // namespace

std::string HFSPathFromPosixPath(const std::string& posixPath)
{
    std::string result(kRootVolumeName);
    result += ':';
    size_t start = 0;
    while (start < posixPath.size()) {
        size_t end = posixPath.find('/', start);
        if (end == std::string::npos) end = posixPath.size();
        // An empty piece, from a leading or doubled '/', adds no name.
        if (end > start) result += SwapColonsAndSlashes(posixPath.substr(start, end - start)) + ':';
        start = end + 1;
    }
    return result;
}

std::optional<std::string> PosixPathFromHFSPath(std::string_view hfsPath)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < hfsPath.size()) {
        size_t end = hfsPath.find(':', start);
        if (end == std::string_view::npos) end = hfsPath.size();
        names.emplace_back(hfsPath.substr(start, end - start));
        // A closing ':' leaves start at the end, so it adds no empty last name.
        start = end + 1;
    }
    if (names.empty() || names.front() != kRootVolumeName) return std::nullopt;
    std::string path;
    for (size_t i = 1; i < names.size(); ++i) {
        const std::string name = SwapColonsAndSlashes(names[i]);
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return std::nullopt;
        path += '/' + name;
    }
    // "Root:" alone is the root folder.
    return path.empty() ? std::string("/") : path;
}
