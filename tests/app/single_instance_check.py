#!/usr/bin/env python3
"""One program per user: real processes of the program in the home that
tests/support/run-isolated makes. A later launch hands its arguments to the
running one over the event socket and ends with its answer; two launched at
once leave one running; a stranger's message or a cut one is not answered.

Usage: single_instance_check.py <program>
"""
import os
import plistlib
import signal
import socket
import struct
import subprocess
import sys
import time

PROGRAM = sys.argv[1]
FOLDER = os.path.join(os.environ["XDG_RUNTIME_DIR"], "ludra")
SOCKET = os.path.join(FOLDER, "com.ludralabs.Ludra.Events")
TIMEOUT = 60


def environment():
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", LUDRA_LOG_FILE_ONLY="1", LUDRA_UNATTENDED="1")


def fail(message, detail=""):
    print("FAILED:", message)
    if detail:
        print(detail)
    sys.exit(1)


def start():
    # A connection that fails is not tried again: the failure answers at once.
    domain = os.path.join(os.environ["XDG_CONFIG_HOME"], "ludra", "com.ludralabs.Ludra.plist")
    if not os.path.exists(domain):
        os.makedirs(os.path.dirname(domain), exist_ok=True)
        with open(domain, "wb") as stream:
            plistlib.dump({"DisableAutoRetry": True}, stream)
    return subprocess.Popen([PROGRAM], env=environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)


def run(*arguments):
    done = subprocess.run([PROGRAM, *arguments], env=environment(), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=TIMEOUT)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def wait_for_socket(child):
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(SOCKET) and child.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    if not os.path.exists(SOCKET):
        child.kill()
        fail("no event socket at " + SOCKET, child.communicate()[1].decode("utf-8", "replace"))


def descriptor(kind, data):
    return kind + b"\x00" + struct.pack(">I", len(data)) + data


def event(event_class, event_id, parameters=b""):
    count = parameters.count(b"----")
    body = event_class + event_id + b"reco\x02" + struct.pack(">I", count) + parameters
    return struct.pack(">I", len(body)) + body


def exchange(message):
    """The bytes the running program answers to the message, until it closes."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        client.settimeout(TIMEOUT)
        client.connect(SOCKET)
        client.sendall(message)
        client.shutdown(socket.SHUT_WR)
        answer = b""
        while True:
            chunk = client.recv(4096)
            if not chunk:
                return answer
            answer += chunk


def quit_program(child):
    child.send_signal(signal.SIGTERM)
    status = child.wait(timeout=TIMEOUT)
    if status != 0:
        fail("the first program ended with status %d" % status, child.stderr.read().decode("utf-8", "replace"))
    if os.path.exists(SOCKET):
        fail("the event socket was left behind at the quit")


def check_forwarding():
    first = start()
    wait_for_socket(first)
    if os.stat(FOLDER).st_mode & 0o777 != 0o700 or os.stat(SOCKET).st_mode & 0o777 != 0o600:
        fail("the event socket or its folder is not private")
    # A bare launch brings the first forward and ends.
    status, errors = run()
    if status != 0:
        fail("a reopening launch exited %d" % status, errors)
    # An address that does not parse: the first's answer, and status 1.
    status, errors = run("ftp://[")
    if status != 1 or "(error -1708)" not in errors:
        fail("an address that does not parse exited %d" % status, errors)
    # An address that parses starts its command in the first, and the
    # launch that handed it over waits for the command's end: nothing
    # listens there, so it fails with the first's connection error.
    closed = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    closed.bind(("127.0.0.1", 0))
    port = closed.getsockname()[1]
    status, errors = run("ftp://user:secret@127.0.0.1:%d/pub/" % port)
    if status != 1 or "(error -1708)" in errors or "did not answer" in errors or "secret" in errors:
        fail("a launch with an address to a closed port exited %d" % status, errors)
    # Addresses are handed over whole: one of 300 bytes is tried, one whose
    # file name does not fit the item record is refused.
    for name, refused in (("f" * 260 + ".txt", False), ("f" * 512, True)):
        address = "ftp://user:secret@127.0.0.1:%d/pub/%s" % (port, name)
        status, errors = run(address)
        if status != 1 or ("(error -1708)" in errors) != refused:
            fail("an address of %d bytes exited %d" % (len(address), status), errors)
    closed.close()
    # A document reaches the first, which answers once the launch is over.
    document = os.path.join(os.environ["HOME"], "notes.txt")
    with open(document, "w") as stream:
        stream.write("notes\n")
    status, errors = run(document)
    if status not in (0, 1) or "did not answer" in errors:
        fail("a launch with a document was not answered (status %d)" % status, errors)
    if first.poll() is not None:
        fail("the first program ended while it was sent events", first.stderr.read().decode("utf-8", "replace"))
    # Recording on: answered with an empty reply (no error).
    answer = exchange(event(b"aevt", b"rec1"))
    if answer != struct.pack(">I", 9) + b"reco\x02" + struct.pack(">I", 0):
        fail("'rec1' was answered %r" % answer)
    # A message cut short, or longer than it says: no answer.
    whole = event(b"aevt", b"rec1")
    for broken in (whole[:-1], struct.pack(">I", 1 << 30) + b"x"):
        answer = exchange(broken)
        if answer:
            fail("a broken message was answered %r" % answer)
    if first.poll() is not None:
        fail("a broken message ended the first program")
    quit_program(first)
    print("later launches were answered by the first, which ran on alone")


def check_two_at_once():
    children = [start(), start()]
    deadline = time.monotonic() + TIMEOUT
    # One ends (having handed over its reopening); the other runs on.
    while all(child.poll() is None for child in children) and time.monotonic() < deadline:
        time.sleep(0.05)
    ended = [child for child in children if child.poll() is not None]
    running = [child for child in children if child.poll() is None]
    if len(ended) != 1 or len(running) != 1:
        for child in children:
            child.kill()
        fail("of two started at once, %d ended" % len(ended))
    if ended[0].returncode != 0:
        fail("the second of two exited %d" % ended[0].returncode, ended[0].stderr.read().decode("utf-8", "replace"))
    quit_program(running[0])
    print("of two started at once one ran on")


def check_crashed_socket():
    # A socket a crashed program left: the next one replaces it.
    first = start()
    wait_for_socket(first)
    first.kill()
    first.wait(timeout=TIMEOUT)
    if not os.path.exists(SOCKET):
        fail("a killed program took its socket with it: nothing left to replace")
    second = start()
    deadline = time.monotonic() + TIMEOUT
    answer = b""
    while second.poll() is None and time.monotonic() < deadline:
        try:
            answer = exchange(event(b"aevt", b"rec0"))
            break
        except (ConnectionRefusedError, FileNotFoundError):
            time.sleep(0.05)
    if second.poll() is not None or not answer:
        fail("the program after a crash did not take the socket over")
    quit_program(second)
    print("the socket a crash left was replaced")


check_forwarding()
check_two_at_once()
check_crashed_socket()
