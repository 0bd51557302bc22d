#!/usr/bin/env python3
"""A SOCKS 4 and 4A gateway for tests (CONNECT only): a 4A request names the
host after the user id (address 0.0.0.x), which the gateway looks up itself.
Every request is written to the log as "host port", one a line.

    socks4a_gateway.py <port> <log>
"""

import socket
import sys
import threading

port, log = int(sys.argv[1]), sys.argv[2]
LOG_LOCK = threading.Lock()


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        more = sock.recv(count - len(data))
        if not more:
            raise ConnectionError("closed")
        data += more
    return data


def read_zero_terminated(sock):
    data = b""
    while not data.endswith(b"\0"):
        data += read_exactly(sock, 1)
    return data[:-1]


def relay(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    for sock in (source, target):
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve(client):
    try:
        version, command, port_high, port_low = read_exactly(client, 4)
        address = read_exactly(client, 4)
        read_zero_terminated(client)  # the user id
        if address[:3] == b"\0\0\0" and address[3] != 0:
            host = read_zero_terminated(client).decode("utf-8", "replace")
        else:
            host = socket.inet_ntoa(address)
        target_port = port_high * 256 + port_low
        with LOG_LOCK, open(log, "a", encoding="utf-8") as out:
            out.write("%s %d\n" % (host, target_port))
        if version != 4 or command != 1:
            client.sendall(b"\0\x5b" + b"\0" * 6)
            return client.close()
        try:
            server = socket.create_connection((host, target_port), timeout=10)
            server.settimeout(None)
        except OSError:
            client.sendall(b"\0\x5b" + b"\0" * 6)
            return client.close()
        client.sendall(b"\0\x5a" + b"\0" * 6)
    except (ConnectionError, OSError, ValueError):
        return client.close()
    back = threading.Thread(target=relay, args=(server, client), daemon=True)
    back.start()
    relay(client, server)
    back.join()
    client.close()
    server.close()


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(16)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
