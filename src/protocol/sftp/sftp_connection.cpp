// The SFTP engine's connection: the ssh child, its callbacks, the INIT and
// VERSION handshake, the home folder, retries and reset.
#include "protocol/sftp/sftp.h"

#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "core/localized_string.h"
#include "core/transcript.h"
#include "platform/bundle.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "protocol/sftp/assertion_report.h"
#include "protocol/ftp/routes.h"
#include "protocol/sftp/ssh_command.h"
#include "transport/askpass_children.h"
#include "system/date_text.h"
#include "transport/socks_settings.h"

#include <boost/format.hpp>

#include <cerrno>
#include <stdexcept>
#include <unistd.h>

using namespace sftp;

namespace {

// The returned pointers borrow the characters of the given strings, so that vector must stay alive
// and unchanged while they are in use. The trailing null marks the end of the list, as in an argv
// or environ array: two strings give three entries.
std::vector<const char*> CStrings(const std::vector<std::string>& strings)
{
    std::vector<const char*> pointers;
    for (const auto& text : strings)
        pointers.push_back(text.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

constexpr const char* kAskpassHelperName = "SSH Helper";
constexpr const char* kSOCKSConnectorName = "SFTPSocksConnect";

// A helper program of the application; a missing one is an error of the
// connection that needs it.
std::string HelperPath(const char* name)
{
    const auto path = platform::HelperExecutablePath(name);
    // ftp_open catches this throw, goes back to step 0 and returns it as a DomainError, so the
    // missing helper ends that attempt and not the program.
    if (!path)
        ThrowWithBacktrace(std::runtime_error(std::string("The helper program \"") + name + "\" is missing"));
    return path->string();
}

// The askpass helper is only run when ssh has something to ask; key logins
// work without it, so its absence does not stop a connection.
std::string AskpassHelperPath()
{
    const auto path = platform::HelperExecutablePath(kAskpassHelperName);
    // With no helper found, ssh is still given the path beside the application's own executable,
    // where nothing may exist. That matters only once ssh tries to run it.
    return path ? path->string() : (platform::ExecutablePath().parent_path() / kAskpassHelperName).string();
}

}  // namespace

// The task gets plain function pointers with this object as their context, and each callback casts
// that context back to SFTP. The object must therefore stay at its address for as long as the task
// can call back.
SFTP::SFTP()
{
    mServerType = serverType_UnixPaths;
    task.SetCallbackContext(this);
    task.SetOutputCallback(ReadCallback);
    task.SetErrorOutputCallback(ErrorOutputCallback);
    task.SetCanWriteCallback(CanWriteCallback);
    task.SetStreamErrorCallback(ErrorCallback);
    task.SetEndCallback(ExitCallback);
}

SFTP::~SFTP()
{
    // The child is ended first, then its askpass registration is dropped, so no running child is
    // left behind without its entry.
    task.Kill();
    transport::ForgetAskpassChild(askpass_pid);
}

// ---- Channel callbacks ----

void SFTP::ReadCallback(CTask*, const uint8_t* bytes, int32_t count, void* context)
{
    auto* sftp = static_cast<SFTP*>(context);
    sftp->read_buff.putbytes(bytes, uint32_t(count));
    // Any bytes restart the stall clock, even part of a packet, so a long reply that trickles in
    // does not count as silence.
    sftp->reply_awaited_since = platform::TickCount();
    // The length is only peeked at and stays in the buffer for the code that takes the packet. A
    // length of 9 wakes the connection once 13 bytes are there: the 4 of the length itself and the
    // 9 after it. A zero or oversized length wakes it at once, since waiting for such a packet to
    // fill up would be pointless.
    uint32_t length = 0;
    // Wake only for a whole packet (or a length that is not one).
    if (sftp->read_buff.peeknet32(&length) &&
        (length == 0 || length > kMaxReplyLength || sftp->read_buff.count() - 4 >= length))
        sftp->WakeNow();
}

void SFTP::ErrorOutputCallback(CTask*, const uint8_t* bytes, int32_t count, void* context)
{
    auto* sftp = static_cast<SFTP*>(context);
    // write() may take only part of the text, so the loop goes on from where it stopped. An error
    // ends just this echo to our own stderr; the text is still kept below for the server message.
    for (int32_t written = 0; written < count;) {
        const ssize_t n = write(STDERR_FILENO, bytes + written, size_t(count - written));
        if (n <= 0)
            break;
        written += int32_t(n);
    }
    // After the end of the output, late complaints still reach the message.
    if (sftp->output_ended)
        sftp->append_server_message(std::string(reinterpret_cast<const char*>(bytes), size_t(count)));
    else
        sftp->error_buff.putbytes(bytes, uint32_t(count));
}

void SFTP::CanWriteCallback(CTask*, void* context)
{
    auto* sftp = static_cast<SFTP*>(context);
    SFTP_CHECK(sftp->currently_sending || (sftp->send_buff.count() == 0));
    // What is already buffered goes out first. More writes are pumped only if that succeeded and
    // an upload is still under way with bytes left to send.
    DomainError result = sftp->flush_output();
    if (!result && sftp->currently_sending && sftp->send_buff.count() > 0)
        result = sftp->pump_writes();
    // An error noted earlier is kept, because the first one is nearer the cause than a failed
    // write that follows it.
    if (result && !sftp->stream_error)
        sftp->stream_error = result;
    sftp->WakeNow();
}

void SFTP::ErrorCallback(CTask*, DomainError error, void* context)
{
    auto* sftp = static_cast<SFTP*>(context);
    sftp->stream_error = error;
    sftp->WakeNow();
}

void SFTP::ExitCallback(CTask*, void* context)
{
    auto* sftp = static_cast<SFTP*>(context);
    // From here on ErrorOutputCallback appends straight to the server message. What error_buff has
    // gathered so far is moved there below and then cleared, so no line is lost or shown twice.
    sftp->output_ended = true;
    sftp->WakeNow();
    sftp->append_server_message(std::string(reinterpret_cast<const char*>(sftp->error_buff.bytes()),
                                            sftp->error_buff.count()));
    sftp->error_buff.clear();
}

// ---- Connecting ----

DomainError SFTP::ftp_open(const char* host, uint16_t port, const char* user, char*, uint8_t, bool, bool)
{
    // A resumable state machine: open_step remembers the place between calls, and the caller
    // repeats the call after each kDomainErrorInProgress. Step 0 launches ssh, 1 sends INIT, 2
    // awaits VERSION, 3 finds the starting folder and 4 waits out a retry delay. Steps 0 to 2 fall
    // through to the next when they need not wait. A failure leaves open_step at 0, so the next
    // call begins with a new child.
    try {
        switch (open_step) {
        case 0: {
            // Until the server answers INIT only that answer is timed,
            // without the time ssh spends asking the user.
            replies_timed = false;
            // Leftovers of an earlier child must not be read as this one's replies, and an
            // operation stopped halfway must not resume against a new server. Hence both the
            // buffers and the step counters start from nothing.
            out_buff.clear();
            read_buff.clear();
            error_buff.clear();
            send_buff.clear();
            currently_sending = false;
            output_ended = false;
            cwd_step = rename_step = delete_step = mkdir_step = rmdir_step = retrieve_step = store_setup_step =
                store_step = list_step = setstat_op_step = 0;
            open_dir_step = open_file_step = close_step = getfstat_step = setfstat_step = realpath_step =
                getstat_step = setstat_step = 0;
            // OpenSSH servers pass the file system's bytes: UTF-8 on
            // every system of today.
            server_names.SetServerUsesUTF8(true);
            const std::string userName = user ? user : "";
            const std::string hostName = host ? host : "";
            if (userName.empty() && !AllowEmptySSHUsername.Get())
                return SFTP_NO_USER_NAME_ERR;
            // The destination is checked before anything is launched. Only the refusal for length
            // gets a message of its own, which quotes the first 100 bytes and gives the full size.
            if (const DomainError refused = CheckDestination(userName, hostName)) {
                if (refused == DomainError::FromErrno(ENAMETOOLONG)) {
                    const std::string destination = Destination(userName, hostName);
                    set_server_message(
                        (boost::format(LocalizedString("The ssh destination \"%1%...\" is %2% bytes long, longer than "
                                                       "ssh takes",
                                                       "SFTP: user@host refused for its length")) %
                         destination.substr(0, 100) % destination.size())
                            .str());
                    tprintf("%s\n", mServerMessage);
                }
                return refused;
            }
            const transport::SOCKSGateway socks = transport::GetSOCKSGateway();
            // Domain entries (".example.net") match the end of the name.
            mViaSOCKS = UseSocksGateway.Get() && !socks.host.empty() &&
                        !IsHostInDontProxyList(hostName.c_str(), hostName.c_str());
            SSHGateway gateway;
            // The choice is kept in the member mViaSOCKS because ftp_open_failure_text words its
            // message by it after this call has returned.
            if (mViaSOCKS) {
                gateway.socks5 = socks.version == transport::kSOCKSVersion5;
                gateway.connectorPath = HelperPath(kSOCKSConnectorName);
                gateway.host = socks.host;
                gateway.port = socks.port;
                gateway.user = transport::GetSOCKSUserName();
                gateway.password = transport::GetSOCKSPassword();
                if (const DomainError refused = CheckProxyCommand(gateway, hostName))
                    return refused;
            }
            const SSHGateway* via = mViaSOCKS ? &gateway : nullptr;
            // A child_command replaces the whole ssh command line, and ssh_options are then left
            // out. Otherwise they go in right after the program name, ahead of the arguments that
            // SSHArguments made.
            auto arguments = child_command.empty() ? SSHArguments(userName, hostName, port, via) : child_command;
            if (child_command.empty())
                arguments.insert(arguments.begin() + 1, ssh_options.begin(), ssh_options.end());
            // A new token for every child: a helper of an earlier one is not let in.
            transport::ForgetAskpassChild(askpass_pid);
            // If anything fails before the launch succeeds, the member holds no old process ID,
            // which the system may since have given to another process.
            askpass_pid = -1;
            const std::string askpassToken = transport::NewAskpassToken();
            const auto environment = SSHEnvironment(AskpassHelperPath(), askpassToken, via);
            task.SetPath(arguments[0].c_str());
            task.SetArguments(CStrings(arguments).data());
            task.SetEnvironment(CStrings(environment).data());
            if (mViaSOCKS)
                tprintf("Using %s gateway host: %s, port: %u\n", SOCKSVersionName(socks.version), socks.host.c_str(),
                        unsigned(socks.port));
            tprintf("Connecting to %s@%s port %u (%s)\n", userName.c_str(), hostName.c_str(), unsigned(port),
                    currentTimeISO8601C());
            if (const DomainError launched = task.Launch())
                return launched;
            // The token went into the child's environment before the launch, but the process ID it
            // is registered under is known only now.
            askpass_pid = task.GetPID();
            transport::RegisterAskpassChild(askpass_pid, askpassToken);
            reply_awaited_since = platform::TickCount();
            // Set before going on, so that a later call does not launch a second child.
            open_step = 1;
            [[fallthrough]];
        }
        case 1:
            begin_packet();
            // The length counts what follows it: one type byte and the four bytes of the version,
            // 3.
            out_buff.putnet32(5);
            out_buff.putbyte(SSH2_FXP_INIT);
            out_buff.putnet32(3);
            if (const DomainError sent = send_packet()) {
                open_step = 0;
                return sent;
            }
            open_step = 2;
            [[fallthrough]];
        case 2: {
            const DomainError result = next_reply();
            // Still waiting: open_step stays 2, so the next call comes straight back here without
            // sending INIT again.
            if (blocked(result)) {
                if (!version_overdue())
                    return kDomainErrorInProgress;
                const std::string text =
                    (boost::format(LocalizedString("The server at \"%1%\" port %2% does not answer as an SSH "
                                                   "server: no answer came within %3% seconds",
                                                   "SFTP: no answer to the first request within the stall limit; "
                                                   "%1% the host, %2% the port, %3% the seconds")) %
                     (host ? host : "") % unsigned(port) % StallTimeout.Get())
                        .str();
                // The program's own words: for the transcript, not the
                // server's message, which the alert would quote as a reply.
                tprintf("%s\n", text.c_str());
                // The reset kills the child, which may still be running and silent, and puts
                // open_step back to 0.
                ftp_reset();
                return SFTP_NO_SSH_ANSWER_ERR;
            }
            if (result) {
                open_step = 0;
                return result;
            }
            // The packet's length is read only to step over it. The type byte comes next, then the
            // four bytes of the version.
            reply.getnet32();
            if (reply.getbyte() != SSH2_FXP_VERSION || !reply_has(4)) {
                open_step = 0;
                return SFTP_BAD_REPLY_ERR;
            }
            server_version = reply.getnet32();
            // The handshake is over, so from now on ordinary replies are timed too.
            replies_timed = true;
            if (server_version == 0 && max_block > 20480)
                max_block = 20480;
            // Extension names and values: read and dropped.
            while (reply_has(8)) {
                reply.skipstring();
                reply.skipstring();
            }
            SFTP_CHECK(reply.count() == 0);
            SetHostKeyAccepted(false);
            open_step = 3;
            [[fallthrough]];
        }
        case 3: {
            // Changing to "." makes the server name the folder the login starts in. The open
            // counts as done only when this succeeds, and its error becomes the error of the open.
            const DomainError result = ftp_cwd(".");
            if (waiting(result))
                return result;
            open_step = 0;
            return result;
        }
        case 4:
            // The signed difference stays right when the tick counter wraps: with a retry due at
            // tick 5 and the counter at 0xFFFFFFFB it is -10, so the wait goes on. The call below
            // then starts over at step 0 with the same host, port and user.
            if (int32_t(platform::TickCount() - mRetryTick) >= 0) {
                open_step = 0;
                return ftp_open(host, port, user, nullptr, 0, false, false);
            }
            // Something else may have woken the connection early, so the timer is set anew for the
            // same tick.
            CancelWake();
            WakeAt(mRetryTick);
            return kDomainErrorInProgress;
        default:
            SFTP_CHECK(!"a known ftp_open step");
            open_step = 0;
            return SFTP_BAD_REPLY_ERR;
        }
    } catch (...) {
        open_step = 0;
        return DomainErrorFromCurrentException();
    }
}

std::string SFTP::ftp_open_failure_text(const char* host)
{
    if (mViaSOCKS)
        return (boost::format(LocalizedString("%1% to \"%2%\" (by way of SOCKS gateway \"%3%\") could not be opened",
                                              "SFTP failure text through a SOCKS gateway")) %
                LocalizedString("An SFTP connection", "SFTP failure text: the connection") % (host ? host : "") %
                SocksGateway.Get())
            .str();
    return (boost::format(LocalizedString("SFTP connection to \"%1%\" could not be opened", "SFTP failure text")) %
            (host ? host : ""))
        .str();
}

// Uses up one retry and parks ftp_open in step 4 until mRetryTick; false means none are left and
// the failure stands. A RetryDelay of 30 gives 1800 ticks, and a negative one counts as 0, which
// makes the retry due at once.
bool SFTP::ftp_schedule_retry()
{
    if (mRetriesLeft <= 0) {
        mRetriesLeft = 0;
        return false;
    }
    --mRetriesLeft;
    mRetryTick = platform::TickCount() + uint32_t(60 * std::max(0, RetryDelay.Get()));
    CancelWake();
    WakeAt(mRetryTick);
    open_step = 4;
    return true;
}

DomainError SFTP::ftp_connection_lost(bool* lost)
{
    *lost = !task.IsRunning();
    return {};
}

// ssh logs in before the server's first answer: the time a prompt waits for
// the user does not count against the server.
bool SFTP::version_overdue()
{
    const pid_t pid = task.GetPID();
    // While a prompt is open, each check moves the clock to now. Once it has closed, the clock
    // moves to the closing tick, but only forward: launched at 1000 and closed at 4000, the wait
    // counts from 4000, while bytes that came at 4500 keep their later time. A closing tick of 0
    // means there is none to use.
    if (transport::AskpassPromptOpen(pid))
        reply_awaited_since = platform::TickCount();
    else if (const uint32_t closed = transport::AskpassPromptClosedAt(pid);
             closed != 0 && int32_t(closed - reply_awaited_since) > 0)
        reply_awaited_since = closed;
    return reply_overdue();
}

// Ends the child and drops all that belonged to its session. Request IDs, held replies and work
// sent ahead mean nothing to the next server, and one left over could be matched to the wrong
// reply.
DomainError SFTP::ftp_reset()
{
    replies_timed = false;
    // A child that never got past the server's greeting reads no input, so
    // closing the pair alone would not end it.
    task.Kill();
    out_buff.clear();
    read_buff.clear();
    error_buff.clear();
    send_buff.clear();
    currently_sending = false;
    open_step = cwd_step = rename_step = delete_step = mkdir_step = rmdir_step = retrieve_step = store_setup_step =
        store_step = list_step = setstat_op_step = 0;
    open_dir_step = open_file_step = close_step = getfstat_step = setfstat_step = realpath_step = getstat_step =
        setstat_step = 0;
    outstanding_reads.clear();
    outstanding_acks.clear();
    readdir_ids.clear();
    close_pipelined = false;
    stat_pipelined = false;
    date_pipelined = false;
    forget_ahead();
    next_retrieve_name.clear();
    next_store_name.clear();
    remove_on_handle_path.clear();
    removal_id = 0;
    adopted_store_open = false;
    held_ids.clear();
    held_replies.clear();
    dropped_ids.clear();
    close_on_handle_id = 0;
    return {};
}

DomainError SFTP::ftp_quit()
{
    ftp_reset();
    return {};
}

DomainError SFTP::ftp_abort()
{
    // An upload stopped between two files leaves no new file made ahead
    // for the next one: the connection ends once the server has removed it
    // (or within the stall limit).
    if (taking_back_new_file() && !reply_overdue()) {
        // The caller is expected to call again: each call repeats the test above, until the
        // removal is done or the reply is overdue, and then the connection is reset.
        CancelWake();
        return kDomainErrorInProgress;
    }
    ftp_reset();
    // Aborting gives up the whole connection, so the result tells the caller that a new ftp_open
    // is needed.
    return SFTP_NOT_CONNECTED_ERR;
}
