#!/usr/bin/python3
"""The ssh children of the real program end with what ends their connection.
An SFTP address pointed at an FTP server's port: ssh connects, gets a
greeting that is no SSH greeting and waits for more, reading none of its
input. Its connection then ends three ways, each tried twice: it fails once
the server has not answered within "StallTimeout", the user presses Stop,
or the user quits (answering Close if the busy window asks). Each time
no ssh the program started may be left 5 seconds later. The program blocks
its quit signals, so a child that kept its mask would not end on SIGTERM.

Usage (under run-isolated, inside dbus-run-session, on run-on-xvfb's display):
  ssh_children_check.py <ludra> <scripted_ftp_server.py>
"""
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_support import application_of, launch_scripted_server, named, stop, wait_for, walk

LUDRA, SERVER = sys.argv[1], sys.argv[2]
TRIES = 2
GONE_WITHIN = 5  # seconds: the limit for a child left behind


def write_preferences(stall_seconds):
    domain = os.path.join(os.environ["XDG_CONFIG_HOME"], "ludra", "com.ludralabs.Ludra.plist")
    os.makedirs(os.path.dirname(domain), exist_ok=True)
    with open(domain, "wb") as stream:
        plistlib.dump({"DisableAutoRetry": True, "StallTimeout": stall_seconds}, stream)


def children_named(parent, name):
    """The ids of the running processes whose parent is parent and whose
    command is name."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="utf-8", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)
            command = fields[0].split("(", 1)[1]
            ppid = int(fields[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        if ppid == parent and command == name:
            found.append(int(entry))
    return found


def running_ssh(pid, port):
    """Whether pid is still an ssh run for this port (a zombie has ended)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as text:
            arguments = text.read().split(b"\0")
        with open("/proc/%d/stat" % pid, encoding="utf-8", errors="replace") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state != "Z" and arguments[:1] == [b"/usr/bin/ssh"] and str(port).encode() in arguments


def gone_within(pid, port, seconds):
    deadline = time.monotonic() + seconds
    while running_ssh(pid, port):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def alert_saying(application, words):
    for node in walk(application):
        if node.getRole() == pyatspi.ROLE_ALERT and any(words in (child.name or "") for child in walk(node)):
            return node
    return None


def ended_answering_close(program, application):
    """True once the program has ended; meanwhile Close answers the busy
    window's question, when it asks one."""
    if program.poll() is not None:
        return True
    try:
        close = named(application, pyatspi.ROLE_PUSH_BUTTON, "Close")
        if close is not None:
            close.queryAction().doAction(0)
    except Exception:
        pass  # the program is leaving the bus
    return None


def run(way, port):
    write_preferences(1 if way == "failure" else 600)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([LUDRA, "sftp://tester@127.0.0.1:%d/" % port], env=env, stdin=subprocess.DEVNULL)
    ssh = None
    try:
        application = wait_for("the program on the accessibility bus", lambda: application_of(program))
        ssh = wait_for("the program's ssh child", lambda: (children_named(program.pid, "ssh") or [None])[0])
        if way == "failure":
            wait_for("the failure's alert",
                     lambda: alert_saying(application, "does not answer as an SSH server"))
        elif way == "Stop":
            button = wait_for("the Stop button", lambda: named(application, pyatspi.ROLE_PUSH_BUTTON, "Stop"))
            button.queryAction().doAction(0)
        else:
            item = wait_for("the Quit menu item", lambda: named(application, pyatspi.ROLE_MENU_ITEM, "Quit"))
            item.queryAction().doAction(0)
            wait_for("the program's end", lambda: ended_answering_close(program, application))
        if not gone_within(ssh, port, GONE_WITHIN):
            sys.exit("after the %s, ssh %d was still running %d seconds later" % (way, ssh, GONE_WITHIN))
        print("after the %s, the program's ssh ended" % way)
        ssh = None
    finally:
        stop((program,))
        # One the program left behind is ended here, so that nothing outlives the check.
        if ssh is not None and running_ssh(ssh, port):
            os.kill(ssh, 9)


def main():
    folder = tempfile.mkdtemp()
    root = os.path.join(folder, "root")
    os.makedirs(root)
    port, server = launch_scripted_server(SERVER, folder, {"root": root})
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    try:
        for way in ("failure", "Stop", "Quit"):
            for _ in range(TRIES):
                run(way, port)
    finally:
        stop((bus, server))
        shutil.rmtree(folder, ignore_errors=True)


main()
