#!/usr/bin/python3
"""The Get Info window as a screen reader meets it: the real program on the
scripted FTP server, the password typed into its sheet, the file's row
selected and Remote > Get Info pressed, all through AT-SPI. In the Info
window (a frame), Apply, the nine permission check boxes and the pop-up menus are
found by their accessible names; owner execute is ticked, Apply pressed,
and the served file's mode follows.

Usage (under run-isolated): atspi_info_window_check.py <ludra> <scripted_ftp_server.py>
"""
import os
import shutil
import stat
import sys
import tempfile

import pyatspi

from atspi_support import named, start_and_answer_password, start_scripted_server, stop, wait_for, walk

LUDRA, SERVER = sys.argv[1], sys.argv[2]
PASSWORD = "info-test-password"
BOXES = [who + " " + what for who in ("Owner", "Group", "Others") for what in ("Read", "Write", "Execute")]




def info_window(application):
    for index in range(application.childCount):
        child = application.getChildAtIndex(index)
        if child is not None and child.name.startswith("notes.txt Info"):
            return child
    return None


def main():
    folder = tempfile.mkdtemp()
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, "sub"))
    served = os.path.join(root, "sub", "notes.txt")
    with open(served, "w") as out:
        out.write("notes\n")
    os.chmod(served, 0o644)
    port, server, bus = start_scripted_server(SERVER, folder, root, PASSWORD)
    program = None
    try:
        program, application = start_and_answer_password(LUDRA, port, PASSWORD)

        def listed():
            table = named(application, pyatspi.ROLE_TABLE, "Files")
            return table if table is not None and table.queryTable().nRows == 1 else None

        table = wait_for("the listing", listed)
        table.queryTable().addRowSelection(0)
        # The transfer window's own Remote menu: the shortcuts window has a menu bar too.
        window = table
        while window.getRole() != pyatspi.ROLE_FRAME:
            window = window.parent
        remote = wait_for("the Remote menu", lambda: named(window, pyatspi.ROLE_MENU_ITEM, "Remote")
                          or named(window, pyatspi.ROLE_MENU, "Remote"))
        remote.queryAction().doAction(0)
        item = wait_for("the Get Info item", lambda: named(remote, pyatspi.ROLE_MENU_ITEM, "Get Info"))
        wait_for("Get Info enabled", lambda: True if item.getState().contains(pyatspi.STATE_ENABLED) else None)
        item.queryAction().doAction(0)

        info = wait_for("the Info window", lambda: info_window(application))
        if info.getRole() != pyatspi.ROLE_FRAME:
            sys.exit("the Info window is a %s, not a frame" % info.getRoleName())
        apply = wait_for("Apply", lambda: named(info, pyatspi.ROLE_PUSH_BUTTON, "Apply"))
        missing = [name for name in BOXES if named(info, pyatspi.ROLE_CHECK_BOX, name) is None]
        missing += [name for name in ("Open with", "Edit with") if named(info, pyatspi.ROLE_PUSH_BUTTON, name) is None
                    and named(info, pyatspi.ROLE_COMBO_BOX, name) is None]
        if missing:
            sys.exit("not found by name: " + ", ".join(missing))
        print("found Apply, the nine check boxes and the menus")

        # The Ownership section opens first when it is closed.
        execute = named(info, pyatspi.ROLE_CHECK_BOX, "Owner Execute")
        if not execute.getState().contains(pyatspi.STATE_SHOWING):
            disclosure = next(node for node in walk(info) if node.name == "Ownership & Permissions:")
            disclosure.queryAction().doAction(0)
            wait_for("the Ownership section", lambda: True if execute.getState().contains(pyatspi.STATE_SHOWING)
                     else None)
        execute.queryAction().doAction(0)
        wait_for("Apply enabled", lambda: True if apply.getState().contains(pyatspi.STATE_ENABLED) else None)
        apply.queryAction().doAction(0)
        wait_for("the new mode on the server", lambda: True if stat.S_IMODE(os.stat(served).st_mode) == 0o744 else None)
        print("owner execute applied: 0744")
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
