#!/usr/bin/python3
"""Addresses from the desktop: in the home that run-isolated makes, the
program's desktop entry is the default handler of ftp addresses, the
program runs under Xvfb with the accessibility bus, and `xdg-open ADDRESS`
reaches it as a later launch. A folder address opens a window at that
folder, a file address downloads the file (the same bytes curl fetches),
one program runs throughout, an address that does not parse fails with the
text of -1708, and a droplet's items reach the server in name order.

Usage (under run-isolated, inside dbus-run-session and run-on-xvfb):
    desktop_address_check.py <ludra> <scripted_ftp_server.py> <folder in the build tree>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_support import launch_scripted_server, ludra_application, named, stop, wait_for, walk

LUDRA, SERVER, BUILD_FOLDER = sys.argv[1], sys.argv[2], sys.argv[3]
PASSWORD = "desktop-test-password"
TIMEOUT = 120


def fail(message, detail=""):
    sys.exit("FAILED: " + message + ("\n" + detail if detail else ""))


def install_desktop_entry(home):
    applications = os.path.join(home, ".local", "share", "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "ludra.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Ludra\nExec=%s %%U\n"
                    "MimeType=x-scheme-handler/ftp;\n" % LUDRA)
    subprocess.run(["xdg-mime", "default", "ludra.desktop", "x-scheme-handler/ftp"], check=True)
    chosen = subprocess.run(["xdg-mime", "query", "default", "x-scheme-handler/ftp"], capture_output=True,
                            text=True).stdout.strip()
    if chosen != "ludra.desktop":
        fail("xdg-mime chose %r for ftp addresses" % chosen)


def xdg_open(address):
    done = subprocess.run(["xdg-open", address], capture_output=True, text=True, timeout=TIMEOUT)
    return done.returncode, done.stderr


def ludra_processes():
    """The program's processes in this home (other checks may run it too)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as stream:
                arguments = stream.read().split(b"\0")
            with open("/proc/%s/environ" % pid, "rb") as stream:
                environment = stream.read().split(b"\0")
        except OSError:
            continue
        if arguments[0] == LUDRA.encode() and b"HOME=" + os.environ["HOME"].encode() in environment:
            found.append(pid + " " + b" ".join(arguments).decode("utf-8", "replace"))
    return found


def table_rows(application):
    table = named(application, pyatspi.ROLE_TABLE, "Files")
    if table is None:
        return None
    cells = table.queryTable()
    return sorted(cells.getAccessibleAt(row, 0).name for row in range(cells.nRows))


def stored_order(log):
    with open(log) as lines:
        return [os.path.basename(line.split(None, 1)[1].strip()) for line in lines if line.startswith("STOR ")]


def main():
    home = os.environ["HOME"]
    install_desktop_entry(home)
    # The program's first download folder is the desktop's Downloads
    # folder, which the first download makes.
    downloads = os.path.join(home, "Downloads")
    folder = tempfile.mkdtemp()
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, "pub"))
    os.makedirs(os.path.join(root, "in"))
    with open(os.path.join(root, "pub", "readme.txt"), "wb") as out:
        out.write(b"".join(b"line %d of the file to read first\n" % line for line in range(2000)))
    with open(os.path.join(root, "pub", "other.txt"), "w") as out:
        out.write("other\n")
    log = os.path.join(folder, "commands.log")
    port, server = launch_scripted_server(SERVER, folder,
                                          {"root": root, "user": "tester", "password": PASSWORD, "log": log})
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    program = None
    droplets = os.path.join(BUILD_FOLDER, "desktop-address-droplets")
    try:
        base = "ftp://tester:%s@127.0.0.1:%d" % (PASSWORD, port)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([LUDRA], env=env, stdin=subprocess.DEVNULL)
        application = wait_for("the program on the accessibility bus", ludra_application)
        wait_for("the event socket", lambda: True if os.path.exists(
            os.path.join(os.environ["XDG_RUNTIME_DIR"], "ludra", "com.ludralabs.Ludra.Events")) else None)

        status, errors = xdg_open(base + "/pub/")
        if status != 0:
            fail("xdg-open of a folder address exited %d" % status, errors)
        print("rows:", wait_for("the folder's rows", lambda: table_rows(application) == ["other.txt", "readme.txt"]
                                or None))

        status, errors = xdg_open(base + "/pub/readme.txt")
        if status != 0:
            fail("xdg-open of a file address exited %d" % status, errors)
        fetched = subprocess.run(["curl", "-s", base + "/pub/readme.txt"], capture_output=True, timeout=TIMEOUT)
        with open(os.path.join(downloads, "readme.txt"), "rb") as downloaded:
            if downloaded.read() != fetched.stdout or not fetched.stdout:
                fail("the downloaded file differs from curl's")
        print("the file arrived with curl's bytes before xdg-open returned")

        status, errors = xdg_open("ftp://[")
        if status == 0 or "(error -1708)" not in errors:
            fail("an address that does not parse exited %d" % status, errors)

        shutil.rmtree(droplets, ignore_errors=True)
        os.makedirs(droplets)
        droplet = os.path.join(droplets, "Upload droplet")
        open(droplet, "w").close()
        subprocess.run(["setfattr", "-n", "user.com.ludralabs.Ludra.DropletShortcut.DestinationInfo", "-v",
                        "0x" + (base + "/in/\n9\n0\n").encode().hex(), droplet], check=True)
        items = []
        for name in ("b", "A", "c"):
            items.append(os.path.join(droplets, name))
            with open(items[-1], "w") as out:
                out.write(name + "\n")
        done = subprocess.run([LUDRA, "--droplet", droplet, *items], capture_output=True, text=True, timeout=TIMEOUT)
        if done.returncode != 0:
            fail("the droplet's launch exited %d" % done.returncode, done.stderr)
        order = wait_for("the dropped items on the server",
                         lambda: stored_order(log) if len(stored_order(log)) == 3 else None)
        if order != ["A", "b", "c"]:
            fail("the dropped items went up as %r" % order)
        print("the droplet's items went up in name order")

        running = ludra_processes()
        if len(running) != 1:
            fail("%d programs run" % len(running), "\n".join(running))
        if program.poll() is not None:
            fail("the first program ended")
        print("one program ran throughout")
    finally:
        stop((program, bus, server))
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(droplets, ignore_errors=True)


main()
