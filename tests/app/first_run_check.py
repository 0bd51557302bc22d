#!/usr/bin/python3
"""A new user's first run, through a screen reader's eyes: `ludra` started
without an address in a fresh home (no Desktop, Downloads or Documents
folder), under a window manager on Xvfb, with the accessibility bus and the
scripted FTP server. Read and pressed through AT-SPI:

- the New Connection sheet opens centred over its window, its title bar on
  the screen; the menus of its pop-up buttons are in the tree and open from
  the keyboard; Make Shortcut with empty fields says why nothing was made;
- Preferences opens centred on the screen, makes no folder, and the menus of
  its pop-up buttons are in the tree;
- after connecting, Get saves into the desktop's download folder (made
  then), with no error alert and no folder chooser.
Screenshots of the sheet and of Preferences are saved.

Usage (under run-isolated, inside dbus-run-session, on run-on-xvfb's display
with with_window_manager.sh):
  first_run_check.py <ludra> <scripted_ftp_server.py> <screenshot folder>
"""
import os
import shutil
import subprocess
import sys

import pyatspi

from atspi_support import application_of, listed, named, served_folder, start_scripted_server, stop, wait_for, walk
from x11_support import close_window, key, move_pointer, save_screenshot

LUDRA, SERVER, SHOTS = sys.argv[1], sys.argv[2], sys.argv[3]
PASSWORD = "first-run-password"
HOME = os.environ["HOME"]
FOLDERS = [os.path.join(HOME, name) for name in ("Desktop", "Documents", "Downloads")] + \
    [os.path.join(os.environ["XDG_DATA_HOME"], "sounds")]
SCREEN = (1280, 1024)
FIELDS = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def centre(node):
    x, y, width, height = extents(node)
    return x + width / 2, y + height / 2


def made_folders():
    return [folder for folder in FOLDERS if os.path.exists(folder)]


def field(root, name):
    for node in walk(root):
        if node.getRole() in FIELDS and node.name == name:
            return node
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def window_named(application, name):
    """The program's window of that name, whatever role it takes."""
    for index in range(application.childCount):
        node = application.getChildAtIndex(index)
        if node is not None and node.name == name:
            return node
    return None


def menu_of(button, filled=True):
    """The menu a pop-up button holds in the tree (once it has items, when
    filled)."""
    for index in range(button.childCount):
        child = button.getChildAtIndex(index)
        if child is not None and child.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU) \
                and (child.childCount > 0 or not filled):
            return child
    return None


def item_names(menu):
    return [menu.getChildAtIndex(index).name for index in range(menu.childCount)]


def check_on_screen(what, node):
    x, y, width, height = extents(node)
    # The title bar above the client area is on the screen too.
    if x < 0 or y < 15 or x + width > SCREEN[0] or y + height > SCREEN[1]:
        sys.exit("%s is not wholly on the screen: %r" % (what, (x, y, width, height)))


def alerts(application):
    """The alerts and dialogs on screen, other than those the check expects."""
    return [node.name for node in walk(application)
            if node.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER)
            and showing(node)]


def check_connect_sheet(application):
    sheet = wait_for("the New Connection sheet", lambda: named(application, pyatspi.ROLE_DIALOG, "New Connection"))
    window = wait_for("its transfer window", lambda: window_named(application, "New Connection 1"))

    def centred():
        (sx, sy), (wx, wy) = centre(sheet), centre(window)
        return True if abs(sx - wx) <= 30 and abs(sy - wy) <= 30 else None
    wait_for("the sheet centred over its window (sheet %r, window %r)" % (extents(sheet), extents(window)),
             centred, 20)
    check_on_screen("the New Connection sheet", sheet)
    save_screenshot(os.path.join(SHOTS, "connect-sheet-placement.png"), 0, 0, *SCREEN)
    print("sheet", extents(sheet), "over its window", extents(window))

    # The pop-up buttons' menus are in the tree before they are opened (the
    # recent connections fill theirs as it opens).
    shortcuts = named(sheet, pyatspi.ROLE_PUSH_BUTTON, "Shortcuts")
    recent = named(sheet, pyatspi.ROLE_PUSH_BUTTON, "Recent connections")
    if shortcuts is None or recent is None:
        sys.exit("the sheet lacks its pop-up buttons")
    menu = wait_for("the menu of the Shortcuts pop-up in the tree", lambda: menu_of(shortcuts), 10)
    make = named(menu, pyatspi.ROLE_MENU_ITEM, "Make Shortcut...")
    if make is None:
        sys.exit("no Make Shortcut item among %r" % item_names(menu))
    print("Shortcuts menu:", item_names(menu))
    recent_menu = wait_for("the menu of the Recent pop-up in the tree", lambda: menu_of(recent, False), 10)

    # From the keyboard: the button takes the focus, Space opens its menu,
    # whose items are then read; Escape closes it.
    sx, sy = centre(sheet)
    move_pointer(int(sx), int(sy))
    recent.queryComponent().grabFocus()
    wait_for("the Recent pop-up focused", lambda: True if recent.getState().contains(pyatspi.STATE_FOCUSED)
             else None, 10)
    key("space", True)
    key("space", False)
    wait_for("the Recent menu open with its items", lambda: True if showing(recent_menu) and recent_menu.childCount
             else None, 10)
    print("Recent menu, opened with Space:", item_names(recent_menu))
    key("Escape", True)
    key("Escape", False)
    wait_for("the Recent menu closed", lambda: True if not showing(recent_menu) else None, 10)

    # Make Shortcut with empty fields says why nothing was made.
    make.queryAction().doAction(0)
    message = named(sheet, pyatspi.ROLE_LABEL, "Message")

    def said():
        text = message.description
        return text if showing(message) and "server" in text else None
    print("Make Shortcut with empty fields:", wait_for("why no shortcut was made", said, 10))
    return sheet


def check_preferences(application):
    item = wait_for("the Preferences menu item", lambda: named(application, pyatspi.ROLE_MENU_ITEM, "Preferences…"))
    item.queryAction().doAction(0)
    window = wait_for("the Preferences window", lambda: window_named(application, "Preferences"))
    wait_for("Preferences centred on the screen (%r)" % (extents(window),), lambda: True if
             abs(centre(window)[0] - SCREEN[0] / 2) <= 40 and abs(centre(window)[1] - SCREEN[1] / 2) <= 40 else None, 20)
    check_on_screen("Preferences", window)
    if made_folders():
        sys.exit("opening Preferences made %r" % made_folders())
    for name in ("Default FTP application", "Default shortcut", "When a background task finishes"):
        button = named(window, pyatspi.ROLE_PUSH_BUTTON, name)
        if button is None:
            sys.exit("no %s pop-up button in Preferences" % name)
        menu = wait_for("the menu of the %s pop-up in the tree" % name, lambda: menu_of(button), 10)
        print("Preferences", name, "menu:", item_names(menu))
    save_screenshot(os.path.join(SHOTS, "preferences-placement.png"), 0, 0, *SCREEN)
    print("Preferences", extents(window), "made no folder")
    if close_window("Preferences") == 0:
        sys.exit("no Preferences window to close")
    wait_for("Preferences closed", lambda: True if window_named(application, "Preferences") is None else None, 10)


def connect_and_get(application, sheet, port):
    field(sheet, "Server").queryEditableText().setTextContents("127.0.0.1")
    field(sheet, "User name").queryEditableText().setTextContents("tester")
    field(sheet, "Password").queryEditableText().setTextContents(PASSWORD)
    named(sheet, pyatspi.ROLE_CHECK_BOX, "Extras").queryAction().doAction(0)
    wait_for("the port field", lambda: field(sheet, "Port")).queryEditableText().setTextContents(str(port))
    field(sheet, "Initial folder").queryEditableText().setTextContents("/sub/")
    ok = named(sheet, pyatspi.ROLE_PUSH_BUTTON, "OK")
    wait_for("OK enabled", lambda: True if ok.getState().contains(pyatspi.STATE_ENABLED) else None)
    ok.queryAction().doAction(0)
    wait_for("the listing", lambda: listed(application, ["first.txt"]))
    table = named(application, pyatspi.ROLE_TABLE, "Files")
    table.queryTable().addRowSelection(0)
    get = named(application, pyatspi.ROLE_PUSH_BUTTON, "Get")
    wait_for("Get enabled", lambda: True if get.getState().contains(pyatspi.STATE_ENABLED) else None, 10)
    get.queryAction().doAction(0)
    arrived = os.path.join(HOME, "Downloads", "first.txt")

    def saved():
        if alerts(application):
            sys.exit("Get put up %r" % alerts(application))
        if os.path.exists(arrived) and open(arrived).read() == "first.txt\n":
            return arrived
        return None
    print("Get saved", wait_for("the file in the download folder", saved, 30), "with no alert and no chooser")
    others = [folder for folder in made_folders() if not folder.endswith("Downloads")]
    if others:
        sys.exit("the download made %r" % others)


def main():
    if made_folders():
        sys.exit("the fresh home already holds %r" % made_folders())
    folder, root = served_folder(("first.txt",))
    port, server, bus = start_scripted_server(SERVER, folder, root, PASSWORD)
    program = None
    try:
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([LUDRA], env=env, stdin=subprocess.DEVNULL)
        application = wait_for("the program on the accessibility bus", lambda: application_of(program))
        sheet = check_connect_sheet(application)
        check_preferences(application)
        connect_and_get(application, sheet, port)
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
