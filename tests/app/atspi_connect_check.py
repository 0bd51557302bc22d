#!/usr/bin/python3
"""New Connection as a newcomer meets it through a screen reader: `ludra`
started without an address against the scripted FTP server, inside
dbus-run-session with the accessibility bus and Xvfb. The New Connection
sheet that launching opens is found by its accessible name; the server, user
name, password and (under Extras) port are typed into the fields found by
theirs, OK is pressed, and the rows of the file table are read back.

Usage (under run-isolated): atspi_connect_check.py <ludra> <scripted_ftp_server.py>
"""
import os
import shutil
import subprocess
import sys

import pyatspi

from atspi_support import listed, ludra_application, named, served_folder, start_scripted_server, stop, wait_for, walk

LUDRA, SERVER = sys.argv[1], sys.argv[2]
PASSWORD = "connect-test-password"
FIELDS = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT)


def field(root, name):
    for node in walk(root):
        if node.getRole() in FIELDS and node.name == name:
            return node
    return None


def button(root, name):
    for node in walk(root):
        if node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX) \
                and node.name == name:
            return node
    return None


def controls(root):
    return ", ".join(node.getRoleName() + " " + repr(node.name) for node in walk(root) if node.name)


def main():
    folder, root = served_folder(("first.txt", "second.txt"))
    port, server, bus = start_scripted_server(SERVER, folder, root, PASSWORD)
    program = None
    try:
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([LUDRA], env=env)
        application = wait_for("the program on the accessibility bus", ludra_application)
        sheet = wait_for("the New Connection sheet", lambda: named(application, pyatspi.ROLE_DIALOG, "New Connection"))
        ok = wait_for("the OK button", lambda: button(sheet, "OK"))
        if ok.getState().contains(pyatspi.STATE_ENABLED):
            sys.exit("OK is enabled with no server")
        wait_for("the server field", lambda: field(sheet, "Server")).queryEditableText().setTextContents("127.0.0.1")
        field(sheet, "User name").queryEditableText().setTextContents("tester")
        field(sheet, "Password").queryEditableText().setTextContents(PASSWORD)
        extras = button(sheet, "Extras")
        if extras is None:
            sys.exit("no Extras button among: " + controls(sheet))
        extras.queryAction().doAction(0)
        wait_for("the port field", lambda: field(sheet, "Port")).queryEditableText().setTextContents(str(port))
        field(sheet, "Initial folder").queryEditableText().setTextContents("/sub/")
        wait_for("OK enabled", lambda: True if ok.getState().contains(pyatspi.STATE_ENABLED) else None)
        ok.queryAction().doAction(0)

        print("rows:", wait_for("the listing", lambda: listed(application, ["first.txt", "second.txt"])))
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
