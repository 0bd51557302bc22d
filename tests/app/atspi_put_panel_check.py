#!/usr/bin/python3
"""The Put panel's greyed choices as a screen reader meets them: the real
program on the scripted FTP server (which offers no unique names while the
preference that allows them is off), the password typed into its sheet and
Remote > Put pressed, all through AT-SPI. In the panel's pop-up of what to
do if a file already exists, "Replace it" is announced as available and "Let the server
choose a unique name" as unavailable.

Usage (under run-isolated): atspi_put_panel_check.py <ludra> <scripted_ftp_server.py>
"""
import shutil
import sys

import pyatspi

from atspi_support import controls, listed, named, served_folder, start_and_answer_password, start_scripted_server, \
    stop, wait_for, walk

LUDRA, SERVER = sys.argv[1], sys.argv[2]
PASSWORD = "put-panel-test-password"
UNIQUE = "Let the server choose a unique name"


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def put_item(application):
    for node in walk(application):
        if node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == "Put" and enabled(node):
            return node
    return None


def choices(application):
    """The existing-file pop-up's items by name, once the panel shows it (a
    combo box is named by its choice here, so it is known by its items)."""
    for menu in controls(application):
        if menu.getRole() != pyatspi.ROLE_COMBO_BOX:
            continue
        items = {node.name: node for node in walk(menu) if node.getRole() == pyatspi.ROLE_LIST_ITEM}
        if UNIQUE in items:
            return items
    return None


def main():
    folder, root = served_folder(("a.txt",))
    port, server, bus = start_scripted_server(SERVER, folder, root, PASSWORD)
    program = None
    try:
        program, application = start_and_answer_password(LUDRA, port, PASSWORD)
        wait_for("the listing", lambda: listed(application, ["a.txt"]))
        # The transfer window's own Remote menu, opened so that its items
        # are brought up to date.
        window = named(application, pyatspi.ROLE_TABLE, "Files")
        while window.getRole() != pyatspi.ROLE_FRAME:
            window = window.parent
        remote = wait_for("the Remote menu", lambda: named(window, pyatspi.ROLE_MENU_ITEM, "Remote"))
        remote.queryAction().doAction(0)
        wait_for("Remote > Put", lambda: put_item(remote)).queryAction().doAction(0)
        items = wait_for("the items of the existing-file pop-up", lambda: choices(application))
        announced = {name: enabled(node) for name, node in items.items()}
        expected = {"Replace it": True, UNIQUE: False}
        wrong = {name: announced.get(name) for name, state in expected.items() if announced.get(name) != state}
        if wrong:
            sys.exit("announced as available (True) or not: %r, expected %r" % (announced, expected))
        print("put panel:", announced)
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
