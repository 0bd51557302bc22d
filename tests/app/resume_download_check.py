#!/usr/bin/python3
"""Interrupted downloads resumed through the Resume Download window, as a
person meets them: the real program downloads a file from the scripted FTP
server, slowed so that the download can be cut, and is ended once by a quit
(SIGTERM, the Quit command's path) and once by kill -9. Each time the
program is started again, the window is opened from the menu, its one row is
read through AT-SPI, it must open selected with Resume enabled, Return
resumes it, and the finished file must equal the server's. A screenshot of
the window is saved.

Usage (under run-isolated, inside dbus-run-session; the script starts Xvfb):
  resume_download_check.py <ludra> <scripted_ftp_server.py> <screenshot folder>
"""
import hashlib
import os
import plistlib
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

import pyatspi

from atspi_support import application_of, named, start_slow_server, stop, walk
from x11_support import key, save_screenshot

LUDRA, SERVER, SHOTS = sys.argv[1], sys.argv[2], sys.argv[3]
SIZE = 3_000_000
RATE = 250_000  # bytes per second the server sends
LIMIT = 90
DOMAIN = os.path.join(os.environ["XDG_CONFIG_HOME"], "ludra", "com.ludralabs.Ludra.plist")
# The download folder of the preferences' defaults: the desktop's Downloads
# folder, made by the first download.
DOWNLOADS = os.path.join(os.environ["HOME"], "Downloads")


def wait_for(what, find, limit=LIMIT):
    deadline = time.time() + limit
    while time.time() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    sys.exit("never happened: " + what + "\n--- the end of the program's log:\n" + log_tail())


def log_tail():
    path = os.path.join(os.environ["XDG_STATE_HOME"], "ludra", "Logs", "ludra.log")
    if not os.path.exists(path):
        return "(no log)"
    return "".join(open(path, encoding="utf-8", errors="replace").readlines()[-25:])


def stored_records():
    """The stored resume records: key -> (bytes received, total, in use, hidden)."""
    try:
        with open(DOMAIN, "rb") as stream:
            records = plistlib.load(stream).get("ResumeDownloadRecords", {})
    except (FileNotFoundError, plistlib.InvalidFileException):
        return {}
    found = {}
    for key, data in records.items():
        tag, length = struct.unpack_from("<4sI", data, 0)
        if tag != b"6TSR" or length != 232:
            sys.exit("a stored record has the tag %r and the length %d" % (tag, length))
        received, = struct.unpack_from("<q", data, 8 + 184)
        total, = struct.unpack_from("<q", data, 8 + 208)
        found[key] = (received, total, data[8 + 225], data[8 + 226])
    return found


def local_file():
    path = os.path.join(DOWNLOADS, "big.bin")
    return path if os.path.exists(path) else None


def sha256(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


# --- the program -------------------------------------------------------------

def start_display():
    """Xvfb on a display it picks itself (no race with other displays)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read)
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return xvfb


def start_program(*arguments):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", LUDRA_UNATTENDED="1")
    return subprocess.Popen([LUDRA, *arguments], env=env, stdin=subprocess.DEVNULL)


def end(program, number=signal.SIGTERM):
    program.send_signal(number)
    program.wait(LIMIT)


def quit_program(program):
    """Quits as a person does while a download runs: the quit asks whether
    to close the busy window, and Close is pressed."""
    application = wait_for("the program on the accessibility bus", lambda: application_of(program))
    program.send_signal(signal.SIGTERM)
    close = wait_for("the busy window's question",
                     lambda: named(application, pyatspi.ROLE_PUSH_BUTTON, "Close"))
    close.queryAction().doAction(0)
    try:
        program.wait(LIMIT)
    except subprocess.TimeoutExpired:
        sys.exit("the quit, answered Close, left the program running")


def interrupt(port, how):
    """Downloads big.bin and cuts the download once the record is stored and
    part of the file has arrived; the partial file's size at that moment."""
    program = start_program("ftp://127.0.0.1:%d/big.bin" % port)
    wait_for("a stored record and part of the file",
             lambda: stored_records() and local_file() and os.path.getsize(local_file()) >= SIZE // 5)
    size = os.path.getsize(local_file())
    if how == "quit":
        quit_program(program)
    else:
        end(program, signal.SIGKILL)
    return size


def resume_through_window(screenshot):
    """Opens the window in a new run, checks its row and resumes it."""
    records = stored_records()
    if len(records) != 1:
        sys.exit("%d stored records, not one: %r" % (len(records), records))
    (received, total, in_use, hidden), = records.values()
    program = start_program()
    application = wait_for("the program on the accessibility bus", lambda: application_of(program))
    item = wait_for("the Resume Download menu item",
                    lambda: named(application, pyatspi.ROLE_MENU_ITEM, "Resume Download\u2026"))
    if not item.getState().contains(pyatspi.STATE_ENABLED):
        sys.exit("the menu item is disabled while a download can be resumed")
    item.queryAction().doAction(0)
    window = wait_for("the Resume Download window", lambda: named(application, pyatspi.ROLE_FRAME, "Resume Download")
                      or named(application, pyatspi.ROLE_WINDOW, "Resume Download"))
    table = wait_for("the table", lambda: named(window, pyatspi.ROLE_TABLE, "Interrupted downloads"))
    cells = table.queryTable()
    if cells.nRows != 1:
        sys.exit("the window lists %d rows, not one" % cells.nRows)
    name = cells.getAccessibleAt(0, 0).name
    remaining = cells.getAccessibleAt(0, 1).name
    percentage = int(float(total - received) / float(total) * 100)
    print("row: %s | %s | %s (stored: %d of %d bytes, in use %d)" %
          (name, remaining, cells.getAccessibleAt(0, 2).name, received, total, in_use))
    if name != "big.bin" or not re.search(r"\(%d%%\)$" % percentage, remaining):
        sys.exit("the row shows %r, %r; expected big.bin and %d%%" % (name, remaining, percentage))
    resume = named(window, pyatspi.ROLE_PUSH_BUTTON, "Resume")
    # The one row is selected as the window opens: Return resumes it.
    wait_for("the row selected and Resume enabled", lambda: cells.isRowSelected(0) and
             resume.getState().contains(pyatspi.STATE_ENABLED), 10)
    if screenshot:
        extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        save_screenshot(os.path.join(SHOTS, "resume-window.png"), extents.x, extents.y, extents.width,
                        extents.height)
    key("Return", True)
    key("Return", False)
    return program, received


def main():
    folder, root, port, server = start_slow_server(SERVER, SIZE, RATE)
    log = os.path.join(folder, "commands.log")
    expected = sha256(os.path.join(root, "big.bin"))
    display = start_display()
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    program = None
    try:
        wait_for("the server", lambda: socket.socket().connect_ex(("127.0.0.1", port)) == 0)
        for how in ("quit", "kill"):
            cut = interrupt(port, how)
            program, received = resume_through_window(screenshot=how == "kill")
            wait_for("the resumed file complete and its record gone",
                     lambda: not stored_records() and local_file() and os.path.getsize(local_file()) == SIZE)
            if sha256(local_file()) != expected:
                sys.exit("after the %s the resumed file differs from the server's" % how)
            rests = [line.split()[1] for line in open(log) if line.upper().startswith("REST ")]
            print("%s: cut at %d bytes, resumed from %d (REST %s), %d bytes sent again; sha256 equal" %
                  (how, cut, received, rests[-1] if rests else "none", cut - received))
            end(program)
            program = None
            os.remove(local_file())
    finally:
        stop((program, bus, display, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
