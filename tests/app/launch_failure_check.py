#!/usr/bin/python3
"""Addresses given at launch as a desktop launch gives them, against the
scripted FTP server, read and answered through AT-SPI and real keys under
Xvfb with a window manager:

- a wrong password, a missing folder and a file the server refuses with a
  550 each show their error in the window (nobody reads standard error on a
  desktop), in the server's own words, and the window stays;
- a wrong password names the server and the user, and a server name that
  names no host says so; no alert names another system's error numbers;
- Return in the password sheet logs in (the server gets PASS) and Escape
  cancels it; a later launch whose address asks for a password ends as the
  sheet shows (status 0: the running program has taken it), and its cancel
  in the window is no error.

Usage: launch_failure_check.py <ludra> <scripted_ftp_server.py> <screenshot folder>
"""
import os
import shutil
import subprocess
import sys

import pyatspi

from atspi_support import (alert_saying, application_of, launch_scripted_server, listed, named, served_folder, stop,
                           texts, wait_for, walk)
from x11_support import click, key, save_screenshot

LUDRA, SERVER, SHOTS = sys.argv[1], sys.argv[2], sys.argv[3]
PASSWORD = "launch-test-password"


def start_server(folder, root):
    log = os.path.join(folder, "commands.log")
    port, server = launch_scripted_server(SERVER, folder, {
        "root": root, "user": "tester", "password": PASSWORD, "log": log,
        "replies": {"RETR": ["550 refused.bin: Failed to open file."]}})
    return port, server, log


def commands(log):
    try:
        with open(log, encoding="utf-8") as lines:
            return [line.rstrip("\n") for line in lines]
    except FileNotFoundError:
        return []


def launch(address, errors):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    return subprocess.Popen([LUDRA, address], env=env, stderr=errors, stdout=subprocess.DEVNULL)


def photograph(node, name):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    save_screenshot(os.path.join(SHOTS, name + ".png"), max(extents.x - 40, 0), max(extents.y - 60, 0),
                    min(extents.width + 80, 1280), min(extents.height + 120, 1024))


def frame_of(application, host="127.0.0.1"):
    return next((node for node in walk(application) if node.getRole() == pyatspi.ROLE_FRAME
                 and node.name.endswith(host)), None)


def failure_is_shown(port, log, address, words, sent, shot, host="127.0.0.1"):
    """Launches the address; the window must show an alert with the words,
    the server must have received the command (when one is named), and the
    window stays."""
    errors = open(os.path.join(os.path.dirname(log), shot + ".stderr"), "w+")
    program = launch(address % port, errors)
    try:
        application = wait_for("the program on the accessibility bus", lambda: application_of(program))
        alert = wait_for("an alert saying " + repr(words), lambda: alert_saying(application, words))
        shown = " | ".join(texts(alert))
        if "for the moment" in shown or "error -128" in shown:
            sys.exit("the alert words a lasting failure as a passing one: " + shown)
        if "Mac OS" in shown:
            sys.exit("the alert names another system's error: " + shown)
        if sent is not None and not any(line.startswith(sent) for line in commands(log)):
            sys.exit("the server never got %r: %r" % (sent, commands(log)))
        if frame_of(application, host) is None:
            sys.exit("the window went away with its error")
        photograph(frame_of(application, host), shot)
        print("%s: %s" % (shot, shown))
    finally:
        stop((program,))
        errors.close()


def password_sheet(application):
    return named(application, pyatspi.ROLE_DIALOG, "Password")


def type_password_and_press(application, keysym):
    """Clicks into the sheet's password field as a person does, fills it and
    presses the key on the display."""
    sheet = wait_for("the password sheet", lambda: password_sheet(application))
    field = wait_for("the password field", lambda: named(sheet, pyatspi.ROLE_PASSWORD_TEXT, "Password"))
    extents = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(extents.x + extents.width // 2, extents.y + extents.height // 2)
    wait_for("the focus in the password field",
             lambda: True if field.getState().contains(pyatspi.STATE_FOCUSED) else None)
    field.queryEditableText().setTextContents(PASSWORD)
    key(keysym, True)
    key(keysym, False)
    wait_for("the sheet to go", lambda: None if password_sheet(application) else True)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    # Downloads go to the desktop folder, which a fresh home lacks.
    os.makedirs(os.path.join(os.environ["HOME"], "Desktop"), exist_ok=True)
    folder, root = served_folder(("a.txt", "refused.bin"))
    port, server, log = start_server(folder, root)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    first = second = None
    try:
        failure_is_shown(port, log, "ftp://tester:wrong@127.0.0.1:%d/sub/",
                         'The server "127.0.0.1" refused the password for "tester".', "PASS", "launch-wrong-password")
        failure_is_shown(port, log, "ftp://tester:" + PASSWORD + "@no-such-host.invalid:%d/sub/",
                         'The server "no-such-host.invalid" could not be found.', None, "launch-unknown-host",
                         "no-such-host.invalid")
        failure_is_shown(port, log, "ftp://tester:" + PASSWORD + "@127.0.0.1:%d/missing/",
                         'could not open the folder "missing', "CWD", "launch-missing-folder")
        failure_is_shown(port, log, "ftp://tester:" + PASSWORD + "@127.0.0.1:%d/sub/refused.bin",
                         "Failed to open file", "RETR", "launch-refused-download")

        # Return in the password sheet logs in and lists the folder.
        errors = open(os.path.join(folder, "first.stderr"), "w+")
        before = len(commands(log))
        first = launch("ftp://tester@127.0.0.1:%d/sub/" % port, errors)
        application = wait_for("the program on the accessibility bus", lambda: application_of(first))
        type_password_and_press(application, "Return")
        print("rows after Return:", wait_for("the listing", lambda: listed(application, ["a.txt", "refused.bin"])))
        if not any(line.startswith("PASS") for line in commands(log)[before:]):
            sys.exit("Return in the password sheet sent no password")
        # The count line reads its text out.
        wait_for("the count line read as its text", lambda: named(application, pyatspi.ROLE_LABEL, "2 items"))

        # A later launch whose address asks for a password is answered as
        # its sheet shows (the request is taken; status 0, nothing said), and
        # Escape then cancels it in the window, which is no error.
        # Another name of the server, so that the connected window is not
        # taken for it.
        launched = open(os.path.join(folder, "second.stderr"), "w+")
        second = launch("ftp://tester@localhost:%d/sub/" % port, launched)
        wait_for("the later launch's sheet", lambda: password_sheet(application))
        status = second.wait(60)
        second = None
        launched.seek(0)
        said = launched.read()
        if status != 0 or said.strip():
            sys.exit("the later launch, its sheet on screen, ended with status %d: %r" % (status, said))
        type_password_and_press(application, "Escape")
        errors.seek(0)
        if "-128" in errors.read():
            sys.exit("the running program reported the cancel as an error")
        print("Return logged in; a later launch was answered as its sheet showed, which Escape cancelled")
    finally:
        stop((second, first, bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
