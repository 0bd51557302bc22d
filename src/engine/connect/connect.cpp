/*
 * Takes a window from an address to a logged-in session as a state machine. do_connect_cont fills
 * the connection fields, then the step functions run from polls, and each either returns to be run
 * again or moves on with set_state. CONNECTING prepares the engine, CONNECTING_CONTINUED logs in,
 * GETTING_INFO reads the server's information, and failures that may be retried go to
 * CONNECTING_FAILED. A question empties the answer slot, shows a sheet and enters an asking state,
 * whose step acts once the slot is filled. Accepted certificates live in one map shared by all
 * windows, and are given to the engine at each prepare.
 */
#include "engine/connect/connect.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/transcript.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript_text.h"
#include "engine/window/command_done.h"
#include "engine/commands/command_steps.h"
#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/documents/mirror_hosts.h"
#include "engine/window/disconnect.h"
#include "engine/window/poll_step.h"
#include "engine/connect/sftp_engines.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/ftp.h"
#include "system/keychain.h"
#include "transfer/format_codes.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/make_shared.hpp>

#include <cctype>
#include <cstring>
#include <map>
#include <new>

using namespace WindowState;

namespace {

constexpr int32_t kMemFullErr = -108;
constexpr int32_t kParamErr = -50;
const DomainError kUserCanceled = DomainError::FromOSStatus(kUserCanceledErr);

// kLoginRefused is looked for only after ftp_account; as a result of ftp_open it has no branch of
// its own and takes the general failure path.
constexpr DomainError kLoginRefused{kErrorDomainMacOS, -30003};
constexpr DomainError kNeedAccount{kErrorDomainMacOS, -30012};
constexpr DomainError kSecureLoginRefused{kErrorDomainMacOS, -30022};
constexpr DomainError kPasswordInClear{kErrorDomainMacOS, -30023};
constexpr DomainError kNoTrafficEncryption{kErrorDomainMacOS, -30024};
constexpr DomainError kPasswordInClearSecure{kErrorDomainMacOS, -30025};
constexpr DomainError kTrafficProtectionRefused{kErrorDomainMacOS, -30032};
constexpr DomainError kDataNotSecure{kErrorDomainMacOS, -30103};
constexpr DomainError kSSHChildEnded{kErrorDomainMacOS, 24107};

// Host name -> the DER bytes of the certificate the user accepted for it.
// One per host: accepting another certificate replaces the pin.
std::map<std::string, std::string>& PinnedCertificates()
{
    static auto* pins = new std::map<std::string, std::string>;  // lives for the whole run
    return *pins;
}

// True while the sheet has no answer. The poll request is dropped so that the asking state does
// not spin; the poll_soon in store_answer, cancel_answer or accept_certificate starts it again.
bool Waiting(TransferWindow* tw)
{
    if (tw->answered) return false;
    clear_poll_again(tw);
    return true;
}

bool UsesKerberosOrGSSAPI(TransferWindow* tw) { return tw->connection_type == 1 || tw->connection_type == 2; }

// A cancelled sheet does not go through command_done: only the status display ends, and then the
// connection is dropped.
void EndAfterCanceledQuestion(TransferWindow* tw)
{
    TransferStatusUI::EndTransfer(tw->status, kUserCanceled);
    disconnect_window(tw, false, false, false);
}

// Failures reported at once, which disconnect and are not retried.
void FailAndDisconnect(TransferWindow* tw, const char* operation, DomainError error)
{
    // The report and the log line come before the disconnect because they read the engine's
    // message and the state from the window.
    command_done(tw, error, tw->protocol ? tw->protocol->ftp_server_message().c_str() : nullptr, false, false);
    log_step_failure(operation, error, tw->ludra_state);
    disconnect_window(tw, false, false, false);
}

// Kerberos and GSSAPI sessions pass through SENDING_PBSZ first, the others go straight to the
// server information. It also serves as the way on when the account question is cancelled.
void AfterLogin(TransferWindow* tw) { set_state(tw, UsesKerberosOrGSSAPI(tw) ? SENDING_PBSZ : GETTING_INFO); }

// A failed login of a folder command keeps the folder it was asked for, so
// the connect sheet shown again offers it.
void MergeFolderIntoInitialPath(TransferWindow* tw)
{
    // The test itself does work: Remove takes entry 1 off the list and fills cur_name, so it must
    // come after the command check, and the name is looked at only after it.
    if (tw->cur_cmd != uint32_t(cmd_ChangeFolder) || !tw->namelist || !tw->namelist->Remove(1, &tw->cur_name) ||
        tw->cur_name.name[0] == '\0') {
        return;
    }
    std::string path = tw->initial_path;
    const std::string name = tw->cur_name.name;
    // With the initial path /pub, the name docs gives /pub/docs, as it does with /pub/; the name
    // /etc replaces the path altogether.
    if (path.empty() || name[0] == '/') {
        path = name;
    } else {
        if (path.back() != '/') path += '/';
        path += name;
    }
    // A joined path that does not fit with its terminating zero is dropped and the old one stays,
    // since a cut path would name another folder.
    if (path.size() < sizeof tw->initial_path) SetTextField(tw->initial_path, path);
}

void HandleCertificateFailure(TransferWindow* tw, DomainError error)
{
    const auto chain = tw->protocol->ftp_peer_certificate();
    const std::string leaf = chain && !chain->empty() ? chain->front() : std::string();
    // A leaf accepted earlier for this host is answered without a sheet. With no chain or an empty
    // one the leaf is empty, and the user is asked.
    if (!leaf.empty() && IsCertificateAcceptedForHost(leaf, tw->hostname)) {
        // The state is set first, so that the poll requested by accept_certificate finds
        // step_connecting_ask_cert, which starts the connection over.
        set_state(tw, CONNECTING_ASK_SSL_CERT_ERROR);
        accept_certificate(tw, leaf);
        return;
    }
    empty_answer_slot(tw);
    ShowCertificateTrustSheet(tw, error, chain.value_or(std::vector<std::string>()));
    clear_poll_again(tw);
    set_state(tw, CONNECTING_ASK_SSL_CERT_ERROR);
}

void HandleLoggedIn(TransferWindow* tw, DomainError result)
{
    if (result == kTrafficProtectionRefused) {
        // True means the user chose to disconnect. Otherwise the login counts as done and the
        // session goes on with encrypt_traffic off.
        if (ConfirmSecurityWarning(kNoTrafficEncryption, nullptr)) {
            disconnect_after_security_warning(tw);
            return;
        }
        tw->encrypt_traffic = false;
    }
    if (UsesKerberosOrGSSAPI(tw)) std::memset(tw->password, 0, sizeof tw->password);
    // The password the user gave ssh logged in: the connection's password
    // now, as a typed FTP password is, so a retry does not ask again.
    if (tw->password[0] == '\0' && tw->typed_password[0] != '\0') SetTextField(tw->password, tw->typed_password);
    // step_connecting clears this field as well, so a password typed during one attempt is not
    // taken for that of the next.
    std::memset(tw->typed_password, 0, sizeof tw->typed_password);
    // Tested only after the password fields are settled, so they end up the same whether or not
    // the server also wants an account.
    if (result == kNeedAccount) {
        ask_password(tw, tw->cur_name.name);
        set_state(tw, CONNECTING_ASK_PASS);
        return;
    }
    AfterLogin(tw);
}

// The account question's answer: the account text goes into cur_name's
// name for the sending state; Cancel goes on as `cancelled` says.
void TakeAccountAnswer(TransferWindow* tw, int16_t sending, void (*cancelled)(TransferWindow*))
{
    if (Waiting(tw)) return;
    if (tw->answer_result.GetCode() != 0) {
        cancelled(tw);
        return;
    }
    SetTextField(tw->cur_name.name, tw->answer_text);
    set_state(tw, sending);
}

}  // namespace

int32_t create_protocol(TransferWindow* tw)
{
    // The old engine is destroyed before the new one is made, so the window does not hold two at a
    // time.
    tw->protocol.reset();
    if (tw->connection_type == 3) {
        tw->protocol.reset(new_sftp_engine());
    } else {
        // The nothrow form gives null when memory runs out, which the check below turns into -108
        // instead of an exception.
        tw->protocol.reset(new (std::nothrow) FTP());
    }
    if (!tw->protocol) return kMemFullErr;
    set_protocol_callbacks(tw);
    return 0;
}

std::optional<std::string> FindKeychainPassword(const RemoteItemSpec& spec)
{
    const IProtocol* protocol = spec.GetProtocol();
    // Without a protocol code there is nothing to search the keychain by; callers see the same
    // empty result as for a password not found.
    if (protocol == nullptr || !protocol->HasCode()) return std::nullopt;
    auto item = Utilities::FindInternetPassword(spec.GetHost(), spec.GetUser(), "", spec.GetPort(), protocol->Code(),
                                                Utilities::kSecAuthenticationTypeDefault);
    if (!item) return std::nullopt;
    auto password = item->CopyPassword();
    if (!password) return std::nullopt;
    return *password;
}

std::string clean_host_name_tail(const std::string& host)
{
    size_t end = host.size();
    while (end > 1) {
        // The unsigned type matters, as isalnum and ispunct are undefined for negative values.
        // Bytes from 0x80 up count as junk whatever the locale says. For "host" followed by a
        // carriage return and a newline, end goes from 6 to 4; an empty host skips the loop.
        const unsigned char byte = static_cast<unsigned char>(host[end - 1]);
        if (byte < 0x80 && (std::isalnum(byte) || std::ispunct(byte))) break;
        --end;
    }
    return host.substr(0, end);
}

void do_connect_cont(TransferWindow* tw, const ItemAccessSpecConstOptionalPtr& item,
                     const std::function<void(const ItemAccessSpecConstOptionalPtr&)>& on_connect,
                     const std::function<void()>& on_cancel)
{
    if (!item || !item->GetRemoteItemSpec()) {
        if (on_cancel) on_cancel();
        return;
    }
    const RemoteItemSpec& spec = *item->GetRemoteItemSpec();
    LegacyConnectionType type = LegacyConnectionType::plain;
    uint8_t encrypt = 0;
    SecurityOptionsToLegacy(spec.GetSecurityOptions(), type, encrypt);
    const bool kerberosOrGSSAPI = type == LegacyConnectionType::gssapi || type == LegacyConnectionType::kerberosV4;

    tw->upload_format = FormatCodeToCommand(DefaultBinaryUploadFormat.Get());
    tw->download_mode_code = uint32_t(DefaultDownloadMode.Get());

    const std::string host = clean_host_name_tail(spec.GetHost());
    std::string password = spec.GetPassword().value_or("");
    bool askFirst = false;
    // Anonymous FTP, Kerberos and GSSAPI logins need neither the keychain nor a question. For the
    // rest, a missing password and an empty one are treated alike.
    if (!spec.IsAnonymousFTP() && password.empty() && !kerberosOrGSSAPI) {
        if (auto found = FindKeychainPassword(spec)) {
            password = *found;
        } else {
            askFirst = true;
        }
    }
    if (kerberosOrGSSAPI) password.clear();
    // The test is >= because each field also holds a terminating zero: an array of 64 bytes takes
    // 63 characters. It comes before the fields are written, so a refused address leaves the
    // previous host, user, password and path in place.
    if (host.size() >= sizeof tw->hostname || spec.GetUser().size() >= sizeof tw->username ||
        password.size() >= sizeof tw->password || spec.GetPath().size() >= sizeof tw->initial_path) {
        ThrowWithBacktrace(OSError(kParamErr));
    }
    // The whole field is cleared, so that no tail of a longer old password stays behind a shorter
    // new one.
    std::memset(tw->password, 0, sizeof tw->password);
    SetTextField(tw->hostname, host);
    tw->port_number = spec.GetPort();
    SetTextField(tw->username, spec.GetUser());
    SetTextField(tw->password, password);
    tw->sent_saved_password = false;
    SetTextField(tw->initial_path, spec.GetPath());
    uint64_t retries = 0;
    item->GetSessionOptions().ToInteger(retries);
    tw->connection_type = int32_t(uint8_t(type));
    tw->encrypt_traffic = encrypt != 0;

    // Has to follow the assignment of connection_type, from which create_protocol chooses the
    // engine.
    if (const int32_t status = create_protocol(tw)) ThrowWithBacktrace(OSError(status));
    tw->protocol->SetRetryCount(int32_t(retries));
    // An ssh connection starts even without a password: ssh asks during the login, and
    // HandleLoggedIn then keeps what was typed. The other types ask here, before anything is sent.
    if (askFirst && type != LegacyConnectionType::ssh) {
        ask_login_password(tw, *spec.GetProtocol(), spec.GetHost(), spec.GetPort(), spec.GetUser(), std::string());
        set_state(tw, CONNECTING_ASK_PASS_FIRST);
    } else {
        set_state(tw, CONNECTING);
    }
    if (on_connect) on_connect(item);
}

// answer_text keeps its old content, so it may be read only when answered is true and
// answer_result is zero.
void empty_answer_slot(TransferWindow* tw)
{
    tw->answered = false;
    tw->answer_result = kDomainErrorNone;
}

void store_answer(TransferWindow* tw, const std::string& text)
{
    // One byte is kept for the terminating zero, and the cut does not split a character. In a
    // field of 10 bytes the limit is 9; eight ASCII letters and a two-byte letter make 10, so only
    // the eight letters stay.
    const size_t length = Utilities::UTF8SafeCutLength(text, sizeof tw->answer_text - 1);
    SetTextField(tw->answer_text, text.substr(0, length));
    tw->answer_result = kDomainErrorNone;
    // poll_soon comes after the slot is complete, so the step it calls for finds the text, the
    // result and the flag together.
    tw->answered = true;
    poll_soon(tw);
}

// Cancel is an answer too: Waiting turns false and the asking step sees a result that is not zero.
void cancel_answer(TransferWindow* tw)
{
    tw->answered = true;
    tw->answer_result = kUserCanceled;
    poll_soon(tw);
}

std::string login_password_url(TransferWindow* tw, const IProtocol& protocol, const std::string& host, uint16_t port,
                               const std::string& user)
{
    // The password is left out and the path is empty, so the address on the sheet names the
    // account and carries no secret.
    RemoteItemSpec spec(
        protocol, host, port, user, std::nullopt, "",
        SecurityOptionsFromLegacy(LegacyConnectionType(uint8_t(tw->connection_type)), tw->encrypt_traffic).get_shared());
    return spec.GetURLString(Utilities::encodingUTF8, false, false);
}

void ask_login_password(TransferWindow* tw, const IProtocol& protocol, const std::string& host, uint16_t port,
                        const std::string& user, const std::string& initial)
{
    try {
        empty_answer_slot(tw);
        // The first flag is the one that ask_secure_password sets; here it is on for every
        // connection type but 0.
        AskPasswordSheet(tw, login_password_url(tw, protocol, host, port, user), std::string(), initial,
                         tw->connection_type != 0, true);
    } catch (...) {
        LogCurrentException();
    }
}

// In the connect steps this sheet serves the account questions, with the account text from
// cur_name as the initial answer.
void ask_password(TransferWindow* tw, const std::string& initial)
{
    empty_answer_slot(tw);
    AskPasswordSheet(tw, std::string(), std::string(), initial, false, false);
}

void ask_secure_password(TransferWindow* tw, const std::string& initial)
{
    empty_answer_slot(tw);
    AskPasswordSheet(tw, std::string(), std::string(), initial, true, false);
}

bool IsCertificateAcceptedForHost(const std::string& certificate, const std::string& host)
{
    // An empty certificate never matches, and AcceptCertificateForHost does not store one, so an
    // empty string from AcceptedCertificateForHost can only mean that there is no pin.
    if (certificate.empty()) return false;
    auto found = PinnedCertificates().find(host);
    // The bytes must be identical, so a renewed certificate of the same host is asked about again.
    // Hosts are compared byte for byte as well: another spelling of the name is another entry.
    return found != PinnedCertificates().end() && found->second == certificate;
}

void AcceptCertificateForHost(const std::string& certificate, const std::string& host)
{
    if (!certificate.empty()) PinnedCertificates()[host] = certificate;
}

std::string AcceptedCertificateForHost(const std::string& host)
{
    auto found = PinnedCertificates().find(host);
    return found != PinnedCertificates().end() ? found->second : std::string();
}

void accept_certificate(TransferWindow* tw, const std::string& certificate)
{
    tw->answered = true;
    tw->answer_result = kDomainErrorNone;
    // Pinned under the window's host name before the poll is requested, because the new attempt
    // looks the pin up by that name in step_connecting.
    AcceptCertificateForHost(certificate, tw->hostname);
    poll_soon(tw);
}

void reject_certificate(TransferWindow* tw)
{
    tw->answered = true;
    tw->answer_result = kUserCanceled;
    // Unlike cancel_answer this does not leave the disconnect to the asking step; it happens here,
    // before the new connection window is called for.
    disconnect_window(tw, false, false, false);
    GetCommandSteps().new_connection_window(tw, kUserCanceled);
}

void disconnect_after_security_warning(TransferWindow* tw)
{
    command_done(tw, kUserCanceled, nullptr, false, false);
    disconnect_window(tw, false, false, false);
    // The window may be gone after this call, so callers must return without touching tw again.
    CloseTransferWindow(tw);
}

void step_connecting_ask_pass_first(TransferWindow* tw)
{
    if (Waiting(tw)) return;
    if (tw->answer_result.GetCode() == 0) {
        SetTextField(tw->password, tw->answer_text);
        tw->sent_saved_password = false;
        set_state(tw, CONNECTING);
        return;
    }
    // Nothing has been sent to a server in this state, so the window is closed without a
    // disconnect.
    TransferStatusUI::EndTransfer(tw->status, kUserCanceled);
    CloseTransferWindow(tw);
}

void step_connecting(TransferWindow* tw)
{
    // While ftp_prepare is in progress this step runs again from the top, so everything before
    // that call must bear repeating.
    tw->upload_completed = false;
    std::memset(tw->typed_password, 0, sizeof tw->typed_password);
    tw->list_arrived = false;
    // Set on each run, since the user may have accepted a certificate after the last attempt. A
    // host without a pin passes an empty string, which also replaces the pin of an earlier host.
    tw->protocol->SetPinnedCertificate(AcceptedCertificateForHost(tw->hostname));
    // The protocol engine opens the messages window in this slot when a
    // message arrives.
    if (!tw->message_window) tw->message_window.emplace();
    // The engine gets a pointer into the window's slot, which is why an existing messages window
    // is kept and not made anew.
    const DomainError result =
        tw->protocol->ftp_prepare(tw->hostname, uint8_t(tw->connection_type), tw->window_id, &*tw->message_window);
    if (result.IsInProgress()) return;
    if (result.GetCode() == 0) {
        set_state(tw, CONNECTING_CONTINUED);
        return;
    }
    // Kept in the window because step_connecting_failed runs in a later poll and reports it from
    // there.
    tw->connect_error = result;
    set_state(tw, CONNECTING_FAILED);
}

void step_connecting_continued(TransferWindow* tw)
{
    // Called again with the same fields until the result is no longer "in progress"; that branch
    // leaves the state alone.
    const DomainError result = tw->protocol->ftp_open(tw->hostname, tw->port_number, tw->username, tw->password,
                                                      uint8_t(tw->connection_type), tw->encrypt_traffic,
                                                      tw->validate_certificates);
    if (result == kSecureLoginRefused) {
        // The refused password is offered as the initial answer, so the user can correct it.
        ask_secure_password(tw, tw->password);
        clear_poll_again(tw);
        set_state(tw, CONNECTING_ASK_SECURE_PASS);
    } else if (result == kPasswordInClear || result == kPasswordInClearSecure) {
        // True means disconnect. If the user goes on instead, the state stays as it is and the
        // next poll calls ftp_open again.
        if (ConfirmSecurityWarning(result, "")) disconnect_after_security_warning(tw);
    } else if (result.IsCertificateTrustFailure()) {
        HandleCertificateFailure(tw, result);
    } else if (result.GetCode() == 0 || result == kNeedAccount || result == kTrafficProtectionRefused) {
        HandleLoggedIn(tw, result);
    } else if (result == kDataNotSecure) {
        // Reported and disconnected here, not by way of CONNECTING_FAILED, so that no reconnection
        // is scheduled for it.
        command_done(tw, result, tw->protocol->ftp_server_message().c_str(), false, false);
        disconnect_window(tw, false, false, false);
    } else if (result.IsInProgress()) {
        return;
    } else if (result == kSSHChildEnded && tw->connection_type == 3) {
        // ssh ended before the login finished: what it printed decides
        // (a changed host key, too many authentication failures), whether
        // its end or its exit is seen first.
        GetCommandSteps().do_poll_connect_error(tw, result);
    } else {
        MergeFolderIntoInitialPath(tw);
        tw->connect_error = result;
        set_state(tw, CONNECTING_FAILED);
    }
}

void step_connecting_ask_secure_pass(TransferWindow* tw)
{
    if (Waiting(tw)) return;
    if (tw->answer_result.GetCode() != 0) {
        EndAfterCanceledQuestion(tw);
        return;
    }
    SetTextField(tw->password, tw->answer_text);
    tw->sent_saved_password = false;
    // Back to the login and not to CONNECTING: the engine is already prepared, and only ftp_open
    // has to be repeated with the new password.
    set_state(tw, CONNECTING_CONTINUED);
}

void step_connecting_ask_cert(TransferWindow* tw)
{
    if (Waiting(tw)) return;
    if (tw->answer_result.GetCode() != 0) {
        EndAfterCanceledQuestion(tw);
        return;
    }
    // The whole connection again; the accepted certificate is now pinned.
    set_state(tw, CONNECTING);
}

void step_connecting_ask_account(TransferWindow* tw)
{
    // Cancel does not drop the connection; the session goes on as after a login that needed no
    // account.
    TakeAccountAnswer(tw, SENDING_ACCT_PW, AfterLogin);
}

void step_sending_account(TransferWindow* tw)
{
    const DomainError result = tw->protocol->ftp_account(tw->cur_name.name);
    if (result.IsInProgress()) return;
    if (result.GetCode() == 0) {
        // Two states share this step. After the login's account the server information is still to
        // be read; after a folder's account only the working folder is.
        set_state(tw, tw->ludra_state == SENDING_ACCT_PW ? GETTING_INFO : GETTING_WD);
    } else if (result == kLoginRefused) {
        command_done(tw, result, tw->protocol->ftp_server_message().c_str(), false, false);
        // A refused account keeps the connection up and asks again, starting from the refused
        // text.
        ask_password(tw, tw->cur_name.name);
        set_state(tw, SENDING_DIR_ACCT_PW_ASK_PASS);
    } else {
        FailAndDisconnect(tw, "ftp_account", result);
    }
}

void step_asking_folder_account(TransferWindow* tw)
{
    // Without an account the window returns to reading the working folder, and the connection
    // stays.
    TakeAccountAnswer(tw, SENDING_DIR_ACCT_PW, [](TransferWindow* window) { set_state(window, GETTING_WD); });
}

// This state does no work of its own; dropping the poll request keeps it from running over and
// over.
void step_waiting_for_folder(TransferWindow* tw) { clear_poll_again(tw); }

void step_getting_info(TransferWindow* tw)
{
    // A command typed by the user runs at once, without the server information, and info_valid
    // records that. The exception is SITE CHMOD in any letter case: "site chmod 644 a" goes on to
    // ftp_syst, while "NOOP" does not.
    if (tw->cur_cmd == uint32_t(cmd_SendCommand)) {
        CodedFFname first;
        const bool chmod = tw->namelist && tw->namelist->Get(1, first) &&
                           boost::algorithm::istarts_with(std::string(first.name), "SITE CHMOD");
        if (!chmod) {
            tw->info_valid = false;
            const int32_t status = do_command_now(tw);
            if (status != 0) command_done(tw, DomainError::FromOSStatus(status), nullptr, false, false);
            return;
        }
    }
    const DomainError result = tw->protocol->ftp_syst(tw->home_dir, sizeof tw->home_dir);
    if (result.IsInProgress()) return;
    if (result.GetCode() != 0) {
        FailAndDisconnect(tw, "ftp_info", result);
        return;
    }
    tw->info_valid = true;
    // A mirror's sides named relative to this folder and by absolute paths
    // are compared from the root with it.
    NoteLoginFolder(tw->hostname, tw->port_number, tw->username, tw->home_dir);
    if (tw->initial_path[0] != '\0') {
        try {
            // An initial path given as an FTP, FTPS or SFTP address is reduced to its path; its
            // host and user are not used. One whose path is too long for the field stays
            // unchanged.
            RemoteItemSpecPtr address =
                RemoteItemSpec::FromURL(tw->initial_path, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr,
                                        {&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP});
            if (address && address->GetPath().size() < sizeof tw->initial_path) {
                SetTextField(tw->initial_path, address->GetPath());
            }
        } catch (...) {
            // A plain path, not an address: it stays as it is.
        }
    }
    // A retry comes before the initial path, which is followed only on a first connection.
    if (tw->retrying) {
        set_state(tw, RETRY_CHANGING_DIR);
    } else if (tw->initial_path[0] != '\0') {
        SetTextField(tw->cur_name.name, tw->initial_path);
        set_state(tw, CHANGING_DIR);
    } else {
        set_state(tw, GETTING_WD);
    }
}

void step_connecting_failed(TransferWindow* tw)
{
    // Copied into a string of its own, empty without an engine, so that the text stays good
    // through the calls below.
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    if (!tw->retrying) {
        set_state(tw, NOT_CONNECTED);
        command_done(tw, tw->connect_error, message.c_str(), true, false);
    } else if (tw->retry_reconnect_count <= 2) {
        tprintf("Error %d,%d attempting to reconnect to retry failed command, tw->retry_reconnect_count == %d, "
                "trying again\n",
                int(tw->connect_error.GetDomain()), int(tw->connect_error.GetCode()), int(tw->retry_reconnect_count));
        GetCommandSteps().schedule_reconnect(tw);
    } else {
        command_done(tw, tw->connect_error, message.c_str(), true, false);
        disconnect_window(tw, false, false, true);
    }
}
