#!/usr/bin/python3
"""The default shortcuts window of the real program, read through AT-SPI
under Xvfb. A shortcut list file written with plistlib is named by
"DefaultShortcutsFile": the program shows it sorted by name, the table's
columns and rows found by their accessible names; a click on the Host
header sorts by host, a second one reverses, and the file keeps its stored
order. Quitting while the window shows stores "ShortcutListVisible" true and
the next launch shows it; quitting once it is closed stores false.
Screenshots of the window by name and by host.

Usage (under run-isolated, inside dbus-run-session and run-on-xvfb):
  shortcuts_window_check.py <ludra> <screenshot folder>
"""
import os
import plistlib
import signal
import struct
import subprocess
import sys

import pyatspi

from atspi_support import application_of, named, stop, wait_for
from x11_support import click, close_window, save_screenshot

LUDRA, SHOTS = sys.argv[1], sys.argv[2]
DOMAIN = os.path.join(os.environ["XDG_CONFIG_HOME"], "ludra", "com.ludralabs.Ludra.plist")
LIST = os.path.join(os.environ["HOME"], "Team.ludraShortcuts")
TITLE = "Ludra Shortcuts"
COLUMNS = ["Name", "Host", "Security", "User", "Path"]
# (name, address) in the file's stored order, which no column gives.
FIXTURE = [("Mirror", "ftp://anonymous@mirror.example.org/pub/"),
           ("Archive", "sftp://kim@zeta.example.net/srv/archive/"),
           ("Web site", "ftp://webmaster@alpha.example.com/www/"),
           ("Backups", "ftps://backup@beta.example.com/nightly/")]
BY_NAME = ["Archive", "Backups", "Mirror", "Web site"]
BY_HOST = ["Web site", "Backups", "Mirror", "Archive"]


def write_list():
    entries = [{"Name": name, "ID": "ID-" + name,
                "Remote Item": {"Options": {"Retries": 0}, "Location": {"URL": url}, "Info": {}}}
               for name, url in FIXTURE]
    with open(LIST, "wb") as out:
        plistlib.dump({"Preferences": {"Default": False}, "Shortcuts": {"Name": "", "Shortcuts": entries}}, out,
                      fmt=plistlib.FMT_BINARY)


def stored_names():
    with open(LIST, "rb") as stream:
        return [entry["Name"] for entry in plistlib.load(stream)["Shortcuts"]["Shortcuts"]]


def alias_record(path):
    """The program's alias record of a file: "LdAl", version 1, no flags,
    device, inode, no birth time, size, modification time, the path."""
    status = os.stat(path)
    encoded = path.encode()
    return b"LdAl" + struct.pack(">HHQQqIQqI", 1, 0, status.st_dev, status.st_ino, 0, 0, status.st_size,
                                 int(status.st_mtime), len(encoded)) + encoded


def preferences():
    try:
        with open(DOMAIN, "rb") as stream:
            return plistlib.load(stream)
    except FileNotFoundError:
        return {}


def store_preferences(**values):
    stored = preferences()
    stored.update(values)
    os.makedirs(os.path.dirname(DOMAIN), exist_ok=True)
    with open(DOMAIN, "wb") as out:
        plistlib.dump(stored, out)


def start_program():
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", LUDRA_UNATTENDED="1")
    program = subprocess.Popen([LUDRA], env=env, stdin=subprocess.DEVNULL)

    def on_bus():
        if program.poll() is not None:
            sys.exit("the program ended at once with status %d" % program.returncode)
        return application_of(program)

    return program, wait_for("the program on the accessibility bus", on_bus)


def quit_program(program):
    """The Quit command's path; the preferences are saved on the way out.
    (Closing the last window may have quit it already.)"""
    program.send_signal(signal.SIGTERM)
    program.wait(60)


def shown_table(application):
    try:
        table = named(application, pyatspi.ROLE_TABLE, "Shortcuts")
        return table if table is not None and table.getState().contains(pyatspi.STATE_SHOWING) else None
    except Exception:
        return None  # the window or the program has just gone


def shortcuts_window(application):
    for index in range(application.childCount):
        child = application.getChildAtIndex(index)
        if child is not None and child.name.startswith(TITLE):
            return child
    return None


def row_names(table):
    cells = table.queryTable()
    return [cells.getAccessibleAt(row, 0).name for row in range(cells.nRows)]


def header(table, column):
    cells = table.queryTable()
    for index in range(cells.nColumns):
        found = cells.getColumnHeader(index)
        if found is not None and found.name == column:
            return found
    return None


def wait_for_rows(table, names, what):
    wait_for(what, lambda: True if row_names(table) == names else None)


def click_in(node, across):
    """A click at a fraction of the node's width; two clicks far enough apart
    are two clicks, not a double click."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(extents.x + int(extents.width * across), extents.y + extents.height // 2)


def screenshot(application, name):
    window = shortcuts_window(application)
    extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    save_screenshot(os.path.join(SHOTS, name), extents.x, extents.y, extents.width, extents.height)


def first_run():
    """Shown at launch, read and sorted through the header; quit while shown."""
    program, application = start_program()
    try:
        table = wait_for("the shortcuts table on screen", lambda: shown_table(application))
        missing = [column for column in COLUMNS if header(table, column) is None]
        missing += [name for name, _ in FIXTURE if named(table, pyatspi.ROLE_TABLE_CELL, name) is None]
        if missing:
            sys.exit("not found by name: " + ", ".join(missing))
        wait_for_rows(table, BY_NAME, "the rows by name")
        screenshot(application, "shortcuts-by-name.png")
        click_in(header(table, "Host"), 0.25)
        wait_for_rows(table, BY_HOST, "the rows by host after a click on Host")
        screenshot(application, "shortcuts-by-host.png")
        click_in(header(table, "Host"), 0.75)
        wait_for_rows(table, BY_HOST[::-1], "the rows by host reversed after a second click")
        print("sorted by name, by host and reversed; columns and rows found by name")
        if stored_names() != [name for name, _ in FIXTURE]:
            sys.exit("sorting changed the stored order: %r" % stored_names())
        quit_program(program)
        program = None
    finally:
        stop((program,))
    if preferences().get("ShortcutListVisible") is not True:
        sys.exit("quitting with the window shown did not store ShortcutListVisible true: %r" % preferences())


def second_run():
    """The stored choice shows the window at launch; closed, then quit."""
    program, application = start_program()
    try:
        wait_for("the shortcuts window shown at the next launch", lambda: shown_table(application))
        if close_window(TITLE) == 0:
            sys.exit("no window titled " + TITLE)
        wait_for("the window hidden", lambda: True if shown_table(application) is None else None)
        quit_program(program)
        program = None
    finally:
        stop((program,))
    if preferences().get("ShortcutListVisible") is not False:
        sys.exit("quitting with the window closed did not store ShortcutListVisible false")
    print("ShortcutListVisible: true after a quit while shown, false after a quit while closed")


def main():
    write_list()
    # No New Connection window at launch: it would lie over the list's header.
    store_preferences(ShortcutListVisible=True, ShowConnectWindow=False, DefaultShortcutsFile=alias_record(LIST))
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    try:
        first_run()
        second_run()
    finally:
        stop((bus,))


main()
