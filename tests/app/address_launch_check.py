#!/usr/bin/env python3
"""Addresses on the command line as a person types them or a file manager
hands them over: real processes of the program in the home that
tests/support/run-isolated makes, against the scripted FTP server. An
address with characters beyond ASCII and spaces, not percent-encoded, opens
its folder when it starts the program and downloads its file when it is
handed to the running program; a malformed address says which part is
wrong, on its own launch and on a later one, without showing the password.

Usage: address_launch_check.py <program> <scripted_ftp_server.py>
"""
import json
import os
import plistlib
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM, SERVER = sys.argv[1], sys.argv[2]
SOCKET = os.path.join(os.environ["XDG_RUNTIME_DIR"], "ludra", "com.ludralabs.Ludra.Events")
PASSWORD = "launch-secret"
TIMEOUT = 60
JAPANESE = "\u65e5\u672c\u8a9e"          # 日本語
FILE_NAME = "Gr\u00fc\u00dfe \u00fc.txt"  # Grüße ü.txt

# Malformed addresses and the part each names.
MALFORMED = [
    ("ftp://tester:%s@127.0.0.1:99999/" % PASSWORD, "the port number is invalid"),
    ("ftp://tester:%s@127.0.0.1:0/" % PASSWORD, "the port number is invalid"),
    ("ftp://[bad", "the hostname is invalid"),
    ("sftp://", "the hostname is invalid"),
    ("ftp:/127.0.0.1", "the URL is invalid"),
]


def fail(message, detail=""):
    print("FAILED:", message)
    if detail:
        print(detail)
    sys.exit(1)


def environment():
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", LUDRA_LOG_FILE_ONLY="1", LUDRA_UNATTENDED="1")


def wait_for(what, condition):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    fail("no " + what)


def start_server(folder, root):
    script = os.path.join(folder, "script.json")
    port_file = os.path.join(folder, "port")
    log = os.path.join(folder, "commands.log")
    with open(script, "w", encoding="utf-8") as out:
        json.dump({"root": root, "user": "tester", "password": PASSWORD, "log": log, "port": 0,
                   "port_file": port_file}, out)
    server = subprocess.Popen([sys.executable, SERVER, script])

    def port():
        if server.poll() is not None:
            fail("the scripted server ended with status %d" % server.returncode)
        try:
            with open(port_file, encoding="utf-8") as text:
                return int(text.read())
        except FileNotFoundError:
            return None

    return wait_for("port from the scripted server", port), server, log


def commands(log):
    try:
        with open(log, encoding="utf-8") as lines:
            return lines.read().splitlines()
    except FileNotFoundError:
        return []


def start(*arguments):
    return subprocess.Popen([PROGRAM, *arguments], env=environment(), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def read_errors_until(child, text):
    """What the running program writes to standard error, up to the text."""
    seen = b""
    deadline = time.monotonic() + TIMEOUT
    while text.encode() not in seen and time.monotonic() < deadline:
        ready, _, _ = select.select([child.stderr], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(child.stderr.fileno(), 4096)
        if not chunk:
            break
        seen += chunk
    return seen.decode("utf-8", "replace")


def run(*arguments):
    done = subprocess.run([PROGRAM, *arguments], env=environment(), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=TIMEOUT)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def quit_program(child):
    child.send_signal(signal.SIGTERM)
    if child.wait(timeout=TIMEOUT) != 0:
        fail("the program ended with status %d" % child.returncode)
    wait_for("removal of the event socket", lambda: not os.path.exists(SOCKET))


def main():
    domain = os.path.join(os.environ["XDG_CONFIG_HOME"], "ludra", "com.ludralabs.Ludra.plist")
    os.makedirs(os.path.dirname(domain), exist_ok=True)
    with open(domain, "wb") as stream:
        plistlib.dump({"DisableAutoRetry": True}, stream)
    folder = tempfile.mkdtemp()
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, JAPANESE))
    os.makedirs(os.path.join(root, "pub"))
    with open(os.path.join(root, "pub", FILE_NAME), "w", encoding="utf-8") as out:
        out.write("the file with a long name\n")
    port, server, log = start_server(folder, root)
    program = None
    try:
        # A malformed address that starts the program.
        for address, part in MALFORMED[:1] + MALFORMED[-1:]:
            program = start(address)
            errors = read_errors_until(program, part)
            if part not in errors or PASSWORD in errors:
                fail("starting with %r did not say %r" % (address, part), errors)
            quit_program(program)
            program = None

        # An address as typed starts the program at its folder.
        base = "ftp://tester:%s@127.0.0.1:%d" % (PASSWORD, port)
        program = start(base + "/" + JAPANESE + "/")
        wait_for("change to the folder " + JAPANESE, lambda: any(
            line.startswith("CWD") and JAPANESE in line for line in commands(log)))
        wait_for("event socket", lambda: os.path.exists(SOCKET))
        print("the first program went to the folder:",
              [line for line in commands(log) if line.startswith("CWD")][-1])

        # A file's address handed over as typed downloads the file.
        status, errors = run(base + "/pub/" + FILE_NAME)
        downloaded = os.path.join(os.environ["HOME"], "Downloads", FILE_NAME)
        if status != 0 or not os.path.exists(downloaded):
            fail("the handed-over file address exited %d" % status,
                 errors + "\n" + "\n".join(commands(log)[-10:]))
        with open(downloaded, encoding="utf-8") as text:
            if text.read() != "the file with a long name\n":
                fail("the downloaded file holds other bytes")
        print("the handed-over address downloaded", FILE_NAME)

        # Malformed addresses handed over: status 1 and the part at fault.
        for address, part in MALFORMED:
            status, errors = run(address)
            if status != 1 or part not in errors or PASSWORD in errors:
                fail("the handed-over %r exited %d" % (address, status), errors)
            print("%s: %s" % (address.replace(PASSWORD, "***"), errors.strip()))
        quit_program(program)
        program = None
    finally:
        for child in (program, server):
            if child is not None and child.poll() is None:
                child.kill()
                child.wait()
        shutil.rmtree(folder, ignore_errors=True)


main()
