#!/usr/bin/python3
"""The program's windows as a screen reader meets them: `ludra` started
without an address opens the New Connection sheet, whose window's Download
mode and Upload format pop-ups are named; Cancel takes the sheet off the
screen for the reader too; the Preferences, transcript and shortcuts windows
are frames (the transcript's File pop-up named); a preference check box
toggled through AT-SPI is still on after the program has quit and started
again.

Usage (under run-isolated, dbus-run-session and run-on-xvfb):
atspi_windows_check.py <ludra>
"""
import os
import subprocess
import sys

import pyatspi

from atspi_support import ludra_application, named, stop, wait_for, walk

LUDRA = sys.argv[1]
BOX = "Keep connections alive"


def start():
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([LUDRA], env=env)
    application = wait_for("the program on the accessibility bus",
                           lambda: ludra_application() if program.poll() is None else None)
    return program, application


def window_named(application, name):
    for index in range(application.childCount):
        child = application.getChildAtIndex(index)
        if child is not None and child.name == name:
            return child
    return None


def steady(find):
    """find(), or None while the tree changes under the walk (an object
    that has just gone)."""
    def attempt():
        try:
            return find()
        except Exception:
            return None
    return attempt


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def action(node, name):
    """Runs the node's action of that name (Press, Toggle, ...)."""
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index).lower() == name.lower():
            actions.doAction(index)
            return
    sys.exit("%s %r has no %s action among %r" % (node.getRoleName(), node.name, name,
                                                   [actions.getName(index) for index in range(actions.nActions)]))


def menu_item(application, name):
    """An enabled menu item of that name in any of the program's menus."""
    for node in walk(application):
        if node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == name \
                and node.getState().contains(pyatspi.STATE_ENABLED):
            return node
    return None


def choose(application, name):
    action(wait_for("the menu item " + name, steady(lambda: menu_item(application, name))), "Press")


def expect_frame(window, what):
    if window.getRole() != pyatspi.ROLE_FRAME:
        sys.exit("the %s window is a %s, not a frame" % (what, window.getRoleName()))


def pop_up_name(button):
    """The accessible name of the menu that the pop-up button opens."""
    for index in range(button.childCount):
        child = button.getChildAtIndex(index)
        if child is not None and child.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU):
            return child.name
    return None


def preference_box(application):
    window = wait_for("the Preferences window", lambda: window_named(application, "Preferences"))
    expect_frame(window, "Preferences")
    return window, wait_for("the check box " + BOX, lambda: named(window, pyatspi.ROLE_CHECK_BOX, BOX))


def main():
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    program = None
    try:
        program, application = start()
        sheet = wait_for("the New Connection sheet", lambda: named(application, pyatspi.ROLE_DIALOG, "New Connection"))
        wait_for("the sheet on screen", lambda: True if showing(sheet) else None)
        for name in ("Download mode", "Upload format"):
            button = wait_for("the %s button" % name,
                              lambda: next((node for node in walk(application)
                                            if node.name == name and node.childCount > 0), None))
            if pop_up_name(button) != name:
                sys.exit("the %s pop-up is named %r" % (name, pop_up_name(button)))
        action(named(sheet, pyatspi.ROLE_PUSH_BUTTON, "Cancel"), "Press")
        wait_for("the cancelled sheet gone from the screen",
                 steady(lambda: True if not any(showing(node) for node in walk(application)
                                                if node.getRole() == pyatspi.ROLE_DIALOG
                                                and node.name == "New Connection") else None), limit=20)
        print("New Connection cancelled: no showing dialog")

        choose(application, "Transcript")
        transcript = wait_for("the transcript window", lambda: window_named(application, "Ludra Transcript"))
        expect_frame(transcript, "transcript")
        file_menu = wait_for("the transcript's File pop-up",
                             lambda: next((node for node in walk(transcript)
                                           if node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == "File"), None))
        if pop_up_name(file_menu) != "File":
            sys.exit("the transcript's File pop-up is named %r" % pop_up_name(file_menu))
        choose(application, "Show Shortcuts")
        shortcuts = wait_for("the shortcuts window", lambda: window_named(application, "Ludra Shortcuts"))
        expect_frame(shortcuts, "shortcuts")

        choose(application, "Preferences\u2026")
        _, box = preference_box(application)
        before = box.getState().contains(pyatspi.STATE_CHECKED)
        action(box, "Toggle")
        wait_for("the box toggled",
                 lambda: True if box.getState().contains(pyatspi.STATE_CHECKED) != before else None)
        try:
            choose(application, "Quit")
        except Exception:
            pass  # the program may go before it answers
        if program.wait(30) != 0:
            sys.exit("the program quit with status %d" % program.returncode)
        program = None

        program, application = start()
        choose(application, "Preferences\u2026")
        _, box = preference_box(application)
        after = box.getState().contains(pyatspi.STATE_CHECKED)
        if after == before:
            sys.exit("%r toggled through AT-SPI was not kept across a restart" % BOX)
        print("preference toggled through AT-SPI kept after a restart")
    finally:
        stop((program, bus))


if __name__ == "__main__":
    main()
