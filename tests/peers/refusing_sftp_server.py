#!/usr/bin/env python3
"""An SFTP server that refuses some names with SSH2_FX_FAILURE.

    refusing_sftp_server.py NAME... -- SERVER [ARGUMENT...]

Runs SERVER (OpenSSH's sftp-server) as the SFTP server on standard input and
output and passes every packet through, except requests about an item whose
last name is one of the NAMEs: those are answered at once with the status
SSH2_FX_FAILURE ("Failure"), as some servers answer for names they cannot
handle (a Twisted conch server does so for names that are not ASCII). The
listing of a folder still shows such names.
"""

import os
import struct
import subprocess
import sys
import threading

SSH2_FXP_STATUS = 101
SSH2_FX_FAILURE = 4

# Requests whose first field after the request id is a path (SFTP version 3):
# LSTAT, OPEN, SETSTAT, OPENDIR, REMOVE, MKDIR, RMDIR, REALPATH, STAT,
# RENAME, READLINK, SYMLINK.
PATH_REQUESTS = {7, 3, 9, 11, 13, 14, 15, 16, 17, 18, 19, 20}


def read_exactly(stream, count):
    data = b""
    while len(data) < count:
        chunk = stream.read(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_packet(stream):
    header = read_exactly(stream, 4)
    if header is None:
        return None
    (length,) = struct.unpack(">I", header)
    body = read_exactly(stream, length)
    if body is None:
        return None
    return header + body


def refused_name(packet, refused):
    """The refused name a request is about, or None."""
    if len(packet) < 13 or packet[4] not in PATH_REQUESTS:
        return None
    (size,) = struct.unpack(">I", packet[9:13])
    path = packet[13:13 + size].rstrip(b"/")
    name = path.rsplit(b"/", 1)[-1]
    return name if name in refused else None


def status_failure(request_id):
    message = b"Failure"
    body = (struct.pack(">BII", SSH2_FXP_STATUS, request_id, SSH2_FX_FAILURE) +
            struct.pack(">I", len(message)) + message + struct.pack(">I", 0))
    return struct.pack(">I", len(body)) + body


def main():
    arguments = sys.argv[1:]
    if "--" not in arguments:
        sys.stderr.write(__doc__)
        return 2
    split = arguments.index("--")
    refused = {os.fsencode(name) for name in arguments[:split]}
    server = subprocess.Popen(arguments[split + 1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    client_in = sys.stdin.buffer
    client_out = sys.stdout.buffer
    writing = threading.Lock()

    def send(packet):
        with writing:
            client_out.write(packet)
            client_out.flush()

    def replies():
        while True:
            packet = read_packet(server.stdout)
            if packet is None:
                break
            send(packet)

    relay = threading.Thread(target=replies, daemon=True)
    relay.start()
    while True:
        packet = read_packet(client_in)
        if packet is None:
            break
        name = refused_name(packet, refused)
        if name is not None:
            (request_id,) = struct.unpack(">I", packet[5:9])
            send(status_failure(request_id))
            continue
        server.stdin.write(packet)
        server.stdin.flush()
    server.stdin.close()
    server.wait()
    relay.join(5)
    return 0


if __name__ == "__main__":
    sys.exit(main())
