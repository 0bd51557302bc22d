#!/usr/bin/env python3
"""Runs a server program the way inetd does, for servers that cannot listen
on a port of their own choosing (inetutils-ftpd's daemon mode takes the
"ftp" service's port 21): listens on HOST:PORT and, for each connection,
runs PROGRAM with the connected socket as its standard input and output.
The program gets the signal dispositions a child of inetd has (Python
ignores SIGPIPE, and a child ignoring SIGCHLD could not wait for its own).

    inetd_listener.py <host> <port> <program> [<argument>...]
"""

import os
import signal
import socket
import sys

host, port, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((host, port))
listener.listen(64)
# Ended sessions are reaped by the kernel.
signal.signal(signal.SIGCHLD, signal.SIG_IGN)

while True:
    try:
        connection, _ = listener.accept()
    except InterruptedError:
        continue
    if os.fork() == 0:
        try:
            listener.close()
            for number in (signal.SIGCHLD, signal.SIGPIPE):
                signal.signal(number, signal.SIG_DFL)
            os.dup2(connection.fileno(), 0)
            os.dup2(connection.fileno(), 1)
            connection.close()
            os.execv(command[0], command)
        finally:
            os._exit(127)
    connection.close()
