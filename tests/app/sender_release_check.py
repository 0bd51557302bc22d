#!/usr/bin/python3
"""A later launch that hands the running program something the user must
answer is itself answered at once, read through AT-SPI under Xvfb, with no
alert answered on the program's behalf:

- a mirror document the program refuses: the sender ends with status 1 and
  the refusal's sentence while the program's alert says so on screen;
- an address without a password on a server that needs one: the sender ends
  with status 0 (the request is taken) while the program's password sheet
  waits on screen.

Each is handed over twice; the alert and the sheet are then answered in the
window.

Usage (under run-isolated, inside dbus-run-session, on run-on-xvfb's display):
  sender_release_check.py <ludra> <scripted_ftp_server.py>
"""
import os
import shutil
import subprocess
import sys
import tempfile

import pyatspi

from atspi_support import application_of, launch_scripted_server, named, stop, wait_for, walk

LUDRA, SERVER = sys.argv[1], sys.argv[2]
SOCKET = os.path.join(os.environ["XDG_RUNTIME_DIR"], "ludra", "com.ludralabs.Ludra.Events")
# Far more than a sender needs that is answered at once; one held by an
# alert would wait for ever.
SENDER_LIMIT = 60
REFUSAL = "holds an address longer than 509 bytes"


def environment():
    return dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")


def hand_over(argument):
    """A later launch with the argument: (status, standard error)."""
    try:
        done = subprocess.run([LUDRA, argument], env=environment(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=SENDER_LIMIT)
    except subprocess.TimeoutExpired:
        sys.exit("the launch with %s was still waiting after %d seconds" % (argument, SENDER_LIMIT))
    return done.returncode, done.stderr.decode("utf-8", "replace")


def alert_saying(application, words):
    try:
        for node in walk(application):
            if node.getRole() == pyatspi.ROLE_ALERT and any(words in (child.name or "") for child in walk(node)):
                return node
    except Exception:
        pass  # a node that went while the tree was walked: look again
    return None


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def press(node, role, name):
    wait_for("the %r button" % name, lambda: named(node, role, name)).queryAction().doAction(0)


def refused_document(application, folder, attempt):
    document = os.path.join(folder, "refused %d.ludraMirror" % attempt)
    with open(document, "wb") as out:
        out.write(b"URL ftp://tester@127.0.0.1/" + b"d" * 600 + b"/\rURL2 ftp://tester@localhost/b/\rDOWNLOAD\r")
    status, said = hand_over(document)
    if status != 1 or REFUSAL not in said:
        sys.exit("the refused document's launch ended with status %d: %r" % (status, said))
    alert = wait_for("the refusal's alert", lambda: alert_saying(application, REFUSAL))
    if not showing(alert):
        sys.exit("the sender was answered, but no alert shows the refusal")
    press(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
    wait_for("the alert to go", lambda: None if showing(alert_saying(application, REFUSAL)) else True)
    print("refused document: the sender ended with status 1, %r, while the alert showed" % said.strip())


def password_sheet(application):
    try:
        sheet = named(application, pyatspi.ROLE_DIALOG, "Password")
        return sheet if showing(sheet) else None
    except Exception:
        return None  # a node that went while the tree was walked: look again


def address_asking_for_password(application, port):
    status, said = hand_over("ftp://tester@127.0.0.1:%d/" % port)
    if status != 0 or said:
        sys.exit("the launch whose address asks for a password ended with status %d: %r" % (status, said))
    sheet = wait_for("the password sheet", lambda: password_sheet(application))
    press(sheet, pyatspi.ROLE_PUSH_BUTTON, "Cancel")
    wait_for("the sheet to go", lambda: None if password_sheet(application) else True)
    print("address asking for a password: the sender ended with status 0 while the sheet showed")


def main():
    folder = tempfile.mkdtemp()
    root = os.path.join(folder, "root")
    os.makedirs(root)
    port, server = launch_scripted_server(SERVER, folder, {"root": root, "user": "tester", "password": "secret"})
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    program = None
    try:
        program = subprocess.Popen([LUDRA], env=environment(), stdin=subprocess.DEVNULL)
        application = wait_for("the program on the accessibility bus", lambda: application_of(program))
        wait_for("the program's event socket", lambda: True if os.path.exists(SOCKET) else None)
        for attempt in (1, 2):
            refused_document(application, folder, attempt)
        for _ in (1, 2):
            address_asking_for_password(application, port)
        if program.poll() is not None:
            sys.exit("the program ended with status %d" % program.returncode)
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
