// TLS for the socket streams (OpenSSL): the protocol versions the
// preferences allow, the settings of one connection, the session that a later
// connection may resume, and the results of failed handshakes in the TLS
// error domain.
#pragma once

#include "core/domain_error.h"

#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_session_st SSL_SESSION;

namespace transport {

// Results in the TLS domain (3). The six trust failures are what
// DomainError::IsCertificateTrustFailure recognises.
inline constexpr DomainError kTLSProtocolError{kErrorDomainSSL, -9800};
inline constexpr DomainError kTLSFatalAlert{kErrorDomainSSL, -9802};
inline constexpr DomainError kTLSClosedAbort{kErrorDomainSSL, -9806};
inline constexpr DomainError kTLSCertChainInvalid{kErrorDomainSSL, -9807};
inline constexpr DomainError kTLSUnknownRootCert{kErrorDomainSSL, -9812};
inline constexpr DomainError kTLSNoRootCert{kErrorDomainSSL, -9813};
inline constexpr DomainError kTLSCertExpired{kErrorDomainSSL, -9814};
inline constexpr DomainError kTLSCertNotYetValid{kErrorDomainSSL, -9815};
inline constexpr DomainError kTLSPeerProtocolVersion{kErrorDomainSSL, -9836};
inline constexpr DomainError kTLSHostNameMismatch{kErrorDomainSSL, -9843};

// OpenSSL protocol version numbers (TLS1_VERSION ... TLS1_3_VERSION).
struct TLSVersionRange {
    int minimum = 0;
    int maximum = 0;
};

// TLS 1.0 only with LimitSSLToTLS1point0; otherwise TLS 1.2 to 1.3 (with or
// without RequireTLS1point2). SSL 3.0 is never offered.
TLSVersionRange TLSVersionRangeFor(bool limitToTLS1point0, bool requireTLS1point2);
// The same from the two preferences, read now.
TLSVersionRange TLSVersionRangeFromPreferences();

// The newest resumable session of one connection. A later connection holds
// it by reference and resumes a copy of whatever it holds when its handshake
// starts; a TLS 1.3 ticket that arrives after the handshake replaces it, and
// so does a ticket that a connection resuming it receives.
class TLSSession {
public:
    TLSSession() = default;
    ~TLSSession();
    TLSSession(const TLSSession&) = delete;
    TLSSession& operator=(const TLSSession&) = delete;

    // Takes over the caller's reference.
    void Store(SSL_SESSION* session);
    // Borrowed; empty until the connection has had a resumable session.
    SSL_SESSION* Get() const { return mSession; }

private:
    SSL_SESSION* mSession = nullptr;
};
using SSLPeerID = std::shared_ptr<TLSSession>;

struct TLSSettings {
    TLSVersionRange versions;
    bool validateCertificates = true;
    // The name the server's certificate must carry (when validating).
    std::string peerName;
    // The name sent to the server to choose its certificate.
    std::string serverName;
    // The session to resume, when there is one.
    SSLPeerID resume;
    // DER bytes of a certificate the user accepted for this server: while
    // validating, a leaf with exactly these bytes is trusted though its
    // chain or name would fail; any other certificate is checked as usual.
    std::string pinnedCertificate;
};

// A client connection on a connected non-blocking socket, set up from the
// settings; its new sessions go to `sessions`. Null when OpenSSL refuses.
SSL* NewTLSConnection(int socket, const TLSSettings& settings, TLSSession* sessions);

// The result of a failed TLS call: the certificate's trust failure when
// verification failed, else the protocol-version, alert or generic failure.
DomainError TLSErrorFromFailure(SSL* connection, int sslError, int savedErrno);
// The peer closed TCP without close_notify (the last failure of a read).
bool IsUnexpectedEndOfTLS(int sslError);
// The trust failure of an X509_V_ERR_* verification result.
DomainError TLSErrorFromVerifyResult(long verifyResult);

}  // namespace transport
