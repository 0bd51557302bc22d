#!/usr/bin/python3
"""Quitting while a download runs, as a person does it, three ways: the Quit
menu item, SIGTERM (a logout; the Quit command's path) and closing the last
window. The real program downloads a file from the scripted FTP server,
slowed so that the download is still running; the busy window's question is
answered Close through AT-SPI, and the program must then end, with status 0,
every time. Each way is tried twice.

Usage (under run-isolated, inside dbus-run-session, on run-on-xvfb's display):
  quit_during_download_check.py <ludra> <scripted_ftp_server.py>
"""
import os
import shutil
import signal
import subprocess
import sys

import pyatspi

from atspi_support import application_of, named, start_slow_server, stop, wait_for
from x11_support import close_window

LUDRA, SERVER = sys.argv[1], sys.argv[2]
SIZE = 4_000_000
RATE = 100_000  # bytes per second: the download lasts far longer than a check
LIMIT = 60
TRIES = 2


def downloads_folder():
    return os.path.join(os.environ["HOME"], "Downloads")


def partial_size():
    """Bytes arrived so far in the download folder (any name: the partial
    file may carry a temporary one)."""
    folder = downloads_folder()
    if not os.path.isdir(folder):
        return 0
    return sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder))


def window_named(application, start):
    """The program's window whose name starts so."""
    for index in range(application.childCount):
        node = application.getChildAtIndex(index)
        if node is not None and node.name.startswith(start):
            return node
    return None


def ask_to_quit(how, program, application):
    if how == "Quit":
        item = wait_for("the Quit menu item", lambda: named(application, pyatspi.ROLE_MENU_ITEM, "Quit"))
        item.queryAction().doAction(0)
    elif how == "SIGTERM":
        program.send_signal(signal.SIGTERM)
    else:
        # The shortcuts window goes first, so that the transfer window is
        # the last one.
        def shortcuts_shown():
            shortcuts = window_named(application, "Ludra Shortcuts")
            return shortcuts is not None and shortcuts.getState().contains(pyatspi.STATE_SHOWING)
        if shortcuts_shown():
            close_window("Ludra Shortcuts")
            wait_for("the shortcuts window closed", lambda: not shortcuts_shown() or None)
        # Its title: the folder, then the server.
        title = "/ -- 127.0.0.1"
        wait_for("the transfer window", lambda: window_named(application, title))
        if close_window(title) == 0:
            sys.exit("no X window titled %r to close" % title)


def run(how, port):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", LUDRA_UNATTENDED="1")
    program = subprocess.Popen([LUDRA, "ftp://127.0.0.1:%d/big.bin" % port], env=env, stdin=subprocess.DEVNULL)
    try:
        application = wait_for("the program on the accessibility bus", lambda: application_of(program))
        wait_for("part of the file", lambda: partial_size() > 0 or None)
        ask_to_quit(how, program, application)
        close = wait_for("the busy window's question",
                         lambda: named(application, pyatspi.ROLE_PUSH_BUTTON, "Close"))
        close.queryAction().doAction(0)
        try:
            status = program.wait(LIMIT)
        except subprocess.TimeoutExpired:
            sys.exit("%s, answered Close: the program is still running" % how)
        if status != 0:
            sys.exit("%s, answered Close: the program ended with status %d" % (how, status))
        if partial_size() >= SIZE:
            sys.exit("%s: the download was complete before the quit; the check proves nothing" % how)
        print("%s, answered Close: the program ended" % how)
        program = None
    finally:
        stop((program,))
        shutil.rmtree(downloads_folder(), ignore_errors=True)


def main():
    folder, _, port, server = start_slow_server(SERVER, SIZE, RATE)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    try:
        for how in ("Quit", "SIGTERM", "the last window's close"):
            for _ in range(TRIES):
                run(how, port)
    finally:
        stop((bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
