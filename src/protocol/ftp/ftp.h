// FTP: the GFTP engine for FTP, with TLS by "AUTH TLS" or implicitly on port
// 990. One object per connection; it owns the control connection, the
// listing and file data connections and the listing-line parser.
//
// The operations live one group to a file: replies.cpp (reading replies,
// sending commands), connect.cpp (routes, streams, connecting, retries,
// protection buffer and level), login.cpp (greeting, proxies, security,
// USER/PASS/ACCT), connection_commands.cpp (SYST, PWD, CWD, CDUP, keep-alive,
// raw commands, QUIT, reset), data_connection.cpp (PASV, EPSV, PORT, opening
// and closing data connections; the mode is chosen by DataConnectionLogic),
// item_commands.cpp (single items, transfer type and MacBinary),
// transfer_series.cpp (the time-outs and retries that listings and transfers
// share), retrieve.cpp (downloads), abort_and_xfer.cpp (abort, the transfer
// command of server-to-server copies), listing.cpp (listings), store.cpp
// (uploads), data_side.cpp (the index search, not built yet).
#pragma once

#include "model/coded_ffname_list.h"
#include "protocol/gftp.h"
#include "protocol/ftp/data_connection_logic.h"
#include "protocol/ftp/ftp_errors.h"
#include "protocol/server_names.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CLineStream;
class CStream;
class ListingParser;

class FTP : public GFTP {
public:
    static constexpr size_t kReplyLineSize = 4096;
    static constexpr size_t kHostNameSize = 256;

    FTP();
    ~FTP() override;

    pid_t ftp_child_pid() override { return -1; }

    DomainError ftp_prepare(const char* host, uint8_t authCode, uint32_t windowID,
                            TextWindowRef* serverMessagesWindow) override;
    std::string ftp_open_failure_text(const char* host) override;
    bool ftp_schedule_retry() override;
    DomainError ftp_open(const char* host, uint16_t port, const char* user, char* password, uint8_t authCode,
                         bool protectData, bool validateCertificates) override;
    DomainError ftp_connection_lost(bool* lost) override;
    bool ftp_connected() override;

    DomainError ftp_tickle() override;
    DomainError ftp_noop() override;
    DomainError ftp_syst(char* folder, size_t size) override;
    DomainError ftp_cwd(const char* path) override;
    DomainError ftp_cdup() override;
    DomainError ftp_pwd(char* folder, size_t size) override;

    DomainError ftp_list(CodedFFnameList* list) override;
    DomainError ftp_verbose_list(const char* arguments, char** text) override;
    // count: in, the room in buffer; out, the bytes this call placed there.
    // total: the file's size once known. activity: this call did something.
    DomainError ftp_retrieve(const char* name, bool binary, bool macBinary, char* buffer, int64_t restartOffset,
                             int64_t* count, int64_t* total, int64_t* date, bool* activity, bool direct) override;
    // offset: where the upload starts (the server's size when resuming).
    DomainError ftp_store_setup(const char* name, bool binary, bool macBinary, bool storeUnique, bool resume,
                                int64_t localSize, int64_t* offset) override;
    bool ftp_can_send() override;
    int64_t ftp_bytes_unsent() override;
    // mode: the permissions to set afterwards (valid from 0xFFFFF000 up);
    // date: the date to set (0 none); nameBuffer: a unique store's name;
    // permissions, outDate: what is known of the stored file.
    DomainError ftp_store(const char* data, int64_t count, int32_t mode, bool eof, char* nameBuffer, int nameSize,
                          int32_t* permissions, int64_t date, int64_t* outDate) override;
    char* ftp_store_space(int64_t count) override;
    void ftp_store_next(const char* name) override { mNextStoreName = name ? name : ""; }
    DomainError ftp_delete(const char* name) override;
    DomainError ftp_rename(const char* oldName, const char* newName) override;
    DomainError ftp_mkdir(const char* name, int32_t* mode) override;
    DomainError ftp_rmdir(const char* name) override;
    DomainError ftp_info(const char* name, int64_t* size, int64_t* date) override;
    DomainError ftp_size(const char* name, int64_t* size) override;
    DomainError ftp_modtime(const char* name, int64_t* date) override;
    DomainError ftp_set_modtime(const char* name, int64_t date) override;
    DomainError ftp_chmod(const char* name, int32_t mode) override;
    DomainError ftp_abort() override;

    DomainError ftp_quit() override;
    DomainError ftp_reset() override;

    bool ftp_data_protected() override;
    bool ftp_unix_paths() override;
    bool ftp_names_in_utf8() override { return mNames.NamesInUTF8(); }
    bool ftp_control_protected() override { return mControlProtection != 0; }
    std::string ftp_server_message() override;
    int ftp_last_reply_code() override { return mReplyCode; }

    DomainError ftp_account(const char* account) override;
    DomainError ftp_set_macb(bool on) override;
    DomainError ftp_toggle_dirstyle(bool* longStyle) override;
    DomainError ftp_set_mode(bool binary, bool macBinary) override;
    DomainError ftp_set_port(unsigned long address, uint16_t port) override;
    DomainError ftp_pasv(uint32_t* address, uint16_t* port) override;
    DomainError ftp_epsv(uint32_t* address, uint16_t* port) override;
    DomainError ftp_setup_dataconn(long bufferSize, bool listing, bool upload, const char* name) override;
    DomainError ftp_disconnect_dataconn(bool listing) override;
    // The transfer command of one side of a server-to-server copy: "RETR",
    // else "STOU" (storeUnique) or "STOR"; the final reply's text may be
    // left in nameBuffer.
    DomainError ftp_xfer(bool retrieve, const char* name, bool storeUnique, char* nameBuffer, size_t nameSize) override;
    DomainError ftp_cmd(const char* command, char* reply) override;
    DomainError ftp_user(const char* user, char* password) override;
    DomainError ftp_index(const char* arguments, char** text) override;
    DomainError ftp_pbsz(uint32_t size) override;
    DomainError ftp_prot(bool confidentiality, bool integrity) override;
    uint32_t ftp_protection_buffer_size() override { return mNegotiatedBufferSize; }
    std::optional<std::vector<std::string>> ftp_peer_certificate() override;
    void ftp_reset_data_connection_logic() override;

    // One item's facts from "MLST" (or "STAT" where that is refused); an
    // empty name in the entry means that the reply could not be read.
    DomainError ftp_mlst(const char* name, CodedFFname* entry);
    // The data connection of listings (line mode of ftp_setup_dataconn).
    CLineStream* ListingConnection() const { return mListing.get(); }
    // The series of the data connection now being set up.
    DataConnectionLogic& DataLogic() { return mDataLogic; }

    // ---- The two primitives of every operation ----
    // One whole reply of the control connection: no error with the code in
    // ReplyCode() and its text in the server message; kLineNotComplete
    // while it is still arriving. After the login a reply waits at most the
    // stall limit ("StallTimeout") from the command, the last line or the
    // end of a transfer's data; then the command fails (ETIMEDOUT, with the
    // message that says so) and the connection, whose replies could no
    // longer be told apart, is dropped. While data flows after a
    // preliminary reply the wait has no limit of its own: the data's rules
    // apply.
    DomainError get_reply();
    // One command line. A line holding CR or LF, or one that does not fit
    // kReplyLineSize, is refused whole and nothing is sent.
    DomainError send_cmd(const char* line);
    // command with its trailing blank; the argument (a name, path or user's
    // text) converted to the server's encoding.
    DomainError send_cmd_converted(const char* command, const std::string* argument);
    DomainError send_cmd_verbatim(const char* command, const char* argument);
    // Several commands (a command word with its argument, or with none) in
    // one write, each counted as a reply awaited, so that the server answers
    // them in one round trip; the steps that own them then only read their
    // replies, in order. Nothing is sent, and false returned, when any line
    // could not be sent alone or the write fails (the steps then send their
    // commands themselves and report what goes wrong).
    struct PipelinedCommand {
        std::string command;
        const std::string* argument = nullptr;
    };
    bool send_cmds_pipelined(const std::vector<PipelinedCommand>& commands);
    // The line send_cmd_converted would send, into destination.
    DomainError build_cmd_converted(const char* command, const std::string& argument, char* destination,
                                    size_t size);

    int ReplyCode() const { return mReplyCode; }
    // How this connection's names pass between the server and UTF-8.
    ServerNames& Names() { return mNames; }
    int RepliesOutstanding() const { return mRepliesOutstanding; }
    // The authentication code the connection was opened with.
    uint8_t AuthCode() const { return mAuthCode; }
    bool ProxyInUse() const { return mProxyInUse; }

    // The listing parser's server-type callbacks.
    int GetServerType() const { return mServerType; }
    void SetServerType(int type) { mServerType = type; }
    bool ServerTypeKnown() const { return mServerType != serverType_Unknown; }
    void SetServerTypeTentative(bool tentative) { mServerTypeTentative = tentative; }

private:
    static void StreamWakeCallback(CStream* stream, void* context);
    static void StreamCancelWakeCallback(CStream* stream, void* context);

    // replies.cpp
    void ShowServerMessageLine(const char* line, bool closing);
    void SetMessage(const char* text);
    void AppendMessage(const char* text);

    // The steps of ftp_open: nothing means the next step follows at once;
    // a value is what ftp_open returns now ({2, 1} included).
    using Step = std::optional<DomainError>;

    // connect.cpp
    Step open_connect(const char* host, uint16_t port);
    Step open_wait_connected();
    Step open_reverse_lookup();
    Step open_wait_to_reconnect();
    void ClearConnectionState();
    CStream* NewStream(bool viaSOCKS, uint16_t socksVersion);
    void DeleteStreams();

    // login.cpp
    Step login_greeting();
    Step login_proxy_open(const char* host);
    Step login_proxy_open_reply();
    Step login_firewall_user(const char* host);
    Step login_firewall_user_reply();
    Step login_firewall_password();
    Step login_firewall_password_reply();
    Step login_site(const char* host);
    Step login_site_reply();
    Step login_security();
    Step login_probe_reply(bool adatProbe);
    Step login_mechanism_reply();
    Step login_adat_reply();
    Step login_user_after_security(const char* host, const char* user);
    Step login_plain_user(const char* host, const char* user);
    Step login_user_reply();
    Step login_before_password(const char* host, const char* user, const char* password);
    Step login_send_password(const char* user, char* password);
    Step login_wait_for_answer(char* password);
    Step login_password_reply(const char* user, const char* password);
    Step login_tls_reply();
    Step login_tls_start();
    Step login_tls_handshake();
    Step login_pbsz();
    Step login_prot();
    // The reply, {2, 1} while it is incomplete, or a read or send error.
    DomainError AwaitReply();
    // True once the stall limit has passed since mAnswerAwaitedSince; until
    // then the engine is asked to be woken at the deadline.
    bool ReplyDeadlinePassed();
    // The stall failure of a reply that did not come, with its message.
    DomainError ReplyStallFailure();
    // The reply awaited after a transfer's data has ended gets its stall
    // limit from now (once per wait).
    void StartReplyClockAfterData();
    // Ends ftp_open with the result (step 0 unless it is {2, 1}).
    Step Fail(DomainError error);
    Step LoggedIn();
    // Schedules a reconnect ({2, 1}) or fails with error.
    Step RetryOrFail(DomainError error);
    // The server dropped the connection on a security probe it did not
    // know: the attempt starts again at once, without the probes.
    bool DroppedOnProbe();
    // The text of a password reply to a one-time-password challenge, or
    // the password itself.
    std::string PasswordToSend(const char* user, const char* password);

    // data_connection.cpp
    DomainError PassiveCommand(int16_t& step, const char* command, bool extended, uint32_t* address,
                               uint16_t* port);
    DomainError ConnectDataStream(bool lineMode, const char* host, uint16_t port, bool active, long bufferSize,
                                  bool upload);
    // The tick until which "DelayBetweenTransfers" holds the next data
    // connection back, if it does now.
    std::optional<uint32_t> DataConnectionDelayDue() const;
    // What every data connection's set-up does first: its TLS session
    // resumes the control connection's, and its time is noted.
    void PrepareDataStream(CStream* stream);
    bool NegotiatesProtectionBuffer() const;
    bool ForcesPassive();
    // The passive-mode command ("EPSV" or "PASV") of a download's data
    // connection when it may go out now with other commands: no delay is
    // due, no protection buffer is to be negotiated first, and passive mode
    // is what would be chosen. Once it is sent, PassiveCommandSentAhead
    // does the set-up's first steps so that ftp_setup_dataconn goes on by
    // reading its reply; AbandonPassiveCommandAhead forgets it once its
    // reply has been read for a download that needs no data connection.
    std::optional<std::string> PassiveCommandAhead();
    void PassiveCommandSentAhead();
    void AbandonPassiveCommandAhead();

    // item_commands.cpp
    // Sends the command (the argument converted, or none) and reads its
    // reply: {2, 1} while it is incomplete; no error with the reply in
    // ReplyCode once it is there.
    DomainError Exchange(int16_t& step, const char* command, const std::string* argument);
    // -30001, -30006 or -30008 for a refusal about the named item, else -30000.
    DomainError ItemRefusal(const char* name) const;
    static std::string DateSettingArgument(int form, const char* name, int64_t date);
    // After an upload's final reply, the follow-up commands whose form is
    // already known ("SITE CHMOD", the remembered date form, the remembered
    // fact command) go out in one write when there are two or more.
    void SendFollowUpsAtOnce(int32_t mode, int64_t date);
    // A date form that failed with the fact command sent behind it: that
    // reply is read and dropped first, so that the next form's reply is
    // its own; the fact command is sent again afterwards. {2, 1} while it
    // is still to come.
    DomainError DropFactsSentAhead();
    // The next upload's passive-mode command, sent behind an upload's
    // follow-up commands, is taken back when anything but that upload comes
    // next: its reply is read and dropped before the next reply, and the
    // data connection's steps start afresh.
    void TakeBackStorePassiveAhead();
    // get_reply's reading of the next reply, whoever's it is.
    DomainError read_reply();

    // transfer_series.cpp: the waits and retries of one data connection
    // series. Each moves `step` on and returns nothing when the operation
    // goes on at once, or returns the operation's result.
    // One attempt's data connection: true once it is open; otherwise `next`
    // holds what to return, or is empty when `step` moved on.
    bool OpenDataConnection(int16_t& step, int16_t abortStep, int16_t retryStep, bool lineMode, bool upload,
                            const char* command, Step* next);
    Step DataConnectionTimeoutCheck(int16_t& step, int16_t abortStep, bool lineMode);
    Step DataConnectionFailed(int16_t& step, int16_t retryStep, DomainError error, bool despiteConnect);
    Step RetryDecision(int16_t& step, int16_t retryStep, DomainError error, bool despiteConnect);
    Step AbortAfterTimeout(int16_t& step, int16_t retryStep);
    // The bytes given to ftp_setup_dataconn for each data connection.
    static long DataConnectionBufferSize();
    // -30005 or -30028 by the mode of the current attempt, as the
    // preference words them.
    DomainError DataConnectionError() const;
    // A failure reply after the data started: 425 the data connection,
    // 426 or 451 the transfer aborted, anything else unexpected.
    DomainError DataFailureReplyError(int code) const;
    // Every operation back at its first step.
    void ResetOperationSteps();

    bool ReplySaysFolderUnreadable() const;
    // Refuses a name too long to send or hold whole, naming it in the message.
    DomainError NameTooLong(const std::string& name);

    // retrieve.cpp
    // "MDTM" and "SIZE" of a download in one write (see send_cmds_pipelined).
    // With them the passive-mode command when the listing says there is
    // something to fetch (listedSize beyond restartOffset).
    void AskDateAndSizeAtOnce(const std::string& name, int64_t* total, int64_t listedSize, int64_t restartOffset);
    Step retrieve_reply(const char* name, int64_t* total, bool direct);
    Step retrieve_data(char* buffer, int64_t room, int64_t* placed, bool* activity);
    Step retrieve_drain(char* buffer, int64_t room, int64_t* placed, bool* activity, bool binary, bool macBinary);
    // A TLS data connection that ended without close_notify may have lost
    // its tail: its data counts only when the size matches.
    bool DataEndedUnconfirmed();
    bool UnconfirmedEndAccepted(bool ended);
    bool RetrieveEndedShort(bool binary, bool macBinary) const;
    DomainError ShortRetrieveError();
    DomainError FinishRetrieve(bool ended, bool binary, bool macBinary, int64_t placed);

    // listing.cpp
    DomainError RunListing(CodedFFnameList* list, const char* verboseCommand, char** verboseLine);
    Step listing_reply();
    Step listing_line(CodedFFnameList* list, char** verboseLine, bool draining);
    Step verbose_early_reply();
    Step listing_final_reply(bool verbose);
    Step listing_complete();
    // The lines do not look like Unix listing lines: bare names from now on.
    void StopDetailedListings();

    // store.cpp
    Step store_reply(bool resume, int64_t* offset);
    Step store_data(const char* data, int64_t count, bool eof);
    // The name a unique store was given, from its final reply unless the
    // preliminary reply named it; into nameBuffer on the call that ends the
    // upload.
    DomainError TakeUniqueName();
    void ReportUniqueName(char* nameBuffer, int nameSize) const;

    // connection_commands.cpp
    void IdentifyServer(const char* systReply);
    // "FEAT" (only while the user has not chosen an encoding): does the
    // server list "UTF8"? Any reply is an answer.
    DomainError AskForUTF8();
    std::optional<std::string> PathInReply();
    // Sends the command and takes any reply as success.
    DomainError SendExpectingAnyReply(int16_t& step, const char* command);
    // login.cpp: after the firewall's 2xx, the next step for the proxy type.
    Step AfterFirewallLogin();

    std::unique_ptr<CLineStream> mControl;
    std::unique_ptr<CLineStream> mListing;
    CStream* mFileData = nullptr;

    char mHostName[kHostNameSize] = {};
    char mCanonicalHostName[kHostNameSize] = {};
    uint16_t mControlPort = 0;
    TextWindowRef* mServerMessagesWindow = nullptr;

    int mReplyCode = 0;
    char mReplyLine[kReplyLineSize] = {};
    std::string mRawReplyLine;  // the last reply line as the server sent it
    ServerNames mNames;
    int mMultiLineState = 0;
    int mRepliesOutstanding = 0;

    uint8_t mAuthCode = authCode_None;
    int32_t mControlProtection = 0;
    char mDataProtection = 'C';
    bool mProtectData = false;
    bool mValidateCertificates = true;
    uint32_t mRequestedBufferSize = 0;
    uint32_t mNegotiatedBufferSize = 0;
    bool mServerKnowsSecurity = false;
    bool mSecurityProbeDone = false;
    bool mSecurityExchangeDone = false;
    bool mUserResent = false;

    bool mProxyInUse = false;
    int16_t mProxyType = 0;

    bool mUseXPWD = false;
    bool mUseXCWD = false;
    bool mUseXCUP = false;
    bool mTransferTypeUnknown = true;
    bool mMacBinaryStateUnknown = false;
    bool mMacBinaryOn = false;
    bool mLongListingsUsable = false;
    bool mServerTypeTentative = false;

    bool mUsePassive = false;
    bool mUseEPSV = false;
    bool mUnixListingOption = false;
    std::unique_ptr<ListingParser> mListingParser;

    // One step counter per operation; 0 when idle.
    int16_t mPrepareStep = 0;
    int16_t mOpenStep = 0;
    int16_t mPbszStep = 0;
    int16_t mProtStep = 0;
    int16_t mSystStep = 0;
    int16_t mFeatStep = 0;
    int16_t mPwdStep = 0;
    int16_t mCwdStep = 0;
    int16_t mCdupStep = 0;
    int16_t mNoopStep = 0;
    int16_t mAccountStep = 0;
    int16_t mCmdStep = 0;
    int16_t mUserStep = 0;
    int16_t mQuitStep = 0;
    // What ftp_pbsz and ftp_prot asked for.
    char mRequestedProtection = 'C';
    // ftp_syst's working folder, kept between its steps.
    char mSystFolder[kReplyLineSize] = {};
    // The argument of the raw command ftp_cmd or ftp_user is running.
    std::string mRawCommand;

    // The data connections.
    DataConnectionLogic mDataLogic;
    uint32_t mLastDataConnectionTime = 0;
    int16_t mPasvStep = 0;
    int16_t mEpsvStep = 0;
    int16_t mPortStep = 0;
    int16_t mSetupStep = 0;

    // The item commands; what they learnt of the server lasts as long as
    // the engine.
    enum class MlstCommand { none, mlst, stat };
    bool mUseXMKD = false;
    bool mUseXRMD = false;
    bool mUseTypeI = false;
    bool mCurrentTypeBinary = false;
    MlstCommand mMlstCommand = MlstCommand::none;
    MlstCommand mMlstCurrent = MlstCommand::none;
    bool mMlstTrying = false;
    int32_t mMlstFailures = 0;
    int16_t mDateForm = -1;  // the remembered date-setting form; -1 none
    int32_t mDateFailures = 0;
    int16_t mSetModtimeForm = 0;
    int16_t mSetModtimeTries = 0;
    bool mSetModtimeActive = false;
    int16_t mDeleteStep = 0;
    int16_t mRenameStep = 0;
    int16_t mRenameStage = 0;
    int16_t mMkdirStep = 0;
    int16_t mMkdirStage = 0;
    CodedFFname mMkdirEntry;
    int16_t mRmdirStep = 0;
    int16_t mInfoStage = 0;
    int64_t mInfoSize = 0;
    int16_t mSizeStep = 0;
    int16_t mModtimeStep = 0;
    int16_t mSetModtimeStep = 0;
    int16_t mChmodStep = 0;
    int16_t mMacbStep = 0;
    int16_t mDirstyleStep = 0;
    int16_t mModeStage = 0;
    int16_t mModeStep = 0;
    int16_t mMlstStep = 0;
    bool mFactsSentAhead = false;  // the fact command went out with the other follow-ups

    // Listings, downloads, uploads, abort and server-to-server transfers.
    char mCommandBuffer[kReplyLineSize] = {};
    bool mSizeKnown = false;
    int64_t mExpectedSize = -1;
    int64_t mReceivedCount = 0;
    DomainError mRetrieveFailure;  // reported by the call after the last bytes
    bool mOwnMessage = false;
    uint32_t mAnswerAwaitedSince = 0;
    // A reply is awaited with the stall limit: from a command sent until its
    // preliminary or final reply, and from the end of a transfer's data.
    bool mReplyClockRunning = false;
    int16_t mIndexStep = 0;
    bool mIndexMultiLine = false;  // the opening line of the SITE INDEX reply has come
    std::string mIndexFound;       // the path ftp_index handed over last  // tick of the last command sent, or of connecting      // the server message is the engine's own account of a failure
    int64_t mDateHolder = 0;
    uint32_t mLastDataTick = 0;
    uint32_t mFinalReplyTick = 0;
    uint32_t mAbortTick = 0;
    int16_t mRetrieveStep = 0;
    bool mPassiveSentAhead = false;  // this download's "EPSV"/"PASV" went out with "MDTM" and "SIZE"
    std::string mNextStoreName;      // the upload the caller sends after this one (ftp_store_next)
    std::string mStorePassiveAheadFor;  // the upload whose "EPSV"/"PASV" went out with the last follow-ups
    bool mPassiveReplyToDrop = false;   // the reply of a passive-mode command taken back is still to come
    int mRepliesBeforeDropped = 0;      // replies to read, for their own steps, before that one
    int16_t mXferStep = 0;
    int16_t mAbortStep = 0;
    int16_t mListStep = 0;
    char mListingCommand[kReplyLineSize] = {};
    uint32_t mLastLineTick = 0;
    bool mPlainList = false;    // "LIST -al" failed in this listing
    bool mSentDashAl = false;   // this attempt sent "LIST -al"
    bool mDashAlWorked = false;  // "LIST -al" has produced an entry on this connection
    bool mNoEntryYet = true;
    // What every line of a listing is read with, taken from the preferences
    // once when its data starts: a call per line would look them up 20,000
    // times for a large folder.
    struct ListingSettings {
        uint32_t encoding = 0;
        bool lowerCaseVMSNames = false;
        bool stripVMSVersions = false;
    };
    ListingSettings mListingSettings;
    // The record each line is parsed into. ParseText sets every field it
    // reads before it uses the line, so one record serves every line
    // without being cleared for each.
    CodedFFname mListingEntry;
    bool mUnixPathsOff = false;  // the listings showed that paths are not Unix paths
    int16_t mStoreSetupStep = 0;
    int16_t mStoreStep = 0;
    int64_t mUploadOffset = 0;
    char mPreliminaryName[256] = {};  // what the 150 reply to "STOU" named
    char mStoredName[256] = {};       // where the server stores the upload
    // A unique store whose name the server never told has no stored name
    // that follow-up commands may touch.
    bool mStoredNameKnown = false;
    int32_t mRecordedPermissions = 0;
    int64_t mRecordedDate = 0;
    bool mUniqueStore = false;
    bool mEndSignalled = false;
};

// Reading the replies to "PASV" and "EPSV", and the active-mode port.
DomainError ParsePASVReply(const char* text, uint32_t* address, uint16_t* port);
DomainError ParseEPSVReply(const char* text, uint32_t controlPeer, uint32_t* address, uint16_t* port);
uint16_t pick_random_port();
