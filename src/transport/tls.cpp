#include "transport/tls.h"

#include "core/transcript.h"
#include "prefs/preferences_table.h"
#include "transport/signal_free_socket_bio.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>

namespace transport {

namespace {

int SessionIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Every session the server gives (after the handshake for TLS 1.2, in a
// ticket afterwards for TLS 1.3) goes to the connection's own TLSSession.
int StoreNewSession(SSL* connection, SSL_SESSION* session)
{
    auto* sessions = static_cast<TLSSession*>(SSL_get_ex_data(connection, SessionIndex()));
    if (!sessions || !SSL_SESSION_is_resumable(session)) return 0;
    sessions->Store(session);
    return 1;
}

// One client context for the program: the system's trust store, sessions
// kept only where a connection asks for them.
SSL_CTX* ClientContext()
{
    static SSL_CTX* const context = [] {
        SSL_CTX* made = SSL_CTX_new(TLS_client_method());
        if (!made) return made;
        SSL_CTX_set_default_verify_paths(made);
        SSL_CTX_set_session_cache_mode(made, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
        SSL_CTX_sess_set_new_cb(made, StoreNewSession);
        // An end without close_notify stays visible (IsUnexpectedEndOfTLS):
        // FTP servers commonly end data connections that way, but so does a
        // connection cut mid-file.
        SSL_CTX_set_mode(made, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        return made;
    }();
    return context;
}

bool IsAddressLiteral(const std::string& name)
{
    unsigned char address[16];
    return inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
}

}  // namespace

TLSVersionRange TLSVersionRangeFor(bool limitToTLS1point0, bool /*requireTLS1point2*/)
{
    if (limitToTLS1point0) return {TLS1_VERSION, TLS1_VERSION};
    return {TLS1_2_VERSION, TLS1_3_VERSION};
}

TLSVersionRange TLSVersionRangeFromPreferences()
{
    return TLSVersionRangeFor(LimitSSLToTLS1point0.Get(), RequireTLS1point2.Get());
}

TLSSession::~TLSSession()
{
    if (mSession) SSL_SESSION_free(mSession);
}

void TLSSession::Store(SSL_SESSION* session)
{
    if (mSession) SSL_SESSION_free(mSession);
    mSession = session;
}

namespace {

void FreePinnedCertificate(void*, void* pointer, CRYPTO_EX_DATA*, int, long, void*)
{
    delete static_cast<std::string*>(pointer);
}

int PinnedCertificateIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, FreePinnedCertificate);
    return index;
}

// Trusts a failing chain only when its leaf is the pinned certificate.
int VerifyWithPinnedCertificate(int preverified, X509_STORE_CTX* context)
{
    if (preverified == 1) return 1;
    auto* connection =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(context, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const auto* pinned = connection != nullptr
                             ? static_cast<const std::string*>(SSL_get_ex_data(connection, PinnedCertificateIndex()))
                             : nullptr;
    X509* leaf = X509_STORE_CTX_get0_cert(context);
    if (pinned == nullptr || leaf == nullptr) return 0;
    unsigned char* der = nullptr;
    const int length = i2d_X509(leaf, &der);
    const bool same = length > 0 && size_t(length) == pinned->size() &&
                      std::memcmp(der, pinned->data(), pinned->size()) == 0;
    OPENSSL_free(der);
    if (!same) return 0;
    X509_STORE_CTX_set_error(context, X509_V_OK);
    return 1;
}

}  // namespace

SSL* NewTLSConnection(int socket, const TLSSettings& settings, TLSSession* sessions)
{
    SSL_CTX* context = ClientContext();
    if (!context) return nullptr;
    SSL* connection = SSL_new(context);
    if (!connection) return nullptr;
    // SSL_set_fd's BIO would raise SIGPIPE on a connection the peer closed.
    BIO* bio = NewSignalFreeSocketBIO(socket);
    bool ok = bio != nullptr;
    if (ok) SSL_set_bio(connection, bio, bio);
    ok = ok && SSL_set_ex_data(connection, SessionIndex(), sessions) == 1;
    if (ok && SSL_set_min_proto_version(connection, settings.versions.minimum) != 1) {
        tprintf("SSLSetProtocolVersionMin result = %d\n", static_cast<int>(ERR_get_error()));
    }
    if (ok && SSL_set_max_proto_version(connection, settings.versions.maximum) != 1) {
        tprintf("SSLSetProtocolVersionMax result = %d\n", static_cast<int>(ERR_get_error()));
    }
    // OpenSSL's default security level refuses TLS 1.0 outright; the user
    // who asked for it gets it.
    if (settings.versions.minimum < TLS1_2_VERSION) SSL_set_security_level(connection, 0);
    if (settings.validateCertificates) {
        if (settings.pinnedCertificate.empty()) {
            SSL_set_verify(connection, SSL_VERIFY_PEER, nullptr);
        } else {
            ok = ok && SSL_set_ex_data(connection, PinnedCertificateIndex(),
                                       new std::string(settings.pinnedCertificate)) == 1;
            SSL_set_verify(connection, SSL_VERIFY_PEER, VerifyWithPinnedCertificate);
        }
        if (!settings.peerName.empty()) {
            X509_VERIFY_PARAM* parameters = SSL_get0_param(connection);
            X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            ok = ok && (IsAddressLiteral(settings.peerName)
                            ? X509_VERIFY_PARAM_set1_ip_asc(parameters, settings.peerName.c_str()) == 1
                            : SSL_set1_host(connection, settings.peerName.c_str()) == 1);
        }
    } else {
        SSL_set_verify(connection, SSL_VERIFY_NONE, nullptr);
    }
    if (ok && !settings.serverName.empty() && !IsAddressLiteral(settings.serverName)) {
        ok = SSL_set_tlsext_host_name(connection, settings.serverName.c_str()) == 1;
    }
    if (ok && settings.resume && settings.resume->Get()) {
        // A copy is resumed: the client marks a TLS 1.3 session it has used
        // as spent, but servers that issue no ticket on a resumed data
        // connection expect every data connection to resume the same one.
        SSL_SESSION* copy = SSL_SESSION_dup(settings.resume->Get());
        if (!copy || SSL_set_session(connection, copy) != 1) tprintf("SSLSetPeerID result = %d\n", -50);
        if (copy) SSL_SESSION_free(copy);  // the connection holds its own reference
    }
    if (!ok) {
        SSL_free(connection);
        return nullptr;
    }
    SSL_set_connect_state(connection);
    return connection;
}

DomainError TLSErrorFromVerifyResult(long verifyResult)
{
    switch (verifyResult) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return kTLSHostNameMismatch;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return kTLSCertExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return kTLSCertNotYetValid;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        return kTLSUnknownRootCert;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return kTLSNoRootCert;
    default:
        return kTLSCertChainInvalid;
    }
}

bool IsUnexpectedEndOfTLS(int sslError)
{
    return sslError == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

DomainError TLSErrorFromFailure(SSL* connection, int sslError, int savedErrno)
{
    const unsigned long queued = ERR_peek_last_error();
    ERR_clear_error();
    if (sslError == SSL_ERROR_SYSCALL) {
        if (savedErrno != 0) return DomainError::FromErrno(savedErrno);
        if (queued == 0) return kTLSClosedAbort;
    }
    const long verified = SSL_get_verify_result(connection);
    if (verified != X509_V_OK && SSL_get_verify_mode(connection) != SSL_VERIFY_NONE) {
        return TLSErrorFromVerifyResult(verified);
    }
    const int reason = ERR_GET_REASON(queued);
    switch (reason) {
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_NO_PROTOCOLS_AVAILABLE:
    case SSL_R_WRONG_SSL_VERSION:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        return kTLSPeerProtocolVersion;
    default:
        // Reasons from 1000 on are the alerts the peer sent.
        return reason >= SSL_AD_REASON_OFFSET ? kTLSFatalAlert : kTLSProtocolError;
    }
}

}  // namespace transport
