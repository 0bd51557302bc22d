// The commands of a mirror upload, download and server-to-server mirror.
#include "engine/documents/mirror_start.h"

#include "engine/documents/mirror_hosts.h"

#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "model/remote_item_spec.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kParamErr = -50;

// The one-entry list of a mirror command: the location's folder itself (an
// empty name), whatever its address's last character says.
CodedFFnameList FolderEntry(const ItemAccessSpecConstPtr& location)
{
    CodedFFname entry = CodedFFnameFromItemAccessSpec(location, false);
    entry.name[0] = '\0';
    entry.code = FOLDER_FF_CODE;
    CodedFFnameList list;
    list.Append(entry);
    return list;
}

int32_t GiveCommand(int32_t command, const ItemAccessSpecConstPtr& location, uint64_t flags,
                    const std::vector<std::filesystem::path>* folder, TransferWindow** chosen)
{
    const CodedFFnameList names = FolderEntry(location);
    CommandRequest request;
    request.command = command;
    request.item = location;
    request.names = &names;
    request.files = folder;
    request.flags = flags;
    request.chosen_window = chosen;
    return do_command(request);
}

uint64_t DownloadFlags(bool deleteStrays) { return encode_download_args(true, deleteStrays, false, false, false); }

// How long a mirror's start waits for the addresses of its two host names.
constexpr std::chrono::milliseconds kMirrorStartLookupLimit{5000};

// A path without its trailing slashes; the root stays "/".
std::string WithoutTrailingSlashes(std::string text)
{
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool SameHostText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Whether the two hosts' addresses are both known (a name equal to the
// other, case aside, needs none).
bool HostsKnown(const RemoteItemSpec& a, const RemoteItemSpec& b)
{
    return SameHostText(a.GetHost(), b.GetHost()) ||
           (KnownHostAddresses(a.GetHost()) && KnownHostAddresses(b.GetHost()));
}

// One server: the same user and port, and host names that are equal (case
// aside) or known to share an address. The protocol and the security are
// only the way there: they do not make a folder another folder.
bool SameServer(const RemoteItemSpec& a, const RemoteItemSpec& b)
{
    if (a.GetUser() != b.GetUser() || a.GetPort() != b.GetPort()) return false;
    if (SameHostText(a.GetHost(), b.GetHost())) return true;
    const std::optional<std::set<uint32_t>> first = KnownHostAddresses(a.GetHost());
    const std::optional<std::set<uint32_t>> second = KnownHostAddresses(b.GetHost());
    if (!first || !second) return false;
    return std::any_of(first->begin(), first->end(), [&](uint32_t address) { return second->count(address) != 0; });
}

// The location with a path relative to the login folder made absolute,
// when the folder a login there starts in is known and is a Unix path.
RemoteItemSpecConstPtr FromRoot(const RemoteItemSpecConstPtr& spec)
{
    const std::string& path = spec->GetPath();
    if (spec->IsVMSPath() || (!path.empty() && path[0] == '/')) return spec;
    const std::optional<std::string> login = KnownLoginFolder(spec->GetHost(), spec->GetPort(), spec->GetUser());
    if (!login || login->empty() || (*login)[0] != '/') return spec;
    const std::string folder = WithoutTrailingSlashes(*login);
    const std::string absolute = path.empty() ? folder + "/" : folder == "/" ? "/" + path : folder + "/" + path;
    return boost::make_shared<RemoteItemSpec>(*spec->GetProtocol(), spec->GetHost(), spec->GetPort(), spec->GetUser(),
                                              std::nullopt, absolute, spec->GetSecurityOptions());
}

// Whether the folder `inner` is `outer` or lies inside it, by their paths
// on one server (the walk up follows the path's own form: Unix, relative to
// the login folder, or VMS).
bool FolderIsWithin(const RemoteItemSpec& outer, const RemoteItemSpec& inner)
{
    const std::string o = WithoutTrailingSlashes(outer.GetPath());
    if (WithoutTrailingSlashes(inner.GetPath()) == o) return true;
    // Each parent's path is shorter than its child's, so the walk ends.
    for (RemoteItemSpecConstPtr parent = inner.GetParent(); parent; parent = parent->GetParent())
        if (WithoutTrailingSlashes(parent->GetPath()) == o) return true;
    return false;
}

// Neither folder of one server is the other or inside it.
bool FoldersApart(const RemoteItemSpec& a, const RemoteItemSpec& b)
{
    return !FolderIsWithin(a, b) && !FolderIsWithin(b, a);
}

}  // namespace

bool MirrorSidesAreApart(const ItemAccessSpecConstPtr& left, const ItemAccessSpecConstPtr& right)
{
    const RemoteItemSpecConstPtr l = left->GetRemoteItemSpec();
    const RemoteItemSpecConstPtr r = right->GetRemoteItemSpec();
    // A mirror into its own inside grows without end; one onto its own
    // outside deletes its source as strays.
    if (!SameServer(*l, *r)) return true;
    if (!FoldersApart(*l, *r)) return false;
    // A path relative to the login folder beside an absolute one: compared
    // from the root once the login folder is known.
    return FoldersApart(*FromRoot(l), *FromRoot(r));
}

ResolvedMirrorSides MirrorSidesAreApartAsResolved(const RemoteItemSpec& source, const RemoteItemSpec& destination,
                                                  const std::function<void()>& answered)
{
    if (source.GetUser() != destination.GetUser() || source.GetPort() != destination.GetPort())
        return ResolvedMirrorSides::apart;
    if (!HostsKnown(source, destination)) {
        StartHostLookups({source.GetHost(), destination.GetHost()}, answered);
        // An answer that came meanwhile ran no callback: it is read now.
        if (!HostsKnown(source, destination)) return ResolvedMirrorSides::waiting;
    }
    if (!SameServer(source, destination)) return ResolvedMirrorSides::apart;
    // One server: a folder it did not name cannot be told apart.
    if (source.GetPath().empty() || destination.GetPath().empty()) return ResolvedMirrorSides::unknown;
    return FoldersApart(source, destination) ? ResolvedMirrorSides::apart : ResolvedMirrorSides::notApart;
}

bool MirrorSidesAreApartAtStart(const ItemAccessSpecConstPtr& left, const ItemAccessSpecConstPtr& right)
{
    const RemoteItemSpecConstPtr l = left->GetRemoteItemSpec();
    const RemoteItemSpecConstPtr r = right->GetRemoteItemSpec();
    if (l->GetUser() == r->GetUser() && l->GetPort() == r->GetPort() && !SameHostText(l->GetHost(), r->GetHost()))
        LookUpHostsWithin({l->GetHost(), r->GetHost()}, kMirrorStartLookupLimit);
    return MirrorSidesAreApart(left, right);
}

int32_t StartLocalMirror(const std::filesystem::path& folder, ItemAccessSpecConstPtr location, bool upload,
                         bool deleteStrays)
{
    if (!location || !location->GetRemoteItemSpec() || folder.empty()) return kParamErr;
    const std::vector<std::filesystem::path> folders{folder};
    if (upload) {
        const uint64_t flags = cmd_flag::upload_mirror | (deleteStrays ? cmd_flag::delete_strays : 0);
        return GiveCommand(cmd_Put, location, flags, &folders, nullptr);
    }
    return GiveCommand(cmd_Get, location, DownloadFlags(deleteStrays), &folders, nullptr);
}

int32_t StartServerToServerMirror(ItemAccessSpecConstPtr source, ItemAccessSpecConstPtr destination,
                                  bool deleteStrays)
{
    if (!source || !source->GetRemoteItemSpec() || !destination || !destination->GetRemoteItemSpec())
        return kParamErr;
    if (!MirrorSidesAreApartAtStart(source, destination)) return kParamErr;
    const uint64_t flags = DownloadFlags(deleteStrays);
    TransferWindow* destinationWindow = nullptr;
    TransferWindow* sourceWindow = nullptr;
    int32_t status = GiveCommand(cmd_TransferPut, destination, flags, nullptr, &destinationWindow);
    if (status != 0) return status;
    // The source's command is not queued: a window busy with the
    // destination's command never takes it, so two folders of one server
    // run in two windows and the pair cannot wait on itself.
    status = GiveCommand(cmd_TransferGet, source, flags, nullptr, &sourceWindow);
    if (status != 0) {
        if (destinationWindow != nullptr) cancel_command(destinationWindow);
        return status;
    }
    if (destinationWindow != nullptr && sourceWindow != nullptr) {
        destinationWindow->partner = sourceWindow;
        sourceWindow->partner = destinationWindow;
    }
    return 0;
}
