#!/usr/bin/python3
"""File > Save Droplet Shortcut… of a transfer window, as a user chooses it
in the real program: opened on the scripted FTP server's folder by an address
that carries the password, the window's upload format set to BinHex from
the Remote menu, nothing selected. The save sheet opens on that transfer
window; the droplet saved into a folder of the test's own, whose name holds
letters beyond ASCII, is a desktop entry whose destination attribute names
the folder's address without the password, and the window's upload format.

Usage (under run-isolated, inside dbus-run-session, on run-on-xvfb's display,
under with_window_manager.sh):
  transfer_window_droplet_check.py <ludra> <scripted_ftp_server.py> <build folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile

import pyatspi

from atspi_support import application_of, editable_text, listed, named, served_folder, start_scripted_server, stop, \
    tolerant, wait_for
from x11_support import transient_for

LUDRA, SERVER, BUILD = sys.argv[1], sys.argv[2], sys.argv[3]
PASSWORD = "droplet-window-secret"
ATTRIBUTE = "user.com.ludralabs.Ludra.DropletShortcut.DestinationInfo"
BINHEX = 5


def enabled_item(menu, name):
    item = named(menu, pyatspi.ROLE_MENU_ITEM, name)
    return item if item is not None and item.getState().contains(pyatspi.STATE_ENABLED) else None


def choose(window, path):
    """Each menu of the path opened in turn (so that its items are brought up
    to date) and its last item chosen, as a click on each does."""
    node = window
    for name in path:
        node = wait_for(" > ".join(path[:path.index(name) + 1]), tolerant(lambda: enabled_item(node, name)))
        node.queryAction().doAction(0)


def main():
    folder, root = served_folder(("a.txt",))
    # The build tree's file system keeps user attributes, which the droplet needs.
    os.makedirs(os.path.join(BUILD, "test-attributes"), exist_ok=True)
    droplets = tempfile.mkdtemp(prefix="Dröplets für Zoë ", dir=os.path.join(BUILD, "test-attributes"))
    port, server, bus = start_scripted_server(SERVER, folder, root, PASSWORD)
    program = None
    try:
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([LUDRA, "ftp://tester:%s@127.0.0.1:%d/sub/" % (PASSWORD, port)], env=env,
                                   stdin=subprocess.DEVNULL)
        application = wait_for("the program on the accessibility bus", lambda: application_of(program))
        wait_for("the listing", tolerant(lambda: listed(application, ["a.txt"])))
        window = named(application, pyatspi.ROLE_TABLE, "Files")
        while window.getRole() != pyatspi.ROLE_FRAME:
            window = window.parent
        title = window.name
        choose(window, ("Remote", "Upload Format", "BinHex"))
        choose(window, ("File", "Save Droplet Shortcut\u2026"))

        panel = wait_for("the droplet save sheet", tolerant(lambda: named(application, pyatspi.ROLE_DIALOG,
                                                                          "Save Droplet Shortcut")))
        # The panel's window is titled as a save panel is.
        wait_for("the save sheet on the transfer window %r" % title,
                 lambda: True if (transient_for("Save As") or "").startswith(title) else None, limit=10)
        field = wait_for("the sheet's name field", tolerant(lambda: editable_text(panel)))
        field.queryEditableText().setTextContents(os.path.join(droplets, "Uploads"))
        wait_for("the Save button", tolerant(lambda: named(panel, pyatspi.ROLE_PUSH_BUTTON, "Save"))) \
            .queryAction().doAction(0)

        droplet = os.path.join(droplets, "Uploads.desktop")
        wait_for("the droplet " + droplet, lambda: True if os.path.exists(droplet) else None)
        with open(droplet, encoding="utf-8") as text:
            lines = text.read().splitlines()
        if "[Desktop Entry]" not in lines or "Name=Uploads" not in lines:
            sys.exit("the droplet is not a desktop entry named Uploads: %r" % lines)
        destination = os.getxattr(droplet, ATTRIBUTE).decode("utf-8")
        # The folder shown, by its absolute path; the user without the password.
        expected = "ftp://tester:@127.0.0.1:%d/%%2Fsub/\n%d\n0\n" % (port, BINHEX)
        if destination != expected or PASSWORD in destination:
            sys.exit("the droplet's destination is %r, expected %r" % (destination, expected))
        print("the droplet's destination: %r" % destination)
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(droplets, ignore_errors=True)


main()
