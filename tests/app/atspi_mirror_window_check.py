#!/usr/bin/python3
"""The mirror window as a screen reader meets it: the real program opens a
mirror document (two servers, download, delete strays), which shows the
window (a frame) seeded with it; every control is found by its accessible name (the
locks by what they say of the connection), the fields hold the document's
hosts, the direction is right to left and the check box is on.

Usage (under run-isolated): atspi_mirror_window_check.py <ludra>
"""
import os
import subprocess
import sys
import tempfile

import pyatspi

from atspi_support import ludra_application, stop, wait_for, walk

LUDRA = sys.argv[1]
NAMES = ["Left side", "Folder", "Choose folder", "Left host", "Left user", "Left path",
         "Choose left location", "Left transfer windows", "Right host", "Right user", "Right path",
         "Choose right location", "Right transfer windows", "Mirror left to right",
         "Mirror right to left", "Delete stray items at destination", "Help", "Save", "Mirror"]


def main():
    folder = tempfile.mkdtemp()
    document = os.path.join(folder, "Sites.ludraMirror")
    with open(document, "wb") as out:
        out.write(b"URL ftps://ann@left.example/a/\rURL2 sftp://bob@right.example/b/\rDOWNLOAD\rDELETESTRAYS\r")
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    program = None
    try:
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([LUDRA, document], env=env)
        application = wait_for("the program on the accessibility bus", ludra_application)

        def window():
            for index in range(application.childCount):
                child = application.getChildAtIndex(index)
                if child is not None and child.name == "Mirror":
                    return child
            return None

        try:
            mirror = wait_for("the mirror window", window, limit=30)
        except SystemExit:
            for index in range(application.childCount):
                child = application.getChildAtIndex(index)
                if child is not None:
                    print("window:", repr(child.name), child.getRoleName())
            raise

        if mirror.getRole() != pyatspi.ROLE_FRAME:
            sys.exit("the mirror window is a %s, not a frame" % mirror.getRoleName())

        def every_name():
            found = {node.name: node for node in walk(mirror)}
            return found if all(name in found for name in NAMES) else None

        try:
            found = wait_for("every control by its name", every_name, limit=20)
        except SystemExit:
            names = {node.name for node in walk(mirror)}
            print("missing:", [name for name in NAMES if name not in names])
            raise
        # The locks are named by what they say of the connection.
        locks = [name for name in found if name.startswith("This connection")]
        if len(locks) != 2:
            sys.exit("the two locks are not named: %r" % locks)
        texts = {name: found[name].queryText().getText(0, -1) for name in ("Left host", "Right host")}
        if texts != {"Left host": "left.example", "Right host": "right.example"}:
            sys.exit("the fields do not show the document: %r" % texts)
        states = found["Delete stray items at destination"].getState()
        if not states.contains(pyatspi.STATE_CHECKED):
            sys.exit("the delete-strays check box is off")
        if not found["Mirror right to left"].getState().contains(pyatspi.STATE_CHECKED):
            sys.exit("the direction is not right to left")
        print("mirror window: %d controls found by name" % len(NAMES))
    finally:
        stop((program, bus))


if __name__ == "__main__":
    main()
