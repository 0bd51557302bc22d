"""What the checks of the real program do straight on the X server: save a
part of the screen as a PNG, move the pointer or click at a point (XTest),
press keys, name the window in front at a point, ask a window to close as a
window manager's close button does (WM_DELETE_WINDOW), and tell which window
a dialog belongs to."""
import ctypes
import os
import struct
import sys
import zlib


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33


def _x11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XGetTransientForHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    return x11


def save_screenshot(path, x, y, width, height):
    x11 = _x11()
    display = x11.XOpenDisplay(None)
    image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, width, height, 0xFFFFFFFF, 2)
    if not image or image.contents.bits_per_pixel != 32:
        sys.exit("the screen could not be read")
    line = image.contents.bytes_per_line
    raw = ctypes.string_at(image.contents.data, line * height)
    x11.XCloseDisplay(display)
    rows = b""
    for row in range(height):
        pixels = raw[row * line:row * line + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        rows += b"\0" + bytes(rgb)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def move_pointer(x, y):
    """Moves the pointer to a point of the screen, pressing nothing (a window
    manager that focuses the window under the pointer then focuses it)."""
    x11 = _x11()
    xtest = ctypes.CDLL("libXtst.so.6")
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    xtest.XTestFakeMotionEvent(display, -1, x, y, 0)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


def click(x, y):
    """A press and release of the first mouse button at a point of the screen."""
    x11 = _x11()
    xtest = ctypes.CDLL("libXtst.so.6")
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    xtest.XTestFakeMotionEvent(display, -1, x, y, 0)
    xtest.XTestFakeButtonEvent(display, 1, 1, 0)
    xtest.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


def _windows_titled(x11, display, window, title):
    name = ctypes.c_char_p()
    if x11.XFetchName(display, window, ctypes.byref(name)) and name.value is not None:
        # The system may add the program's name after the window's own title.
        found = name.value.decode("utf-8", "replace").startswith(title)
        x11.XFree(name)
        if found:
            yield window
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
        return
    kids = [children[index] for index in range(count.value)]
    if children:
        x11.XFree(children)
    for kid in kids:
        yield from _windows_titled(x11, display, kid, title)


def close_window(title):
    """Sends WM_DELETE_WINDOW to every window whose title starts so; the
    number sent to."""
    x11 = _x11()
    display = x11.XOpenDisplay(None)
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    sent = 0
    for window in list(_windows_titled(x11, display, x11.XDefaultRootWindow(display), title)):
        event = XEvent()
        event.client.type = CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = protocols
        event.client.format = 32
        event.client.data[0] = delete
        event.client.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        sent += 1
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return sent


def transient_for(title):
    """The title of the window that the first window whose title starts so
    is transient for (WM_TRANSIENT_FOR), as a window manager keeps a sheet
    with its window; None when it names none or one without a title."""
    x11 = _x11()
    display = x11.XOpenDisplay(None)
    owner_title = None
    for window in _windows_titled(x11, display, x11.XDefaultRootWindow(display), title):
        owner = ctypes.c_ulong()
        if x11.XGetTransientForHint(display, window, ctypes.byref(owner)) and owner.value:
            name = ctypes.c_char_p()
            if x11.XFetchName(display, owner.value, ctypes.byref(name)) and name.value is not None:
                owner_title = name.value.decode("utf-8", "replace")
                x11.XFree(name)
        break
    x11.XCloseDisplay(display)
    return owner_title


def title_at(x, y):
    """The title of the program window in front at a point of the screen
    (the window a person sees there), or None."""
    x11 = _x11()
    x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_ulong)]
    display = x11.XOpenDisplay(None)
    root = x11.XDefaultRootWindow(display)
    at_x, at_y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x11.XTranslateCoordinates(display, root, root, x, y, ctypes.byref(at_x), ctypes.byref(at_y), ctypes.byref(child))
    title = None
    # The frame a window manager put around the window holds it.
    for window in ([child.value] if child.value else []):
        stack = [window]
        while stack and title is None:
            current = stack.pop()
            name = ctypes.c_char_p()
            if x11.XFetchName(display, current, ctypes.byref(name)) and name.value is not None:
                title = name.value.decode("utf-8", "replace")
                x11.XFree(name)
                break
            parent, children, count = ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            if x11.XQueryTree(display, current, ctypes.byref(ctypes.c_ulong()), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)):
                stack.extend(children[index] for index in range(count.value))
                if children:
                    x11.XFree(children)
    x11.XCloseDisplay(display)
    return title


def key(keysym, down):
    """A press (down true) or a release of the key of the named keysym
    ("Alt_L"), which stays held for the whole display until released."""
    x11 = _x11()
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtest = ctypes.CDLL("libXtst.so.6")
    xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(keysym.encode()))
    xtest.XTestFakeKeyEvent(display, code, 1 if down else 0, 0)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    # For test programs in other languages: "key Alt_L down" or "key Alt_L up".
    if len(sys.argv) == 4 and sys.argv[1] == "key" and sys.argv[3] in ("down", "up"):
        key(sys.argv[2], sys.argv[3] == "down")
    else:
        sys.exit("usage: x11_support.py key KEYSYM down|up")
