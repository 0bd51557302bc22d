// Socket options and addresses of the socket streams.
#pragma once

#include <cstddef>
#include <cstdint>

namespace transport {

// Keep-alive on, with the idle time before the first probe.
void SetTCPKeepAlive(int socket, int seconds);
// Segments leave as soon as they are written: TLS writes each record on its
// own, and Nagle's rule would hold back a record's tail until the peer's
// acknowledgement.
void SetTCPNoDelay(int socket);
// The socket counts as writable only while fewer than `bytes` of what was
// written wait unsent. The sender then refills a short queue as it drains,
// and each write goes out at once, in the writer's own time; a long unsent
// queue is sent from the peer's acknowledgements instead, which on one host
// is work done in the receiving process's time.
void SetUnsentLowWater(int socket, int bytes);
// Acknowledges what has arrived now instead of holding the acknowledgement
// back (about 40 ms) for bytes of ours to ride on. The kernel goes back to
// delaying once the connection looks interactive again, so a reader that
// wants every arrival acknowledged at once calls this after each read.
void AcknowledgeAtOnce(int socket);
void GetSocketBufferSizes(int socket, int* receiveSize, int* sendSize);
// Raises each buffer to at least size and never lowers one. TCP sockets are
// left as they are: the kernel grows their buffers with the connection, and
// a size set by hand would stop that.
void SetSocketBufferSizes(int socket, int size);
// IPv4 address and port in host byte order; false leaves them unchanged.
bool HostOrderLocalIPv4AddressAndPortFromSocket(int socket, uint32_t* address, uint16_t* port);
bool HostOrderPeerIPv4AddressAndPortFromSocket(int socket, uint32_t* address, uint16_t* port);
// Telnet IAC IP as data, then IAC DM as urgent data; no error or {1, errno}.
int SendTelnetInterrupt(int socket);
// Sends all of bytes, going on after a signal; false at the first error
// (EAGAIN too on a non-blocking socket). Never raises SIGPIPE.
bool SendAllBytes(int socket, const void* bytes, size_t length);

}  // namespace transport
