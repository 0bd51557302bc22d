// An entry of a caller's list that is the address of an item: the window
// goes to the item's folder, or to its server, and the command starts
// again there with the entry as a plain name.
#include "engine/walk/walk.h"

#include "core/exception_logging.h"
#include "core/text_encoding.h"
#include "core/transcript.h"
#include "engine/commands/command_start.h"
#include "engine/connect/connect.h"
#include "engine/window/disconnect.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"

#include <strings.h>

using namespace WindowState;

namespace {

constexpr int32_t kParamErr = -50;

// Returns the shared protocol object itself, not a copy, because OnWindowServer compares protocols
// by address.
const IProtocol& WindowProtocol(const TransferWindow* tw)
{
    if (tw->connection_type == 3) return IProtocol::SFTP;
    if (tw->connection_type == 4) return IProtocol::FTPS;
    return IProtocol::FTP;
}

bool OnWindowServer(const TransferWindow* tw, const RemoteItemSpec& parent)
{
    return parent.GetProtocol() == &WindowProtocol(tw) &&
           strcasecmp(parent.GetHost().c_str(), tw->hostname) == 0 &&
           strcasecmp(parent.GetUser().c_str(), tw->username) == 0 && parent.GetPort() == tw->port_number;
}

// The current folder as an address names it: relative to the home folder
// when it lies inside it, else absolute.
std::string RelativeToHome(const TransferWindow* tw)
{
    const std::string folder = tw->work_dir;
    std::string home = tw->home_dir;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // A folder outside home keeps its absolute path. Past this test home is a prefix of folder, so
    // a folder of another length is longer and indexing it at home.size() is in range.
    if (home.empty() || folder.compare(0, home.size(), home) != 0) return folder;
    if (folder.size() == home.size()) return {};
    // The prefix must end at a path separator: with home /home/ann, /home/ann/docs gives docs, but
    // /home/annex stays absolute. A home of / has already matched its slash.
    if (home != "/" && folder[home.size()] != '/') return folder;
    size_t start = home.size();
    while (start < folder.size() && folder[start] == '/') ++start;
    return folder.substr(start);
}

// N is deduced from the array and includes the terminator, so a 64-byte field takes at most 63
// bytes. An embedded null is refused because it would cut the C string short.
template <size_t N>
bool Fits(const char (&)[N], const std::string& text)
{
    return text.size() < N && text.find('\0') == std::string::npos;
}

}  // namespace

// Returning 0 after a folder change or a connect means only that the window has entered the state
// for it; the command itself has not run yet. When the window is in the right folder already, the
// result is that of do_command_now.
int32_t run_url_entry(int32_t command, TransferWindow* tw)
{
    try {
        CodedFFname entry;
        if (!tw->namelist || !tw->namelist->Get(1, entry)) return kParamErr;
        RemoteItemSpecPtr item =
            RemoteItemSpec::FromURL(entry.name, Utilities::TextEncodingList(Utilities::encodingUTF8), {}, {});
        if (!item) return kParamErr;
        RemoteItemSpecPtr parent = item->GetParent();
        if (!parent) return kParamErr;
        const bool sameServer = OnWindowServer(tw, *parent);
        std::optional<std::string> password = parent->GetPassword();
        bool askPassword = false;
        // The keychain is asked only when the server changes and the address names a user but no
        // password. If it has none either, the user is asked further down.
        if (!sameServer && !parent->GetUser().empty() && !password && tw->connection_type != 1 &&
            tw->connection_type != 2) {
            password = FindKeychainPassword(*parent);
            askPassword = !password;
        }

        tw->cur_cmd = uint32_t(command);
        // The plain name takes the address's place at index 1, so the command finds it relative to
        // the parent folder.
        tw->namelist->Remove(1);
        entry.SetName(item->GetName().c_str());
        tw->namelist->Insert(1, entry);

        if (sameServer) {
            const std::string relative = RelativeToHome(tw);
            if (tw->work_dir_valid && PathsEqualExpanded(tw, relative, parent->GetPath())) return do_command_now(tw);
            tprintf("cur_relpath: %s work_dir: %s parent.GetPath(): %s\n", relative.c_str(), tw->work_dir,
                    parent->GetPath().c_str());
            if (parent->GetPath().size() >= kCodedNameSize) return kParamErr;
            tw->cur_name = CodedFFname();
            tw->cur_name.code = FOLDER_FF_CODE;
            tw->cur_name.SetName(parent->GetPath().c_str());
            // The parent's path counts from home, so a plain directory change is right only while
            // the window is at home; from elsewhere the home-relative state is needed.
            const bool fromHome = tw->work_dir_valid && std::strcmp(tw->work_dir, tw->home_dir) == 0;
            set_state(tw, fromHome ? CHANGING_DIR : CHANGING_DIR_HOMEREL);
            return 0;
        }

        // Checked before disconnecting, so a value too long for its field leaves the present
        // connection up.
        if (!Fits(tw->hostname, parent->GetHost()) || !Fits(tw->username, parent->GetUser()) ||
            !Fits(tw->password, password.value_or("")) || !Fits(tw->initial_path, parent->GetPath()))
            return kParamErr;
        disconnect_window(tw, false, false, false);
        // The stacked paths and listings belong to the server just left. A stacked list that is
        // the command's own namelist is spared, since it holds the entry to run.
        for (DirStackEntry& stacked : tw->dir_stack) {
            stacked.path.reset();
            if (stacked.list != tw->namelist) stacked.list.reset();
        }
        SetTextField(tw->hostname, parent->GetHost());
        tw->port_number = parent->GetPort();
        SetTextField(tw->username, parent->GetUser());
        SetTextField(tw->password, password.value_or(""));
        SetTextField(tw->initial_path, parent->GetPath());
        // An SFTP address sets 3, and any other address takes a window off 3 to 0. Other types
        // stay, so a type 4 window remains 4 for an FTP address.
        tw->connection_type = parent->GetProtocol() == &IProtocol::SFTP ? 3
                              : tw->connection_type == 3                                                     ? 0
                                                                                                              : tw->connection_type;
        // create_protocol is given nothing but the window, so the connection fields are filled in
        // first.
        if (const int32_t status = create_protocol(tw); status != 0) return status;
        if (askPassword) {
            ask_login_password(tw, *parent->GetProtocol(), tw->hostname, tw->port_number, tw->username, "");
            set_state(tw, CONNECTING_ASK_PASS_FIRST);
        } else {
            set_state(tw, CONNECTING);
        }
        return 0;
    } catch (...) {
        // Turns an exception from parsing, copying or connecting into a status, so that none
        // reaches the caller.
        return OSStatusFromCurrentException();
    }
}
