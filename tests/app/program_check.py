#!/usr/bin/env python3
"""Checks of the whole program as a person meets it: started in the home that
tests/support/run-isolated makes (HOME and the XDG folders in a fresh
temporary folder), ended by signals, crashed, started without a display or
with folders it cannot write.

Usage: program_check.py <program> <check>
"""
import glob
import os
import plistlib
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

PROGRAM = sys.argv[1]
CONFIG = os.environ["XDG_CONFIG_HOME"]
CACHE = os.environ["XDG_CACHE_HOME"]
STATE = os.environ["XDG_STATE_HOME"]
DOMAIN = os.path.join(CONFIG, "ludra", "com.ludralabs.Ludra.plist")
LOGS = os.path.join(STATE, "ludra", "Logs")
TIMEOUT = 60


def environment(**changes):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LUDRA_LOG_FILE_ONLY="1", LUDRA_UNATTENDED="1")
    for name, value in changes.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def run(*arguments, **changes):
    """Runs the program to its end; its status and standard error."""
    done = subprocess.run([PROGRAM, *arguments], env=environment(**changes), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=TIMEOUT)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def run_until_signalled(number):
    """Starts the program, waits until it has started, sends the signal and
    waits for its end; its status and standard error."""
    child = subprocess.Popen([PROGRAM], env=environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    seen = b""
    while b"App starting\n" not in seen:
        chunk = child.stderr.read1(4096)
        if not chunk:
            break
        seen += chunk
    # Past the start-up line the signals are blocked or handled: a signal
    # sent now waits until the main loop takes it.
    time.sleep(0.5)
    child.send_signal(number)
    _, rest = child.communicate(timeout=TIMEOUT)
    return child.returncode, (seen + rest).decode("utf-8", "replace")


def log_text():
    path = os.path.join(LOGS, "ludra.log")
    return open(path, encoding="utf-8", errors="replace").read() if os.path.exists(path) else ""


def fail(message, detail=""):
    print("FAILED:", message)
    if detail:
        print(detail)
    sys.exit(1)


def check_quit_signals():
    os.makedirs(os.path.dirname(DOMAIN), exist_ok=True)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        with open(DOMAIN, "wb") as stream:
            plistlib.dump({"CacheTimeout": 77}, stream)
        status, errors = run_until_signalled(number)
        if status != 0:
            fail("%s ended the program with status %d, not 0" % (number.name, status), errors)
        if "Quitting on %s" % number.name not in log_text():
            fail("%s did not take the quit path" % number.name, log_text())
        with open(DOMAIN, "rb") as stream:
            domain = plistlib.load(stream)
        if domain.get("CacheTimeout") != 77 or len(domain) < 2:
            fail("%s: the preferences were not saved whole" % number.name, repr(domain))
        if glob.glob(os.path.join(LOGS, "* trace.txt")):
            fail("%s: a normal quit left a trace report" % number.name)
        print(number.name, "saved", len(domain), "keys and exited 0")


def check_crash_reports():
    for number in (signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS):
        before = set(glob.glob(os.path.join(LOGS, "* trace.txt")))
        status, errors = run_until_signalled(number)
        if status != -number:
            fail("%s: the program ended with status %d, not by the signal" % (number.name, status), errors)
        reports = sorted(set(glob.glob(os.path.join(LOGS, "* trace.txt"))) - before)
        if len(reports) != 1:
            fail("%s left %d trace reports, not one" % (number.name, len(reports)), errors)
        report = open(reports[0], encoding="utf-8", errors="replace").read()
        for expected in ("Process:", "Identifier:            com.ludralabs.Ludra",
                         "Message:               Crashed on signal %s" % number.name, "Stack 0:: Recorded at",
                         "Binary Images:", PROGRAM):
            if expected not in report:
                fail("%s: the report lacks %r" % (number.name, expected), report)
        print(number.name, "left", os.path.basename(reports[0]))


def check_no_display():
    for display in (None, ":97"):
        status, errors = run(QT_QPA_PLATFORM=None, DISPLAY=display, WAYLAND_DISPLAY=None)
        if status == 0 or status < 0:
            fail("without a display the program ended with status %d" % status, errors)
        if "no display can be opened" not in errors:
            fail("without a display no plain message was given", errors)
        # Qt's own words, written just before the end, reach the log too.
        if "no Qt platform plugin could be initialized" not in log_text():
            fail("Qt's message did not reach the log", log_text())
        print("DISPLAY=%s: status %d, %s" % (display, status, errors.strip().splitlines()[-1]))


def check_unwritable_folders():
    # A file where the folders should be: even root cannot write into it.
    for path in (CONFIG, STATE):
        os.rmdir(path)
        with open(path, "w") as stream:
            stream.write("not a folder\n")
    status, errors = run("--quit-after-launch")
    if status == 0:
        fail("a failed save at quit exited 0", errors)
    folder = os.path.join(CONFIG, "ludra")
    alert = [line for line in errors.splitlines() if line.startswith("Alert: Preferences could not be saved")]
    if not alert:
        fail("no alert said that the preferences could not be saved", errors)
    if folder not in errors or "Not a directory" not in errors:
        fail("the alert does not name the folder and the reason", errors)
    notices = errors.count("Ludra cannot write to its logs folder")
    if notices != 1:
        fail("the unwritable logs folder was said %d times, not once" % notices, errors)
    print("status", status, "and", alert[0])


def check_corrupt_starts():
    os.makedirs(os.path.dirname(DOMAIN), exist_ok=True)
    damaged = [b"first damaged file", b"<plist>second damaged file"]
    for text in damaged:
        with open(DOMAIN, "wb") as stream:
            stream.write(text)
        status, errors = run("--quit-after-launch")
        if status != 0:
            fail("a start with a damaged preferences file ended with status %d" % status, errors)
    kept = sorted(glob.glob(DOMAIN + ".unreadable-*"))
    contents = sorted(open(path, "rb").read() for path in kept)
    if contents != sorted(damaged):
        fail("the damaged files were not both kept", repr(kept))
    with open(DOMAIN, "rb") as stream:
        plistlib.load(stream)
    if log_text().count("could not be read; it was kept as") != 2:
        fail("the moves were not logged", log_text())
    print("kept", ", ".join(os.path.basename(path) for path in kept))


def check_prompt_port():
    """The ssh prompt port is open while the program runs, in the private
    run-time folder; a client that is not one of its ssh children's helpers
    gets no answer; the port is gone after the quit."""
    child = subprocess.Popen([PROGRAM], env=environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "ludra", "com.ludralabs.Ludra.SSHPrompt.%d" % child.pid)
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(path) and child.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    if not os.path.exists(path):
        child.kill()
        fail("no prompt port at " + path, child.communicate()[1].decode("utf-8", "replace"))
    mode = os.stat(os.path.dirname(path)).st_mode & 0o777
    if mode != 0o700:
        fail("the prompt port's folder has mode %o, not 700" % mode)
    fields = [b"1", b"reply", b"16SSHPromptMessage", b"Password: ", str(os.getpid()).encode(), b"guessed token"]
    message = b"".join(struct.pack(">Q", len(field)) + field for field in fields)
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        client.settimeout(TIMEOUT)
        client.connect(path)
        client.sendall(message)
        answer = client.recv(4096)
    if answer:
        fail("a client that is not our helper was answered %r" % answer)
    child.send_signal(signal.SIGTERM)
    status = child.wait(timeout=TIMEOUT)
    if status != 0 or os.path.exists(path):
        fail("after the quit: status %d, port %s" % (status, "left behind" if os.path.exists(path) else "gone"))
    print("prompt port", os.path.basename(path), "refused a stranger and was removed at the quit")


def check_recent_folders():
    """The recent folders come back from the cache folder at the start and go
    back there at the quit; a missing cache folder is made, entries that are
    not arrays of texts are dropped without stopping the start."""
    path = os.path.join(CACHE, "ludra", "RecentFolders.plist")
    # The isolated home is the test's own: its cache folder goes, to be made again.
    if not CACHE.startswith(os.environ["HOME"] + "/"):
        fail("the cache folder %s is outside the isolated home" % CACHE)
    shutil.rmtree(CACHE, ignore_errors=True)
    status, errors = run("--quit-after-launch")
    if status != 0 or not os.path.exists(path):
        fail("a start without a cache folder: status %d, file %s" % (status, os.path.exists(path)), errors)
    if os.stat(os.path.dirname(path)).st_mode & 0o777 != 0o700:
        fail("the cache folder is not private: %o" % os.stat(os.path.dirname(path)).st_mode)
    table = {"joe@ftp.example.com": ["/home/joe", "/home/joe/www"], "@ftp.example.com": ["/pub"],
             "bad@example.com": "not an array", "mixed@example.com": ["/kept", 3]}
    with open(path, "wb") as stream:
        plistlib.dump(table, stream, fmt=plistlib.FMT_BINARY)
    status, errors = run("--quit-after-launch")
    if status != 0:
        fail("a start with a damaged entry ended with status %d" % status, errors)
    with open(path, "rb") as stream:
        data = stream.read()
    if not data.startswith(b"<?xml"):
        fail("the saved file is not XML", repr(data[:40]))
    saved = {key: sorted(value) for key, value in plistlib.loads(data).items()}
    expected = {"joe@ftp.example.com": ["/home/joe", "/home/joe/www"], "@ftp.example.com": ["/pub"],
                "mixed@example.com": ["/kept"]}
    if saved != expected:
        fail("the saved table differs", repr(saved))
    print("recent folders kept across two runs:", ", ".join(sorted(saved)))


def check_launch():
    """Standard error begins with the banner, an empty line and "App
    starting"; the transcript, copied into the log, holds both launch
    lines."""
    os.makedirs(os.path.dirname(DOMAIN), exist_ok=True)
    with open(DOMAIN, "wb") as stream:
        plistlib.dump({"TranscriptInDebugLog": True}, stream)
    status, errors = run("--quit-after-launch")
    if status != 0:
        fail("the launch ended with status %d" % status, errors)
    if not errors.startswith("=== Ludra launching ===\n\nApp starting\n"):
        fail("standard error does not begin with the banner", errors[:200])
    text = log_text()
    running = [line for line in text.splitlines() if " running on Linux " in line]
    launched = [line for line in text.splitlines() if "Launched at " in line and line.endswith(" (local)")]
    if len(running) != 1 or len(launched) != 1:
        fail("the transcript lacks a launch line", text)
    print(running[0].split("transcript info: ")[-1])
    print(launched[0].split("transcript info: ")[-1])


def check_crash_date():
    """After a crash, the next launch records the report's time as
    "lastCrashDate"; nothing records a sent report."""
    status, errors = run_until_signalled(signal.SIGSEGV)
    if status != -signal.SIGSEGV:
        fail("the program ended with status %d, not by SIGSEGV" % status, errors)
    reports = sorted(glob.glob(os.path.join(LOGS, "* trace.txt")), key=os.path.getmtime)
    if not reports:
        fail("the crash left no trace report", errors)
    written = os.path.getmtime(reports[-1])
    status, errors = run("--quit-after-launch")
    if status != 0:
        fail("the launch after the crash ended with status %d" % status, errors)
    with open(DOMAIN, "rb") as stream:
        domain = plistlib.load(stream)
    recorded = domain.get("lastCrashDate")
    if recorded is None:
        fail("no lastCrashDate after the crash", repr(domain))
    if recorded.tzinfo is None:
        recorded = recorded.replace(tzinfo=__import__("datetime").timezone.utc)
    if abs(recorded.timestamp() - written) > 1:
        fail("lastCrashDate %s is not the report's time %f" % (recorded, written))
    if "lastCrashSentDate" in domain:
        fail("a sent date was recorded", repr(domain))
    print("lastCrashDate", recorded.isoformat(), "for", os.path.basename(reports[-1]))


CHECKS = {
    "launch": check_launch,
    "crash-date": check_crash_date,
    "recent-folders": check_recent_folders,
    "quit-signals": check_quit_signals,
    "crash-reports": check_crash_reports,
    "no-display": check_no_display,
    "unwritable-folders": check_unwritable_folders,
    "corrupt-starts": check_corrupt_starts,
    "prompt-port": check_prompt_port,
}

CHECKS[sys.argv[2]]()
