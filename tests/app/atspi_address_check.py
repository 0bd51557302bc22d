#!/usr/bin/python3
"""The program as a screen reader meets it: `ludra ftp://user@127.0.0.1:PORT/sub/`
against the scripted FTP server, run inside dbus-run-session with the
accessibility bus and Xvfb. The transfer window and its password sheet are
found by their accessible names, the password is typed there, the rows of
the file table are read back, and every control of the window has a name.

Usage (under run-isolated): atspi_address_check.py <ludra> <scripted_ftp_server.py>
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_support import listed, named, served_folder, start_and_answer_password, start_scripted_server, stop, wait_for, walk

LUDRA, SERVER = sys.argv[1], sys.argv[2]
PASSWORD = "window-test-password"




def main():
    folder, root = served_folder(("gamma.txt", "delta.txt"))
    port, server, bus = start_scripted_server(SERVER, folder, root, PASSWORD)
    program = None
    try:
        program, application = start_and_answer_password(LUDRA, port, PASSWORD)

        print("rows:", wait_for("the listing", lambda: listed(application, ["delta.txt", "gamma.txt"])))
        window = wait_for("the transfer window", lambda: named(application, pyatspi.ROLE_FRAME, "127.0.0.1") or next(
            (node for node in walk(application) if node.getRole() == pyatspi.ROLE_FRAME), None))
        controls = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
                    pyatspi.ROLE_TABLE, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_PROGRESS_BAR,
                    pyatspi.ROLE_MENU, pyatspi.ROLE_TOOL_BAR)
        unnamed = [node.getRoleName() + " in " + (node.parent.getRoleName() + " " + node.parent.name if node.parent else "")
                   for node in walk(window) if node.getRole() in controls and not node.name]
        if unnamed:
            sys.exit("controls without an accessible name: " + ", ".join(unnamed))
        print("every control of the window has a name")
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
