/*
 * Clones the OpenSSL socket method with its write replaced by a send() that raises no signal, then
 * binds a new BIO of that method to the caller's descriptor.
 */
#include "transport/signal_free_socket_bio.h"

#include <sys/socket.h>

namespace transport {

namespace {

int SendWithoutSignal(BIO* bio, const char* bytes, int count)
{
    // A retry flag left from an earlier full socket would make a later hard error look retryable.
    BIO_clear_retry_flags(bio);
    if (count <= 0) return 0;
    const int sent = int(::send(int(BIO_get_fd(bio, nullptr)), bytes, size_t(count), MSG_NOSIGNAL));
    // With EAGAIN, send returns -1 and this flag makes SSL_get_error report SSL_ERROR_WANT_WRITE
    // instead of a failed connection.
    if (sent <= 0 && BIO_sock_should_retry(sent)) BIO_set_retry_write(bio);
    return sent;
}

// The socket method's reading, control, creation and freeing, with the
// write above; made once, kept for the life of the program.
const BIO_METHOD* SignalFreeSocketMethod()
{
    // A null result is kept too: after one failed setup, later calls also return nullptr.
    static const BIO_METHOD* const method = []() -> const BIO_METHOD* {
        const BIO_METHOD* socket = BIO_s_socket();
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                        "socket, MSG_NOSIGNAL");
        if (made == nullptr) return nullptr;
        // BIO_get_fd and BIO_set_fd work through the borrowed ctrl function.
        const bool ok = BIO_meth_set_write(made, SendWithoutSignal) == 1 &&
                        BIO_meth_set_read(made, BIO_meth_get_read(socket)) == 1 &&
                        BIO_meth_set_ctrl(made, BIO_meth_get_ctrl(socket)) == 1 &&
                        BIO_meth_set_create(made, BIO_meth_get_create(socket)) == 1 &&
                        BIO_meth_set_destroy(made, BIO_meth_get_destroy(socket)) == 1;
        if (!ok) {
            BIO_meth_free(made);
            return nullptr;
        }
        return made;
    }();
    return method;
}

}  // namespace

BIO* NewSignalFreeSocketBIO(int socket)
{
    const BIO_METHOD* method = SignalFreeSocketMethod();
    if (method == nullptr) return nullptr;
    BIO* bio = BIO_new(method);
    if (bio == nullptr) return nullptr;
    BIO_set_fd(bio, socket, BIO_NOCLOSE);
    return bio;
}

}  // namespace transport
