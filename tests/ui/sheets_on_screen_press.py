# Presses the buttons of the demo's sheets by their accessible names through
# AT-SPI, after the demo says it has taken each screenshot, and checks that
# every control of the demo has an accessible name. Exit status 0 when all
# went well; otherwise what failed is on standard error.
import sys
import time

import pyatspi

APPLICATION = "LudraSheetsDemo"
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LINK,
}
# Generous: the first connection to the accessibility bus can be slow.
PATIENCE = 60.0


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def wait_for(find, what):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes under us while sheets open and close
            found = None
        if found is not None:
            return found
        time.sleep(0.05)
    fail("gave up waiting for " + what)


def nodes(root):
    yield root
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APPLICATION:
            return app
    return None


def named(app, name, role=None):
    for node in nodes(app):
        if node.name == name and (role is None or node.getRole() == role):
            return node
    return None


def check_names(app):
    nameless = [node.getRoleName() for node in nodes(app) if node.getRole() in CONTROL_ROLES and not node.name]
    if nameless:
        fail("controls without an accessible name: " + ", ".join(nameless))


def press(app, name):
    button = wait_for(lambda: named(app, name, pyatspi.ROLE_PUSH_BUTTON), "the button " + name)
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def main():
    app = wait_for(application, "the application " + APPLICATION)
    wait_for(lambda: named(app, "shot confirmation-sheet"), "the confirmation sheet's screenshot")
    check_names(app)
    press(app, "Replace")
    wait_for(lambda: named(app, "shot error-sheet"), "the error sheet's screenshot")
    check_names(app)
    press(app, "OK")


main()
