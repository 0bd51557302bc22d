// Paths of remote items: the split of a path into parent path and name, the
// VMS file specifications (DISK:[DIR.SUB]FILE.TXT;3) and the joining of a
// folder's path and a child's name. Paths are UTF-8 bytes in the server's
// own form; "/" separates, and so does the backslash where there is no "/".
#include "model/remote_item_spec.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kTopDirectory = "000000";
constexpr unsigned kHighestVersion = 32767;

bool IsVMSNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_' ||
           c == '-';
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The pieces of a VMS specification:
//   device ":" [ "[" directories last-directory "]" ] [ file ]
// directories keeps its dots ("A.B."); lastDirectory is empty without the
// bracket part; file holds its version (";3").
struct VMSSpec {
    std::string_view device;
    std::string_view directories;
    std::string_view lastDirectory;
    std::string_view file;
};

class VMSMatcher {
public:
    explicit VMSMatcher(std::string_view text) : mText(text) {}

    // The pieces when the whole text is a VMS specification.
    std::optional<VMSSpec> Match() const
    {
        VMSSpec spec;
        const size_t deviceEnd = NameRun(0);
        if (deviceEnd == 0 || !IsAt(deviceEnd, ':')) {
            return std::nullopt;
        }
        spec.device = mText.substr(0, deviceEnd);
        size_t position = deviceEnd + 1;
        if (IsAt(position, '[')) {
            position = MatchDirectory(position, spec);
        }
        const size_t fileEnd = MatchFile(position);
        if (fileEnd != mText.size()) {
            return std::nullopt;
        }
        spec.file = mText.substr(position, fileEnd - position);
        return spec;
    }

private:
    bool IsAt(size_t position, char c) const { return position < mText.size() && mText[position] == c; }

    size_t NameRun(size_t from) const
    {
        size_t end = from;
        while (end < mText.size() && IsVMSNameChar(mText[end])) {
            ++end;
        }
        return end;
    }

    // "[" directories last-directory "]" at the bracket; where the bracket
    // part fails, the position it began.
    size_t MatchDirectory(size_t bracket, VMSSpec& spec) const
    {
        const size_t directoriesStart = bracket + 1;
        size_t directoriesEnd = directoriesStart;
        for (;;) {
            const size_t nameEnd = NameRun(directoriesEnd);
            if (nameEnd == directoriesEnd || !IsAt(nameEnd, '.')) {
                break;
            }
            directoriesEnd = nameEnd + 1;
        }
        const size_t lastEnd = NameRun(directoriesEnd);
        if (lastEnd == directoriesEnd || !IsAt(lastEnd, ']')) {
            return bracket;
        }
        spec.directories = mText.substr(directoriesStart, directoriesEnd - directoriesStart);
        spec.lastDirectory = mText.substr(directoriesEnd, lastEnd - directoriesEnd);
        return lastEnd + 1;
    }

    // *name-char [ "." [ 1*name-char ] ] [ ";" version ]: where the file ends.
    size_t MatchFile(size_t from) const
    {
        size_t end = NameRun(from);
        if (IsAt(end, '.')) {
            end = NameRun(end + 1);
        }
        if (IsAt(end, ';')) {
            end = MatchVersion(end);
        }
        return end;
    }

    // ";" and a version from 1 to 32767; where the semicolon stands when the
    // version is missing or out of range.
    size_t MatchVersion(size_t semicolon) const
    {
        size_t end = semicolon + 1;
        unsigned value = 0;
        while (end < mText.size() && mText[end] >= '0' && mText[end] <= '9') {
            if (value <= kHighestVersion) {
                value = value * 10 + unsigned(mText[end] - '0');
            }
            ++end;
        }
        if (end == semicolon + 1 || value < 1 || value > kHighestVersion) {
            return semicolon;
        }
        return end;
    }

    std::string_view mText;
};

const RemoteItemSpec& RequiredParent(const RemoteItemSpecConstPtr& parent)
{
    BOOST_ASSERT(parent);
    return *parent;
}

}  // namespace

bool ConvertVMSPath(RemoteItemSpec& spec, const std::string& text)
{
    const std::optional<VMSSpec> vms = VMSMatcher(text).Match();
    if (!vms) {
        return false;
    }
    const std::string device(vms->device);
    if (!vms->file.empty()) {
        spec.mName = std::string(vms->file);
        std::string parent = device + ":";
        if (!vms->lastDirectory.empty()) {
            parent += "[" + std::string(vms->directories) + std::string(vms->lastDirectory) + "]";
        }
        spec.mParentPath = parent;
        return true;
    }
    if (vms->lastDirectory.empty()) {
        // A device alone is not taken as a VMS specification.
        return false;
    }
    if (vms->lastDirectory == kTopDirectory && vms->directories.empty()) {
        spec.mParentPath.reset();
        spec.mName = device;
    } else {
        spec.mName = "[." + std::string(vms->lastDirectory) + "]";
        std::string_view directories = vms->directories;
        if (!directories.empty()) {
            directories.remove_suffix(1);  // its trailing "."
        } else {
            directories = kTopDirectory;
        }
        spec.mParentPath = device + ":[" + std::string(directories) + "]";
    }
    spec.mInfo->SetIsFolder(true);
    return true;
}

void RemoteItemSpec::SplitPath()
{
    mVMSPath = false;
    if (mPath == "//") {
        // A root of its own.
        mName = "//";
        mParentPath.reset();
        return;
    }
    std::string_view remaining = mPath;
    const bool endsWithSeparator = !remaining.empty() && IsSeparator(remaining.back());
    if (endsWithSeparator) {
        mInfo->SetIsFolder(true);
        remaining.remove_suffix(1);
    }

    if (remaining.empty()) {
        mName.clear();
        mParentPath.reset();
        mInfo->SetIsFolder(true);
    } else {
        size_t separator = remaining.rfind('/');
        if (separator == std::string_view::npos) {
            separator = remaining.rfind('\\');
        }
        if (separator != std::string_view::npos) {
            mParentPath = mPath.substr(0, separator + 1);
            mName = std::string(remaining.substr(separator + 1));
        } else if (ConvertVMSPath(*this, std::string(remaining))) {
            mVMSPath = true;
            return;
        } else {
            mName = std::string(remaining);
            // A drive such as C: is a root; anything else lies in the login folder.
            if (mName.size() == 2 && mName[1] == ':') {
                mParentPath.reset();
            } else {
                mParentPath = std::string();
            }
        }
    }
    if (endsWithSeparator) {
        mInfo->SetIsFolder(true);
    }
}

RemoteItemSpec::RemoteItemSpec(const RemoteItemSpecConstPtr& parent, const std::string& name)
    : mSecurityOptions(boost::make_shared<SecurityOptions>(*RequiredParent(parent).mSecurityOptions)),
      mProtocol(parent->mProtocol),
      mUser(parent->mUser),
      mPassword(parent->mPassword),
      mHost(parent->mHost),
      mPort(parent->mPort),
      mInfo(boost::make_shared<RemoteItemInfo>()),
      mVMSPath(parent->mVMSPath)
{
    if (mVMSPath && VMSMatcher(name).Match()) {
        mPath = name;
    } else if (!mVMSPath && !name.empty() && name.front() == '/') {
        mPath = name;
    } else if (!mVMSPath) {
        std::string folder = parent->mPath;
        while (folder.size() > 1 && IsSeparator(folder.back())) {
            folder.pop_back();
        }
        const size_t nameStart = name.find_first_not_of("/\\");
        const std::string child = nameStart == std::string::npos ? std::string() : name.substr(nameStart);
        if (folder.empty()) {
            mPath = child;
        } else if (folder == "/") {
            mPath = "/" + child;
        } else {
            mPath = folder + "/" + child;
        }
    } else {
        const std::string& folder = parent->mPath;
        if (name.size() >= 4 && name.compare(0, 2, "[.") == 0 && name.back() == ']') {
            // DISK:[A] and [.B] make DISK:[A.B].
            const size_t folderEnd = folder.find_last_not_of(']');
            const std::string folderPart = folderEnd == std::string::npos ? std::string() : folder.substr(0, folderEnd + 1);
            const size_t nameStart = name.find_first_not_of("[.");
            mPath = folderPart + "." + name.substr(nameStart);
        } else if (!folder.empty() && folder.back() == ']') {
            mPath = folder + name;
        } else {
            mPath = folder + "/" + name;
        }
    }
    SplitPath();
    UpdateInfoName();
}
