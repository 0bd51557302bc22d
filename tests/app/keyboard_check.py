#!/usr/bin/python3
"""The real program driven from the keyboard, as a Linux user drives it:
real key presses and clicks (xdotool) under Xvfb with a window manager that
gives the keyboard by the pointer's position (twm), against the scripted
FTP server, read through AT-SPI. One check per run:

- put-panel: Ctrl+U opens the Put panel scrolled so that the folder its
  path field names is in view; Tab and Shift+Tab go through every control;
  a folder typed with its "/" opens; Return in the path field chooses a
  typed file, the next Return presses Put, and the server gets the file.
- window-keys: Ctrl+, shows Preferences and Ctrl+Q quits from Get Info,
  Mirror, the transcript, a server-messages window and the preview (one
  run of the program each); Ctrl+W and Escape close Mirror, Preferences and
  the preview.
- menus: Alt+F opens the File menu and F10 the first menu; the Window menu
  lists the open windows, and choosing the covered one brings it forward.
- activation: after an alert closes, and after an address is handed over
  from a later launch, the window it belongs to is active and takes keys
  without a click.

Usage (under run-isolated, dbus-run-session, run-on-xvfb and
with_window_manager.sh): keyboard_check.py <ludra> <scripted_ftp_server.py> <check>
"""
import os
import plistlib
import shutil
import subprocess
import sys

import pyatspi

from atspi_support import application_of, controls, launch_scripted_server, listed, named, served_folder, stop, \
    wait_for, walk
from x11_support import click, title_at

LUDRA, SERVER, CHECK = sys.argv[1], sys.argv[2], sys.argv[3]
PASSWORD = "keyboard-test-password"
HOST = "127.0.0.1"


def press(*keys):
    """Presses each key or chord ("ctrl+u") on the display, in turn."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", "20", text], check=True)


def state(node, which):
    return node.getState().contains(which)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def frames(application):
    return [application.getChildAtIndex(index) for index in range(application.childCount)
            if application.getChildAtIndex(index) is not None]


def frame(application, name):
    """The top-level window of that name on the screen (a transfer window is
    named "folder -- host"), or None."""
    for window in frames(application):
        if (window.name == name or window.name.endswith(" -- " + name)) and state(window, pyatspi.STATE_SHOWING):
            return window
    return None


def active_frame(application):
    for window in frames(application):
        if state(window, pyatspi.STATE_ACTIVE):
            return window
    return None


def wait_active(application, name, when=""):
    def active():
        window = active_frame(application)
        return window if window is not None and (window.name == name or window.name.endswith(" -- " + name)) else None
    return wait_for(name + " active" + (" " + when if when else ""), active)


def focused(window):
    """(role, name) of the control of the window that has the focus."""
    for node in controls(window):
        if node is not window and state(node, pyatspi.STATE_FOCUSED):
            return node.getRoleName(), node.name
    return None


def row_in_view(tree, name):
    """Whether the tree shows a row of that name inside its visible area."""
    table = tree.queryTable()
    tx, ty, tw, th = extents(tree)
    for row in range(table.nRows):
        cell = table.getAccessibleAt(row, 0)
        if cell is not None and cell.name == name:
            x, y, w, h = extents(cell)
            return ty <= y and y + h <= ty + th
    return False


def open_menu(application):
    """The name of the menu open on the screen, or None."""
    for node in walk(application):
        if node.getRole() == pyatspi.ROLE_POPUP_MENU and state(node, pyatspi.STATE_SHOWING) and \
                state(node, pyatspi.STATE_VISIBLE):
            return node
    return None


def uncovered_point(node, title):
    """A point of the node that the window titled so shows in front (another
    window may cover part of it)."""
    x, y, width, height = extents(node)
    for down in range(min(height // 2, 8), height, 16):
        for across in range(4, width, 16):
            if (title_at(x + across, y + down) or "").startswith(title):
                return x + across, y + down
    sys.exit("%r is covered where %r should show" % (title, node.name))


class Session:
    """The scripted server on a served folder, and the program started on
    the folder "sub" with the password in the address."""

    def __init__(self, names=("a.txt",), settings=None, preferences=None):
        self.folder, self.root = served_folder(names)
        self.log = os.path.join(self.folder, "commands.log")
        script = {"root": self.root, "user": "tester", "password": PASSWORD, "log": self.log}
        script.update(settings or {})
        self.port, self.server = launch_scripted_server(SERVER, self.folder, script)
        self.names = list(names)
        self.preferences = preferences
        self.program = None

    def address(self, folder="sub/"):
        return "ftp://tester:%s@%s:%d/%s" % (PASSWORD, HOST, self.port, folder)

    def launch(self):
        if self.preferences:
            domain = os.path.join(os.environ["XDG_CONFIG_HOME"], "ludra")
            os.makedirs(domain, exist_ok=True)
            with open(os.path.join(domain, "com.ludralabs.Ludra.plist"), "wb") as stream:
                plistlib.dump(self.preferences, stream)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.program = subprocess.Popen([LUDRA, self.address()], env=env)
        self.application = wait_for("the program on the accessibility bus", lambda: application_of(self.program))
        wait_for("the listing", lambda: listed(self.application, self.names))
        self.window = wait_for("the transfer window", lambda: frame(self.application, HOST))
        return self.application

    def click_file(self, name="a.txt"):
        """Clicks the file's row in the file list, as a person first clicks
        into a window."""
        table = named(self.window, pyatspi.ROLE_TABLE, "Files").queryTable()
        for row in range(table.nRows):
            cell = table.getAccessibleAt(row, 0)
            if cell.name == name:
                click(*uncovered_point(cell, self.window.name))
                wait_active(self.application, HOST)
                return
        sys.exit("no row " + name)

    def quit_ended(self):
        """Waits for the program to end after a Quit; its status."""
        try:
            status = self.program.wait(30)
        except subprocess.TimeoutExpired:
            sys.exit("the program did not quit")
        self.program = None
        return status

    def close(self):
        if self.program is not None and sys.exc_info()[0] is not None:
            # What the screen showed when the check failed.
            for window in frames(self.application):
                print("window %r%s%s" % (window.name, " showing" if state(window, pyatspi.STATE_SHOWING) else "",
                                         " active" if state(window, pyatspi.STATE_ACTIVE) else ""))
        stop((self.program, self.server))
        shutil.rmtree(self.folder, ignore_errors=True)


def check_put_panel():
    home = os.environ["HOME"]
    local = os.path.join(home, "to-put")
    os.makedirs(local)
    with open(os.path.join(local, "upload.txt"), "w") as out:
        out.write("sent from the keyboard\n")
    session = Session()
    try:
        application = session.launch()
        session.click_file()
        press("ctrl+u")
        panel = wait_for("the Put panel", lambda: named(application, pyatspi.ROLE_DIALOG,
                                                         "Choose items to put on %s:" % HOST))
        tree = wait_for("the file browser", lambda: named(panel, pyatspi.ROLE_TREE, "Local files"))
        # It opens on the home folder, scrolled so that it shows.
        wait_for("the home folder in view", lambda: True if row_in_view(tree, os.path.basename(home)) else None, 20)
        path = ("text", "Go to folder")
        wait_for("the keys in the path field", lambda: True if focused(panel) == path else None, 20)
        # Tab goes down through every control that can be used now and
        # round again; Shift+Tab goes up.
        down = [(tree.getRoleName(), "Local files"), ("combo box", "Automatic"), ("combo box", "Replace it"),
                ("check box", "Show hidden files"), ("push button", "Cancel"), path]
        for expected in down:
            press("Tab")
            wait_for("Tab to %r (at %r)" % (expected, focused(panel)),
                     lambda: True if focused(panel) == expected else None, 10)
        for expected in reversed([path] + down[:-1]):
            press("shift+Tab")
            wait_for("Shift+Tab to %r (at %r)" % (expected, focused(panel)),
                     lambda: True if focused(panel) == expected else None, 10)
        # A folder typed with its "/" opens as it is typed.
        press("ctrl+a")
        type_text(local + "/")
        wait_for("the typed folder open, its file in view",
                 lambda: True if row_in_view(tree, "upload.txt") else None, 20)
        type_text("upload.txt")
        press("Return")
        put_as = named(panel, pyatspi.ROLE_TEXT, "Put as")
        put = named(panel, pyatspi.ROLE_PUSH_BUTTON, "Put")
        wait_for("the typed file chosen", lambda: True if put_as.queryText().getText(0, -1) == "upload.txt" and
                 state(put, pyatspi.STATE_ENABLED) else None, 20)
        if named(application, pyatspi.ROLE_DIALOG, panel.name) is None:
            sys.exit("the Return that chose the file also closed the panel")
        press("Return")
        sent = os.path.join(session.root, "sub", "upload.txt")

        def arrived():
            try:
                with open(sent, encoding="utf-8") as text:
                    return True if text.read() == "sent from the keyboard\n" else None
            except FileNotFoundError:
                return None
        wait_for("the file on the server", arrived)
        print("put panel: done from the keyboard; the server has upload.txt")
    finally:
        session.close()


def open_get_info(session):
    press("ctrl+i")
    return wait_for("Get Info", lambda: next((window for window in frames(session.application)
                                               if window.name.startswith("a.txt") and "Info" in window.name), None))


def open_mirror(session):
    press("ctrl+m")
    return wait_for("Mirror", lambda: frame(session.application, "Mirror"))


def open_transcript(session):
    press("alt+w")
    wait_for("the Window menu", lambda: open_menu(session.application))
    press("Down", "Return")
    return wait_for("the transcript", lambda: frame(session.application, "Ludra Transcript"))


def open_messages(session):
    return wait_for("the server messages", lambda: frame(session.application, "%s messages" % HOST))


def open_preview(session):
    press("ctrl+y")
    return wait_for("the preview", lambda: frame(session.application, "Preview"))


def take_keys(session, window):
    """Makes the window the one with the keys as a person does: a click into
    it, when it does not have them already."""
    if not state(window, pyatspi.STATE_ACTIVE):
        click(*uncovered_point(window, window.name))
    wait_active(session.application, window.name)


def check_window_keys():
    windows = [("Get Info", open_get_info), ("Mirror", open_mirror), ("transcript", open_transcript),
               ("server messages", open_messages), ("preview", open_preview)]
    closing = {"Mirror": open_mirror, "preview": open_preview}
    for turn, (what, opener) in enumerate(windows):
        session = Session(settings={"greeting": ["220-Welcome to the keyboard test.", "220 Ready."]},
                          preferences={"DisplayMessages": True})
        try:
            session.launch()
            session.click_file()
            window = opener(session)
            take_keys(session, window)
            # Ctrl+, shows Preferences; Ctrl+W or Escape closes it again and
            # the window has the keys once more.
            press("ctrl+comma")
            wait_active(session.application, "Preferences")
            press("ctrl+w" if turn % 2 == 0 else "Escape")
            wait_for("Preferences closed", lambda: None if frame(session.application, "Preferences") else True)
            if what in closing:
                # Ctrl+W and Escape close it; it opens again from the
                # transfer window.
                for key in ("ctrl+w", "Escape"):
                    take_keys(session, window)
                    press(key)
                    wait_for(what + " closed by " + key,
                             lambda: None if frame(session.application, window.name) else True)
                    take_keys(session, session.window)
                    window = closing[what](session)
            take_keys(session, window)
            press("ctrl+q")
            status = session.quit_ended()
            if status != 0:
                sys.exit("Ctrl+Q in %s: the program ended with status %d" % (what, status))
            print("%s: Ctrl+, and Ctrl+Q answered" % what)
        finally:
            session.close()


def check_menus():
    session = Session()
    try:
        application = session.launch()
        session.click_file()
        for keys, menu in (("alt+f", "File"), ("F10", "File")):
            press(keys)
            opened = wait_for(keys + " opening a menu", lambda: open_menu(application), 10)
            if opened.name != menu:
                sys.exit("%s opened %r, not %r" % (keys, opened.name, menu))
            press("Escape")
            wait_for("the menu closed", lambda: None if open_menu(application) else True, 10)
        # The Window menu lists the open windows; the shortcuts window,
        # under the transfer window, comes forward when chosen.
        shortcuts = wait_for("the shortcuts window", lambda: frame(application, "Ludra Shortcuts"))
        press("alt+w")
        menu = wait_for("the Window menu", lambda: open_menu(application))
        items = [menu.getChildAtIndex(index) for index in range(menu.childCount)]
        names = [item.name for item in items if item is not None and item.name]
        for title in (session.window.name, shortcuts.name):
            if title not in names:
                sys.exit("the Window menu lists no %r: %r" % (title, names))
        checked = [item.name for item in items if item is not None and state(item, pyatspi.STATE_CHECKED)]
        if session.window.name not in checked:
            sys.exit("the window in front is not checked: %r" % checked)
        for _ in range(names.index(shortcuts.name)):
            press("Down")
        press("Return")
        wait_active(application, shortcuts.name)
        x, y, width, height = extents(shortcuts)
        wx, wy, wwidth, wheight = extents(session.window)
        # A point of the shortcuts window that the transfer window covered.
        point = (max(x, wx) + 20, max(y, wy) + 20)
        wait_for("the shortcuts window in front", lambda: True if (title_at(*point) or "").startswith(shortcuts.name)
                 else None, 10)
        print("menus: Alt+F and F10 open File; the Window menu brought %r forward" % shortcuts.name)
    finally:
        session.close()


def check_activation():
    session = Session()
    try:
        application = session.launch()
        session.click_file()
        # An alert closed by Return: the window takes the next keys.
        press("ctrl+shift+o")
        wait_for("the Go to Folder sheet", lambda: active_frame(application) if active_frame(application) is not None
                 and active_frame(application).getRole() == pyatspi.ROLE_DIALOG else None)
        type_text("/no-such-folder")
        press("Return")
        wait_for("the alert", lambda: next((node for node in frames(application)
                                            if node.getRole() == pyatspi.ROLE_ALERT), None))
        press("Return")
        wait_active(application, HOST, "after the alert closed")
        press("ctrl+shift+n")
        sheet = wait_for("the New Folder sheet after the alert",
                         lambda: named(application, pyatspi.ROLE_DIALOG, "Enter a name for the new folder:"), 10)
        press("Escape")
        wait_for("the sheet gone", lambda: None if named(application, pyatspi.ROLE_DIALOG, sheet.name) else True)
        # An address handed over by a later launch while Preferences has the
        # keys: its window takes them.
        press("ctrl+comma")
        wait_active(application, "Preferences")
        later = subprocess.run([LUDRA, session.address()], timeout=60, capture_output=True, text=True,
                               env=dict(os.environ, QT_QPA_PLATFORM="xcb"))
        if later.returncode != 0:
            sys.exit("the later launch ended with status %d: %s" % (later.returncode, later.stderr))
        wait_active(application, HOST, "after the address was handed over")
        press("ctrl+shift+n")
        wait_for("the New Folder sheet after the handed address",
                 lambda: named(application, pyatspi.ROLE_DIALOG, "Enter a name for the new folder:"), 10)
        print("activation: the window took the keys after the alert and after the handed address")
    finally:
        session.close()


CHECKS = {"put-panel": check_put_panel, "window-keys": check_window_keys, "menus": check_menus,
          "activation": check_activation}
# One accessibility bus for every run of the program in the check.
BUS = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
try:
    CHECKS[CHECK]()
finally:
    stop((BUS,))
