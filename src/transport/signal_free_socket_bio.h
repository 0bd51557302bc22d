// OpenSSL's socket BIO sends with write(), which raises SIGPIPE on a socket
// whose peer has gone. This BIO is the same socket BIO except that it sends
// with MSG_NOSIGNAL: the failure comes back as EPIPE, and no TLS call has to
// hold the signal back.
#pragma once

#include <openssl/bio.h>

namespace transport {

// A BIO on the socket, not closing it when freed; nullptr on failure.
BIO* NewSignalFreeSocketBIO(int socket);

}  // namespace transport
