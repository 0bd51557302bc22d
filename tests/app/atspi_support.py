"""What the checks of the real program through AT-SPI share: the scripted
FTP server on a port of its own, a walk over the accessible tree (or over
its controls alone), finding a node by role and name (or an alert by its
words) or an editable field, waiting for something to appear (while nodes
come and go), finding the program on the bus (by name or by process), and
ending the children a check started."""
import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi


def launch_scripted_server(server_program, folder, settings):
    """The scripted FTP server on the settings, its script written in
    folder, listening on a port of its own choosing: (port, server process),
    the server taking connections. A port found free here could be taken by
    another test before the server binds it."""
    script = os.path.join(folder, "script.json")
    port_file = os.path.join(folder, "port")
    with open(script, "w") as out:
        json.dump(dict(settings, port=0, port_file=port_file), out)
    server = subprocess.Popen([sys.executable, server_program, script])

    def reported_port():
        try:
            with open(port_file, encoding="utf-8") as text:
                return int(text.read())
        except FileNotFoundError:
            if server.poll() is not None:
                sys.exit("the scripted server ended (status %d) before taking connections" % server.returncode)
            return None

    try:
        return wait_for("the scripted server's port", reported_port), server
    except SystemExit:
        stop((server,))
        raise


def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def controls(node):
    """The node and what it holds, the rows of tables and trees left out (a
    file browser lists a whole folder)."""
    yield node
    if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE):
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from controls(child)


def named(root, role, name):
    for node in walk(root):
        if node.getRole() == role and node.name == name:
            return node
    return None


def texts(node):
    """The names of the node and of everything inside it, in tree order."""
    return [child.name for child in walk(node) if child.name]


def alert_saying(application, words):
    """The application's alert one of whose texts holds the words, or None."""
    for node in walk(application):
        if node.getRole() == pyatspi.ROLE_ALERT and any(words in text for text in texts(node)):
            return node
    return None


def tolerant(find):
    """find(), or None while a node it walks goes away."""
    def look():
        try:
            return find()
        except Exception:
            return None
    return look


def editable_text(root):
    """The first editable text field under root, or None."""
    for node in walk(root):
        if node.getRole() == pyatspi.ROLE_TEXT and node.getState().contains(pyatspi.STATE_EDITABLE):
            return node
    return None


def wait_for(what, find, limit=60):
    """The first answer of find() that is not None; ends the check when none
    comes within the limit."""
    deadline = time.time() + limit
    while time.time() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit("never appeared: " + what)


def ludra_application():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name in ("ludra", "Ludra"):
            return application
    return None


def application_of(program):
    """The application on the bus of a started process, or None."""
    for application in pyatspi.Registry.getDesktop(0):
        try:
            if application is not None and application.get_process_id() == program.pid:
                return application
        except Exception:
            pass  # an application that has just gone
    return None


def served_folder(names):
    """A temporary folder whose root/sub holds one small file per name:
    (folder, root)."""
    folder = tempfile.mkdtemp()
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, "sub"))
    for name in names:
        with open(os.path.join(root, "sub", name), "w") as out:
            out.write(name + "\n")
    return folder, root


def listed(application, names):
    """The sorted names of the "Files" table's rows once they are exactly
    the names given; None until then."""
    table = named(application, pyatspi.ROLE_TABLE, "Files")
    if table is None:
        return None
    cells = table.queryTable()
    shown = sorted(cells.getAccessibleAt(row, 0).name for row in range(cells.nRows))
    return shown if shown == sorted(names) else None


def start_slow_server(server_program, size, rate):
    """The scripted FTP server serving a folder that holds big.bin (size
    random bytes) to anonymous logins, sending rate bytes a second, so that
    a download lasts, and logging the commands it gets in the folder's
    commands.log: (folder, root, port, server process), the server taking
    connections."""
    folder = tempfile.mkdtemp()
    root = os.path.join(folder, "root")
    os.makedirs(root)
    with open(os.path.join(root, "big.bin"), "wb") as out:
        out.write(os.urandom(size))
    port, server = launch_scripted_server(
        server_program, folder, {"root": root, "throttle": rate, "log": os.path.join(folder, "commands.log")})
    return folder, root, port, server


def start_scripted_server(server_program, folder, root, password):
    """The scripted FTP server serving root to the login "tester", and the
    accessibility bus: (port, server process, bus process), the server
    taking connections."""
    port, server = launch_scripted_server(server_program, folder,
                                          {"root": root, "user": "tester", "password": password})
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    return port, server, bus


def start_and_answer_password(ludra, port, password):
    """The program on ftp://tester@127.0.0.1:PORT/sub/ with the password typed
    into its sheet and OK pressed: (process, application on the bus)."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([ludra, "ftp://tester@127.0.0.1:%d/sub/" % port], env=env)
    application = wait_for("the program on the accessibility bus", ludra_application)
    sheet = wait_for("the password sheet", lambda: named(application, pyatspi.ROLE_DIALOG, "Password"))
    field = wait_for("the password field", lambda: named(sheet, pyatspi.ROLE_PASSWORD_TEXT, "Password"))
    field.queryEditableText().setTextContents(password)
    named(sheet, pyatspi.ROLE_PUSH_BUTTON, "OK").queryAction().doAction(0)
    return program, application


def stop(children):
    """Ends each child that was started (None for one that was not)."""
    for child in children:
        if child is not None:
            child.terminate()
            try:
                child.wait(10)
            except subprocess.TimeoutExpired:
                child.kill()
