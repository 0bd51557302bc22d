#!/usr/bin/python3
"""A droplet made by the real program and launched from its desktop entry
as a file manager launches it (through GIO, from its file), with the program's
folder not on PATH, as after scripts/run: the entry names the program by
its path (in a folder whose name holds a space, a quote and a dollar sign)
and is named after its shortcut. The program, read and driven through
AT-SPI under Xvfb, saves the droplet of a shortcut to a folder of the
scripted FTP server from a shortcut list (Save Droplet Shortcut…); each
launch, made twice, uploads its two files to that folder, the password
typed into the program's sheet when it asks.

Usage (under run-isolated, inside dbus-run-session, on run-on-xvfb's display):
  droplet_launch_check.py <ludra> <scripted_ftp_server.py> <build folder>
"""
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile

import pyatspi
from gi.repository import Gio

from atspi_support import application_of, editable_text, launch_scripted_server, named, stop, tolerant, wait_for, \
    walk

LUDRA, SERVER, BUILD = sys.argv[1], sys.argv[2], sys.argv[3]
PASSWORD = "droplet-secret"
DROPLET_NAME = "Upload here"
LIST = os.path.join(os.environ["HOME"], "Droplets.ludraShortcuts")
LIMIT = 60


def path_without_program():
    """PATH without the program's folder; no other ludra may be on it."""
    folder = os.path.dirname(os.path.realpath(LUDRA))
    kept = [entry for entry in os.environ.get("PATH", "").split(":")
            if entry and os.path.realpath(entry) != folder]
    path = ":".join(kept)
    if shutil.which("ludra", path=path):
        sys.exit("a ludra on PATH (%s): the check would prove nothing" % shutil.which("ludra", path=path))
    return path


def environment():
    return dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", PATH=path_without_program())


def enabled(node):
    return node is not None and node.getState().contains(pyatspi.STATE_ENABLED)


def list_window(application):
    for node in walk(application):
        if node.getRole() == pyatspi.ROLE_FRAME and node.name == os.path.basename(LIST):
            return node
    return None


def save_droplet(application, folder):
    """In the shortcut list's window, the shortcut's row selected, Save
    Droplet Shortcut… from the File menu, the folder typed into the panel before the name it
    proposes (the shortcut's) and Save pressed: the droplet's path."""
    window = wait_for("the shortcut list's window", tolerant(lambda: list_window(application)))
    table = wait_for("its table", tolerant(lambda: named(window, pyatspi.ROLE_TABLE, "Shortcuts")))
    wait_for("the shortcut's row", tolerant(lambda: True if table.queryTable().nRows == 1 else None))
    table.queryTable().addRowSelection(0)
    wait_for("the row selected", tolerant(lambda: True if table.queryTable().nSelectedRows == 1 else None))
    # The menu's items are validated as it opens.
    wait_for("the File menu", tolerant(lambda: named(window, pyatspi.ROLE_MENU_ITEM, "File"))) \
        .queryAction().doAction(0)

    def menu_item():
        item = named(window, pyatspi.ROLE_MENU_ITEM, "Save Droplet Shortcut\u2026")
        return item if enabled(item) else None
    wait_for("Save Droplet Shortcut… enabled for the row", tolerant(menu_item)).queryAction().doAction(0)
    panel = wait_for("the save panel", tolerant(lambda: named(application, pyatspi.ROLE_DIALOG,
                                                              "Save Droplet Shortcut")))
    field = wait_for("the panel's name field proposing the shortcut's name",
                     tolerant(lambda: (lambda node: node if node and node.queryText().getText(0, -1) == DROPLET_NAME
                                       else None)(editable_text(panel))))
    field.queryEditableText().setTextContents(os.path.join(folder, DROPLET_NAME))
    wait_for("the Save button", tolerant(lambda: named(panel, pyatspi.ROLE_PUSH_BUTTON, "Save"))) \
        .queryAction().doAction(0)
    droplet = os.path.join(folder, DROPLET_NAME + ".desktop")
    wait_for("the droplet " + droplet, lambda: True if os.path.exists(droplet) else None)
    return droplet


def check_entry(droplet):
    with open(droplet, encoding="utf-8") as text:
        lines = text.read().splitlines()
    if "Name=" + DROPLET_NAME not in lines:
        sys.exit("the droplet is not named %r: %r" % (DROPLET_NAME, lines))
    exec_lines = [line for line in lines if line.startswith("Exec=")]
    if len(exec_lines) != 1 or os.path.realpath(LUDRA) not in exec_lines[0].replace("\\$", "$"):
        sys.exit("the droplet does not name the program by its path: %r" % exec_lines)
    validated = subprocess.run(["desktop-file-validate", droplet], capture_output=True, text=True)
    if validated.returncode != 0:
        sys.exit("desktop-file-validate refuses the droplet: " + validated.stdout + validated.stderr)
    print("the droplet's entry: %s" % " | ".join(line for line in lines if line.startswith(("Name=", "Exec="))))


def answer_password_if_asked(application):
    sheet = tolerant(lambda: named(application, pyatspi.ROLE_DIALOG, "Password"))()
    if sheet is None:
        return
    field = tolerant(lambda: named(sheet, pyatspi.ROLE_PASSWORD_TEXT, "Password"))()
    button = tolerant(lambda: named(sheet, pyatspi.ROLE_PUSH_BUTTON, "OK"))()
    if field is not None and button is not None:
        field.queryEditableText().setTextContents(PASSWORD)
        button.queryAction().doAction(0)


def launch_droplet(application, droplet, files, target):
    """The droplet opened with the files as a file manager opens a desktop
    entry with items dropped on it: through GIO, from its file (which gives
    its own path for %k), with the program's folder not on PATH."""
    os.environ["PATH"] = path_without_program()
    entry = Gio.DesktopAppInfo.new_from_filename(droplet)
    if entry is None:
        sys.exit("the desktop does not offer the droplet (its program is not found)")
    context = Gio.AppLaunchContext()
    for name, value in environment().items():
        context.setenv(name, value)
    if not entry.launch([Gio.File.new_for_path(path) for path in files], context):
        sys.exit("the droplet did not launch")

    def arrived():
        answer_password_if_asked(application)
        for path in files:
            placed = os.path.join(target, os.path.basename(path))
            if not os.path.exists(placed) or open(placed, "rb").read() != open(path, "rb").read():
                return None
        return True

    wait_for("the dropped files whole on the server", arrived)
    print("launched from its entry, the droplet uploaded %s" % ", ".join(os.path.basename(f) for f in files))


def write_list(port):
    """The shortcut list document with the one shortcut, to the server's
    folder "in" (no password: the program asks for it)."""
    entries = [{"Name": DROPLET_NAME, "ID": "ID-droplet",
                "Remote Item": {"Options": {"Retries": 0},
                                "Location": {"URL": "ftp://tester@127.0.0.1:%d/in/" % port}, "Info": {}}}]
    with open(LIST, "wb") as out:
        plistlib.dump({"Preferences": {"Default": False}, "Shortcuts": {"Name": "", "Shortcuts": entries}}, out,
                      fmt=plistlib.FMT_BINARY)


def main():
    folder = tempfile.mkdtemp()
    root = os.path.join(folder, "root")
    target = os.path.join(root, "in")
    os.makedirs(target)
    # The build tree's file system keeps user attributes, which the droplet needs.
    droplets = os.path.join(BUILD, "test-attributes", "droplet's launch $HOME")
    shutil.rmtree(droplets, ignore_errors=True)
    os.makedirs(droplets)
    port, server = launch_scripted_server(SERVER, folder, {"root": root, "user": "tester", "password": PASSWORD})
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    program = None
    try:
        write_list(port)
        program = subprocess.Popen([LUDRA, LIST], env=environment(), stdin=subprocess.DEVNULL)
        application = wait_for("the program on the accessibility bus", lambda: application_of(program))
        droplet = save_droplet(application, droplets)
        check_entry(droplet)
        for attempt in (1, 2):
            files = []
            for name in ("one %d.txt" % attempt, "two %d.txt" % attempt):
                path = os.path.join(folder, name)
                with open(path, "w", encoding="utf-8") as out:
                    out.write("dropped %s\n" % name)
                files.append(path)
            launch_droplet(application, droplet, files, target)
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(droplets, ignore_errors=True)


main()
