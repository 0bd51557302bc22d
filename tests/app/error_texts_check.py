#!/usr/bin/python3
"""Failures a newcomer meets, read from the alert the real program shows
(through AT-SPI, under Xvfb with a window manager), each reached as a person
reaches it: the words must say the cause and what to do, in the program's own
voice where they are its own.

- SFTP to a closed port and to a host that does not exist: the words FTP
  uses ("refused the connection", "could not be found"), and ssh's line as it
  printed it, without its line end;
- SFTP to a port where an FTP server answers: the program's finding names
  the server and the port, and is not quoted as the server's reply;
- a search on a server that answers "500 Unknown SITE command.": the alert
  says the server offers no search;
- an IPv6 address and a malformed port given as the address that starts the
  program: the refusal shows in the window (New Connection), not only on
  standard error;
- Help where the desktop's application for web pages cannot start: the
  alert names the application and the desktop's reason.

Usage: error_texts_check.py <ludra> <scripted_ftp_server.py>
"""
import os
import plistlib
import re
import shutil
import socket
import subprocess
import sys
import tempfile

import pyatspi

from atspi_support import (alert_saying, application_of, launch_scripted_server, listed, named, served_folder, stop,
                           texts, wait_for, walk)
from x11_support import click, key

LUDRA, SERVER = sys.argv[1], sys.argv[2]
PASSWORD = "texts-test-password"
STALL_SECONDS = 2


def launch(arguments, errors, path=None):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    if path is not None:
        env["PATH"] = path
    return subprocess.Popen([LUDRA] + arguments, env=env, stderr=errors, stdout=subprocess.DEVNULL)


def shown_alert(application, words):
    """The alert's texts, joined, once an alert with the words is up."""
    return " | ".join(texts(wait_for("an alert saying " + repr(words), lambda: alert_saying(application, words))))


def press(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(extents.x + extents.width // 2, extents.y + extents.height // 2)


def type_keys(keysyms):
    for keysym in keysyms:
        key(keysym, True)
        key(keysym, False)


def expect(condition, what, shown):
    if not condition:
        sys.exit("%s: %s" % (what, shown))


def closed_port():
    """A loopback port nobody listens on."""
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def run_case(name, arguments, check, path=None):
    """Starts the program with the arguments, hands its accessible
    application to check, and ends the program."""
    errors = tempfile.TemporaryFile("w+")
    program = launch(arguments, errors, path)
    try:
        application = wait_for("the program on the accessibility bus", lambda: application_of(program))
        print("%s: %s" % (name, check(application)))
    finally:
        stop((program,))
        errors.close()


def ssh_line_stands_whole(shown, line_pattern):
    """ssh's line is quoted as it printed it, closed at once after its last
    word: no CR or LF inside the quotes."""
    return re.search(r'"%s"' % line_pattern, shown) is not None


def sftp_failures(ftp_port):
    refused = closed_port()

    def closed(application):
        shown = shown_alert(application, "refused the connection")
        expect("error has occurred" not in shown and "24107" not in shown, "the alert names no cause", shown)
        expect(ssh_line_stands_whole(shown, r"ssh: connect to host 127\.0\.0\.1 port %d: Connection refused" % refused),
               "ssh's line is missing or keeps its line end", shown)
        return shown
    run_case("sftp-closed-port", ["sftp://tester@127.0.0.1:%d/" % refused], closed)

    def unknown(application):
        shown = shown_alert(application, 'The server "no-such-host.invalid" could not be found.')
        expect(ssh_line_stands_whole(shown, r"ssh: Could not resolve hostname no-such-host\.invalid: [^\"\r\n]+"),
               "ssh's line is missing or keeps its line end", shown)
        return shown
    run_case("sftp-unknown-host", ["sftp://tester@no-such-host.invalid/"], unknown)

    def not_ssh(application):
        shown = shown_alert(application, "does not answer as an SSH server")
        expect('The server "127.0.0.1" does not answer as an SSH server on port %d.' % ftp_port in shown,
               "the alert does not name the server and its port", shown)
        expect("Server responded" not in shown, "the program's words are quoted as the server's", shown)
        return shown
    run_case("sftp-port-of-ftp", ["sftp://tester@127.0.0.1:%d/" % ftp_port], not_ssh)


def search_without_search(port):
    def search(application):
        print("rows:", wait_for("the listing", lambda: listed(application, ["a.txt"])))
        # The window takes keys once the pointer has put it in front.
        press(wait_for("the file table", lambda: named(application, pyatspi.ROLE_TABLE, "Files")))
        key("Control_L", True)
        key("Shift_L", True)
        type_keys(["y"])
        key("Shift_L", False)
        key("Control_L", False)
        sheet = wait_for("the Send FTP Commands sheet",
                         lambda: named(application, pyatspi.ROLE_DIALOG, "Send FTP Commands"))
        field = wait_for("the search field", lambda: next(
            (node for node in walk(sheet) if node.name == "Search text"
             and node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)), None))
        press(field)
        wait_for("the focus in the search field",
                 lambda: True if field.getState().contains(pyatspi.STATE_FOCUSED) else None)
        type_keys(["r", "e", "p", "o", "r", "t", "Return"])
        shown = shown_alert(application, 'could not search for "report"')
        expect("because this server offers no search." in shown, "the alert does not say there is no search", shown)
        expect("Unknown SITE command." in shown, "the server's reply is missing", shown)
        expect("-30054" not in shown, "the alert names a bare number", shown)
        return shown
    run_case("search-without-search", ["ftp://tester:%s@127.0.0.1:%d/sub/" % (PASSWORD, port)], search)


def refused_addresses():
    for name, address, words in (
            ("ipv6-address", "ftp://[::1]:21/", "The address cannot be opened because IPv6 addresses are not supported."),
            ("malformed-port", "ftp://127.0.0.1:21:bad/", "The address cannot be opened because the port number is invalid.")):
        def refused(application, words=words):
            shown = shown_alert(application, words)
            expect(named(application, pyatspi.ROLE_DIALOG, "New Connection") is not None,
                   "the refusal is not in the New Connection window", shown)
            return shown
        run_case(name, [address], refused)


def help_without_browser():
    """A page viewer that needs a terminal is the desktop's application for
    web pages; the program runs with no terminal on its PATH."""
    home = os.environ["HOME"]
    applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "page-viewer.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Page Viewer\nExec=/bin/true %u\nTerminal=true\n"
                    "MimeType=text/html;x-scheme-handler/http;\n")
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as defaults:
        defaults.write("[Default Applications]\nx-scheme-handler/http=page-viewer.desktop\n"
                       "text/html=page-viewer.desktop\n")
    empty = tempfile.mkdtemp(dir=home)

    def help_alert(application):
        sheet = wait_for("the New Connection sheet", lambda: named(application, pyatspi.ROLE_DIALOG, "New Connection"))
        press(wait_for("the Help button", lambda: named(sheet, pyatspi.ROLE_PUSH_BUTTON, "Help")))
        shown = shown_alert(application, "could not be started")
        expect("\u201cPage Viewer\u201d" in shown, "the alert does not name the application tried", shown)
        expect("terminal" in shown, "the alert does not give the desktop's reason", shown)
        return shown
    run_case("help-without-browser", [], help_alert, path=empty)


def main():
    domain = os.path.join(os.environ["XDG_CONFIG_HOME"], "ludra", "com.ludralabs.Ludra.plist")
    os.makedirs(os.path.dirname(domain), exist_ok=True)
    with open(domain, "wb") as stream:
        plistlib.dump({"StallTimeout": STALL_SECONDS}, stream)
    folder, root = served_folder(("a.txt",))
    port, server = launch_scripted_server(SERVER, folder, {
        "root": root, "user": "tester", "password": PASSWORD,
        "replies": {"SITE": ["500 Unknown SITE command."]}})
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    try:
        sftp_failures(port)
        search_without_search(port)
        refused_addresses()
        help_without_browser()
    finally:
        stop((bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
