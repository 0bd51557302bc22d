// GFTP: the protocol engine that a transfer window drives, one object per
// connection. Every operation is a re-entrant step function: it returns
// kDomainErrorInProgress {2, 1} after arranging to be woken (a stream event or
// a wake-up request through the callbacks), and the owner calls the same
// operation again, with the same arguments, at its next poll; any other value
// is the final result and the operation's own step counter is back at 0.
//
// Use: create the engine (FTP or SFTP), SetCallbacks, SetRetryCount,
// ftp_prepare until final, ftp_open until final, then the operations, then
// ftp_quit or ftp_reset, then delete. Main run loop only.
#pragma once

#include "core/domain_error.h"
#include "core/ftp_security_errors.h"
#include "system/ftp_server_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class CodedFFnameList;
class TextWindowRef;

// The legacy authentication codes that the transfer window passes in.
enum EAuthCode : uint8_t {
    authCode_None = 0,
    authCode_GSSAPI = 1,
    authCode_KerberosV4 = 2,
    authCode_SSH = 3,
    authCode_TLS = 4,
};

// Whether paths of the server type are Unix-style (a '/' separates names).
bool ServerTypeHasUnixPaths(int32_t serverType);

class GFTP {
public:
    using WakeNowCallback = void (*)(GFTP* engine, uint32_t windowID);
    using WakeAtCallback = void (*)(GFTP* engine, uint32_t tick, uint32_t windowID);
    using CancelWakeCallback = void (*)(GFTP* engine, uint32_t windowID);

    static constexpr size_t kServerMessageSize = 4096;

    GFTP();
    virtual ~GFTP();
    GFTP(const GFTP&) = delete;
    GFTP& operator=(const GFTP&) = delete;

    void SetCallbacks(WakeNowCallback wakeNow, WakeAtCallback wakeAt, CancelWakeCallback cancelWake,
                      uint32_t windowID);
    // Each does nothing until SetCallbacks.
    void WakeNow();
    void WakeAt(uint32_t tick);
    void CancelWake();

    virtual pid_t ftp_child_pid() = 0;
    void SetRetryCount(int32_t count) { mRetriesLeft = count; }
    // The certificate (DER) the user accepted for this server: trusted on
    // its own though validation fails for it. Empty: none.
    void SetPinnedCertificate(std::string der) { mPinnedCertificate = std::move(der); }
    const std::string& PinnedCertificate() const { return mPinnedCertificate; }

    // ---- Connecting ----
    virtual DomainError ftp_prepare(const char* host, uint8_t authCode, uint32_t windowID,
                                    TextWindowRef* serverMessagesWindow) = 0;
    virtual std::string ftp_open_failure_text(const char* host) = 0;
    virtual bool ftp_schedule_retry() = 0;
    // password: a writable text of at least 100 bytes; a challenge answer may
    // be stored in it.
    virtual DomainError ftp_open(const char* host, uint16_t port, const char* user, char* password, uint8_t authCode,
                                 bool protectData, bool validateCertificates) = 0;
    virtual DomainError ftp_connection_lost(bool* lost) = 0;
    virtual bool ftp_connected() = 0;

    // ---- The connection ----
    virtual DomainError ftp_tickle() = 0;
    virtual DomainError ftp_noop() = 0;
    virtual DomainError ftp_syst(char* folder, size_t size) = 0;
    virtual DomainError ftp_cwd(const char* path) = 0;
    virtual DomainError ftp_cdup() = 0;
    virtual DomainError ftp_pwd(char* folder, size_t size) = 0;

    // ---- Listings and transfers ----
    virtual DomainError ftp_list(CodedFFnameList* list) = 0;
    virtual DomainError ftp_verbose_list(const char* arguments, char** text) = 0;
    // count: in, the room in buffer; out, the bytes this call placed there.
    // total: in, the size the listing gave (0 or less: unknown), which counts
    // when "SIZE" does not tell; out, the file's size once known. A binary
    // download that ends short of the size fails. date (may be null): its date;
    // activity (may be null): this call did something.
    virtual DomainError ftp_retrieve(const char* name, bool binary, bool macBinary, char* buffer,
                                     int64_t restartOffset, int64_t* count, int64_t* total, int64_t* date,
                                     bool* activity, bool direct) = 0;
    // The file the caller downloads next, from the start and in the current
    // folder, once the coming download ends (empty: none known). An engine
    // may ask for it early; whatever it sends ahead is taken back when the
    // next operation is another.
    virtual void ftp_retrieve_next(const char* /*name*/) {}
    // offset: where the upload starts (the server's size when resuming).
    virtual DomainError ftp_store_setup(const char* name, bool binary, bool macBinary, bool storeUnique, bool resume,
                                        int64_t localSize, int64_t* offset) = 0;
    virtual bool ftp_can_send() = 0;
    virtual int64_t ftp_bytes_unsent() = 0;
    // mode: the permissions to set afterwards (valid from 0xFFFFF000 up);
    // date: the date to set (0 none); nameBuffer: a unique store's name on
    // the call that ends the upload; permissions, outDate: what is known of
    // the stored file.
    virtual DomainError ftp_store(const char* data, int64_t count, int32_t mode, bool eof, char* nameBuffer,
                                  int nameSize, int32_t* permissions, int64_t date, int64_t* outDate) = 0;
    // Room for the next ftp_store's bytes in the connection's own send
    // queue, for a caller that can read the file straight into it (the
    // bytes are then sent from there, not copied); valid until the next
    // call on the engine. Null when the engine lends none.
    virtual char* ftp_store_space(int64_t /*count*/) { return nullptr; }
    // The file the caller uploads next, whole (neither resumed nor under a
    // unique name) and into the current folder, once the coming upload
    // ends (empty: none known). An engine may create it early when it is
    // new, or ask for its data connection early; it undoes that when the
    // next operation is another.
    virtual void ftp_store_next(const char* /*name*/) {}

    // ---- Items ----
    virtual DomainError ftp_delete(const char* name) = 0;
    virtual DomainError ftp_rename(const char* oldName, const char* newName) = 0;
    virtual DomainError ftp_mkdir(const char* name, int32_t* mode) = 0;
    virtual DomainError ftp_rmdir(const char* name) = 0;
    virtual DomainError ftp_info(const char* name, int64_t* size, int64_t* date) = 0;
    virtual DomainError ftp_size(const char* name, int64_t* size) = 0;
    virtual DomainError ftp_modtime(const char* name, int64_t* date) = 0;
    virtual DomainError ftp_set_modtime(const char* name, int64_t date) = 0;
    virtual DomainError ftp_chmod(const char* name, int32_t mode) = 0;
    virtual DomainError ftp_abort() = 0;

    // ---- Ending ----
    virtual DomainError ftp_quit() = 0;
    // Drops the connection state without talking to the server.
    virtual DomainError ftp_reset() = 0;

    // ---- Reports ----
    virtual bool ftp_data_protected() = 0;
    virtual bool ftp_control_protected() = 0;
    virtual bool ftp_unix_paths();
    virtual bool ftp_unix_listing();
    // The connection's names travel as UTF-8 (rather than in the preferred
    // encoding), so every character of a name can be sent.
    virtual bool ftp_names_in_utf8() { return false; }
    // The message to show with a failure.
    virtual std::string ftp_server_message() = 0;
    // The code of the server's last reply (FTP); 0 when there is none.
    virtual int ftp_last_reply_code() { return 0; }
    // Forgets that message, once the engine's owner has dealt with it.
    void ClearServerMessage() { mServerMessage[0] = '\0'; }

    // ---- FTP only (SFTP refuses these) ----
    virtual DomainError ftp_account(const char* account) = 0;
    virtual DomainError ftp_set_macb(bool on) = 0;
    virtual DomainError ftp_toggle_dirstyle(bool* longStyle) = 0;
    virtual DomainError ftp_set_mode(bool binary, bool macBinary) = 0;
    virtual DomainError ftp_set_port(unsigned long address, uint16_t port) = 0;
    virtual DomainError ftp_pasv(uint32_t* address, uint16_t* port) = 0;
    virtual DomainError ftp_epsv(uint32_t* address, uint16_t* port) = 0;
    virtual DomainError ftp_setup_dataconn(long bufferSize, bool listing, bool upload, const char* name) = 0;
    virtual DomainError ftp_disconnect_dataconn(bool listing) = 0;
    // One side of a server-to-server copy: "RETR" (retrieve), else "STOU"
    // (storeUnique) or "STOR"; a store's final reply may name the file.
    virtual DomainError ftp_xfer(bool retrieve, const char* name, bool storeUnique, char* nameBuffer,
                                 size_t nameSize) = 0;
    // reply (may be null) receives up to 4096 bytes of the server's answer.
    virtual DomainError ftp_cmd(const char* command, char* reply) = 0;
    virtual DomainError ftp_user(const char* user, char* password) = 0;
    virtual DomainError ftp_index(const char* arguments, char** text) = 0;
    virtual DomainError ftp_pbsz(uint32_t size) = 0;
    virtual DomainError ftp_prot(bool confidentiality, bool integrity) = 0;
    virtual uint32_t ftp_protection_buffer_size() = 0;
    // The server's TLS certificates (DER, leaf first); none without TLS.
    virtual std::optional<std::vector<std::string>> ftp_peer_certificate() = 0;
    virtual void ftp_reset_data_connection_logic() = 0;

    virtual void SetHostKeyAccepted(bool /*accepted*/) {}
    virtual bool HostKeyAccepted() { return true; }

    // ---- Fields the transfer engine reads or fills ----
    int32_t ServerType() const { return mServerType; }
    bool MacBinaryAvailable() const { return mMacBinaryAvailable; }
    bool ServerToServerAllowed() const { return mServerToServerAllowed; }
    void SetServerToServerAllowed(bool allowed) { mServerToServerAllowed = allowed; }
    bool ViaSOCKSGateway() const { return mViaSOCKS; }
    uint32_t DataAddress() const { return mDataAddress; }
    uint16_t DataPort() const { return mDataPort; }
    void SetDataAddress(uint32_t address, uint16_t port)
    {
        mDataAddress = address;
        mDataPort = port;
    }
    int32_t RetriesLeft() const { return mRetriesLeft; }

protected:
    WakeNowCallback mWakeNow = nullptr;
    WakeAtCallback mWakeAt = nullptr;
    CancelWakeCallback mCancelWake = nullptr;
    uint32_t mWindowID = 0;
    int32_t mServerType = serverType_Unknown;
    char mServerMessage[kServerMessageSize] = {};
    bool mMacBinaryAvailable = false;
    bool mServerToServerAllowed = false;
    bool mViaSOCKS = false;
    uint32_t mDataAddress = 0;
    uint16_t mDataPort = 0;
    int32_t mRetriesLeft = 0;
    std::string mPinnedCertificate;
    uint32_t mRetryTick = 0;
};
