#!/usr/bin/python3
"""A small SFTP version 3 server that misbehaves on purpose, run in place of
ssh. It serves one folder "/fake" holding one 100-byte file "data", and
breaks the exchange as the scenario named by its argument says:

  banner        a shell greeting on standard output before VERSION
  name-count    a READDIR reply whose count cannot fit the packet
  zero-data     a READ answered with DATA of length 0
  big-data      a READ answered with more DATA than was asked for
  wrong-id      READ replies that carry ids nobody asked for
  huge-length   a reply whose length field claims 1 GB
  long-names    a READDIR reply naming "short", a 511-byte and a 600-byte name
  readdir-fails two READDIRs answered with one name each ("one", "two"),
                the third with "permission denied", the rest with the end
  fstat-fails   an FSTAT answered with a failure status (the size stays unknown)
  fstat-folder  an FSTAT that calls the opened file a folder
  fstat-waits   an FSTAT answered only once a READ has followed it unasked:
                "permission denied" when none comes within 10 seconds
  write-waits   a WRITE acknowledged only once another request has followed
                it unasked: a failure when none comes within 10 seconds
  write-fails   every WRITE answered with a failure status
  silent-remove a REMOVE never answered: a server that falls silent
  setstat-waits a SETSTAT acknowledged only once another request has
                followed it unasked: otherwise a failure after 10 seconds,
                and the next STAT fails too; a STAT after an acknowledged
                SETSTAT reads back the date it set
  close-fails   a CLOSE answered with a failure status; an FSTAT gives the
                file the modification time 1000, and a STAT reads back the
                date of the last SETSTAT
"""
import select
import struct
import sys

scenario = sys.argv[1]
# Unbuffered, so that select sees whether a request is waiting.
stdin = sys.stdin.buffer.raw
stdout = sys.stdout.buffer


def read_exact(count):
    data = b""
    while len(data) < count:
        chunk = stdin.read(count - len(data))
        if not chunk:
            sys.exit(0)
        data += chunk
    return data


def send(packet_type, body):
    stdout.write(struct.pack(">IB", len(body) + 1, packet_type) + body)
    stdout.flush()


def string(data):
    return struct.pack(">I", len(data)) + data


def folder_attrs():
    return struct.pack(">II", 0x4, 0o40755)


def file_attrs():
    return struct.pack(">IQI", 0x1 | 0x4, 100, 0o100644)


def status(request, code):
    send(101, struct.pack(">II", request, code) + string(b"Failure") + string(b""))


listed = False
readdirs = 0
set_date = None

if scenario == "banner":
    stdout.write(b"Welcome to the shell of this host!\n")
    stdout.flush()

while True:
    length, packet_type = struct.unpack(">IB", read_exact(5))
    body = read_exact(length - 1)
    if packet_type == 1:  # INIT
        send(2, struct.pack(">I", 3))
        continue
    request = struct.unpack(">I", body[:4])[0]
    if packet_type == 13 and scenario == "silent-remove":  # REMOVE
        continue
    if packet_type == 16:  # REALPATH
        send(104, struct.pack(">II", request, 1) + string(b"/fake") + string(b"/fake") + folder_attrs())
    elif packet_type == 17 and scenario == "setstat-waits" and set_date is not None:  # STAT
        if set_date == "refused":
            status(request, 4)
        else:
            send(105, struct.pack(">IIQIII", request, 0x1 | 0x4 | 0x8, 10, 0o100644, set_date, set_date))
    elif packet_type == 17 and scenario == "close-fails" and set_date is not None:
        send(105, struct.pack(">IIQIII", request, 0x1 | 0x4 | 0x8, 10, 0o100644, set_date, set_date))
    elif packet_type == 17:
        send(105, struct.pack(">I", request) + folder_attrs())
    elif packet_type == 9 and scenario == "close-fails":
        flags_at = 4 + 4 + struct.unpack(">I", body[4:8])[0]
        set_date = struct.unpack(">I", body[flags_at + 8:flags_at + 12])[0]
        status(request, 0)
    elif packet_type == 4 and scenario == "close-fails":  # CLOSE
        status(request, 4)
    elif packet_type == 9 and scenario == "setstat-waits":  # SETSTAT of the date
        flags_at = 4 + 4 + struct.unpack(">I", body[4:8])[0]
        followed = select.select([stdin], [], [], 10)[0]
        set_date = struct.unpack(">I", body[flags_at + 8:flags_at + 12])[0] if followed else "refused"
        status(request, 0 if followed else 4)
    elif packet_type in (3, 11):  # OPEN, OPENDIR
        send(102, struct.pack(">I", request) + string(b"h1"))
    elif packet_type == 8:  # FSTAT
        if scenario == "fstat-fails":
            status(request, 4)
        elif scenario == "fstat-folder":
            send(105, struct.pack(">I", request) + folder_attrs())
        elif scenario == "fstat-waits" and not select.select([stdin], [], [], 10)[0]:
            status(request, 3)
        elif scenario == "close-fails":
            send(105, struct.pack(">IIQIII", request, 0x1 | 0x4 | 0x8, 10, 0o100644, 1000, 1000))
        else:
            send(105, struct.pack(">I", request) + file_attrs())
    elif packet_type == 12:  # READDIR
        if scenario == "name-count":
            send(104, struct.pack(">II", request, 0x7FFFFFFF) + string(b"a") + string(b"a") + file_attrs())
        elif scenario == "readdir-fails" and readdirs < 3:
            readdirs += 1
            if readdirs == 3:
                status(request, 3)
            else:
                name = b"one" if readdirs == 1 else b"two"
                send(104, struct.pack(">II", request, 1) + string(name) + string(name) + file_attrs())
        elif scenario == "long-names" and not listed:
            listed = True
            names = [b"short", b"k" * 511, b"n" * 600]
            send(104, struct.pack(">II", request, len(names)) +
                 b"".join(string(name) + string(name) + file_attrs() for name in names))
        else:
            status(request, 1)
    elif packet_type == 5:  # READ
        offset, size = struct.unpack(">QI", body[4 + 4 + 2:4 + 4 + 2 + 12])
        if scenario == "zero-data":
            send(103, struct.pack(">I", request) + string(b""))
        elif scenario == "big-data":
            send(103, struct.pack(">I", request) + string(b"x" * (size + 7232)))
        elif scenario == "wrong-id":
            send(103, struct.pack(">I", request + 1000) + string(b"x" * 100))
        elif scenario == "huge-length":
            stdout.write(struct.pack(">IBI", 1 << 30, 103, request) + b"x" * 100)
            stdout.flush()
        elif offset >= 100:
            status(request, 1)
        else:
            send(103, struct.pack(">I", request) + string(b"x" * 100))
    elif packet_type == 6 and scenario == "write-fails":  # WRITE
        status(request, 4)
    elif packet_type == 6 and scenario == "write-waits":
        status(request, 0 if select.select([stdin], [], [], 10)[0] else 4)
    else:
        status(request, 0)
