#!/usr/bin/env python3
"""The control connection of an FTPS server (explicit "AUTH TLS") whose
downloads come from another server: every RETR names the data connection
of a TLS server on 127.0.0.1 (tls_cut_server.py, which cuts or ends its
stream as told), answers 150 and, once that server's data has gone, 226 -
the success a server reports whatever became of the data. One login at a
time; any user and password are taken.

    ftps_cut_control.py <port> <certificate.pem> <key.pem> <data port> <SIZE reply>

The SIZE reply is sent as it stands ("213 1000", or "550 No size here").
"""

import socket
import ssl
import sys

port, certificate, key, data_port, size_reply = sys.argv[1:6]
data_port = int(data_port)

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)

REPLIES = {
    "USER": "331 Password, please",
    "PASS": "230 Logged in",
    "PBSZ": "200 PBSZ=0",
    "PROT": "200 Protection set",
    "SYST": "215 UNIX Type: L8",
    "PWD": '257 "/" is the folder',
    "TYPE": "200 Type set",
    "MDTM": "550 No date here",
    "SIZE": size_reply,
    "PASV": "227 Entering Passive Mode (127,0,0,1,%d,%d)" % (data_port // 256, data_port % 256),
    "EPSV": "229 Entering Extended Passive Mode (|||%d|)" % data_port,
    "NOOP": "200 Fine",
    "QUIT": "221 Bye",
}


def serve(connection):
    stream = connection
    pending = b""
    send = lambda line: stream.sendall(line.encode() + b"\r\n")
    send("220 Ready")
    while True:
        while b"\r\n" not in pending:
            data = stream.recv(4096)
            if not data:
                return
            pending += data
        line, pending = pending.split(b"\r\n", 1)
        word = line.decode("utf-8", "replace").split(" ", 1)[0].upper()
        if word == "AUTH":
            send("234 Go ahead")
            stream = context.wrap_socket(connection, server_side=True)
        elif word == "RETR":
            send("150 Opening the data connection")
            # The data server sends at once and ends within moments.
            send("226 Transfer complete")
        elif word in REPLIES:
            send(REPLIES[word])
            if word == "QUIT":
                return
        else:
            send("502 Not here")


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", int(port)))
listener.listen(4)
while True:
    client, _ = listener.accept()
    try:
        serve(client)
    except (ssl.SSLError, OSError):
        pass
    client.close()
