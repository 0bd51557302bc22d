#!/usr/bin/env python3
"""A TLS server for tests that sends a number of bytes to every client and
then ends the connection either properly (close_notify, then the TCP close)
or by cutting TCP with no close_notify, as a server or a middlebox that drops
the connection mid-file does.

    tls_cut_server.py <port> <certificate.pem> <key.pem> <1.2|1.3> <bytes> <close_notify|cut>
"""

import socket
import ssl
import sys
import threading

port, certificate, key, version, count, ending = sys.argv[1:7]
count = int(count)

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
context.minimum_version = context.maximum_version = (
    ssl.TLSVersion.TLSv1_3 if version == "1.3" else ssl.TLSVersion.TLSv1_2)


def serve(client):
    try:
        tls = context.wrap_socket(client, server_side=True)
    except (ssl.SSLError, OSError):
        client.close()  # the harness's own probe, or a client that gave up
        return
    try:
        block = b"x" * 65536
        left = count
        while left > 0:
            sent = tls.send(block[:min(left, len(block))])
            left -= sent
        if ending == "close_notify":
            tls.unwrap().close()
        else:
            # Closing the TCP socket under the TLS layer sends no alert.
            raw = socket.socket(fileno=tls.detach())
            raw.shutdown(socket.SHUT_RDWR)
            raw.close()
    except (ssl.SSLError, OSError):
        tls.close()


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", int(port)))
listener.listen(16)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
