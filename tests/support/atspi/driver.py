#!/usr/bin/python3
# A small AT-SPI agent for the end-to-end tests: it drives one application, found by its process
# id, the way assistive technology does, and speaks JSON lines on standard input and output.
#
# Every request is one object with "op"; every answer is one object with "ok" (and "error" when
# false). Every wait has a deadline ("timeout", seconds); while it waits the agent handles the
# accessibility events, so a change is seen as soon as the application announces it.
#
#   {"op": "attach", "pid": 123, "timeout": 30}             the application appears on the bus
#   {"op": "find", "role": "push button", "name": "Sign in"}  a showing element with that role (its name,
#                                                            description, and whether it is enabled)
#   {"op": "press", "role": "push button", "name": "Sign in"} ... and do its first action
#   (find, press and the rest take "within": {"role": "dialog", "name": "..."} to look only in there)
#   {"op": "setText", "role": "password text", "name": "Password", "text": "..."}
#   {"op": "waitName", "name": "The email or password is wrong."}  any showing element's name or text
#   {"op": "names"}                                          names and texts of everything showing
#   {"op": "states", "role": "push button", "name": "Inbox"} the states of a showing element
#   {"op": "select", "role": "list item", "name": "..."}      select an item of a list or table
#   {"op": "scroll", "role": "list", "name": "Entries", "clicks": 3}  the mouse wheel over it (down)
#   {"op": "close"}                                          the window manager's close request
#   {"op": "waitUnmapped"}                                   no window of the application is mapped
#   {"op": "waitMapped"}                                     a window of the application is mapped
#   {"op": "windowIcon"}                                     the sizes of a mapped window's icon (_NET_WM_ICON), once it has one
#   {"op": "extents", "role": "dialog", "name": "..."}       a showing element's place on the screen (x, y, width, height)
#   {"op": "keys", "keys": ["Control_L", "q"]}               presses the keys in order and lets them go in reverse
#   {"op": "clickAt", "x": 10, "y": 10}                      a click of the first mouse button there
#   {"op": "clickTrayIcon"}                                  a click on the application's icon in an XEmbed tray
#   {"op": "managedWindows"}                                 the application's windows the window manager lists
#                                                            (_NET_CLIENT_LIST, what task bars show): title, states
#   {"op": "resizeWindow", "width": 960, "height": 600}      asks for the size of the application's main window
#   {"op": "windowExtents"}                                  the main window's place on the screen
#   {"op": "waitGone", "role": "window", "name": "..."}      no showing element with that role and name
#   {"op": "beyond", "x": 0, "width": 960}                   the showing elements (pop-up menus aside) that
#                                                            reach sideways beyond that span of the screen,
#                                                            and every horizontal scroll bar showing
#
# The application's windows are its top-level windows, also inside a window manager's frames; the
# icon it lends to an XEmbed tray is none of them.
#
# "name" matches an element's accessible name exactly, or "nameStarts" its beginning.
# Run with the system's python3 (/usr/bin/python3), which has the GObject bindings.
import ctypes
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

Atspi.init()
context = GLib.MainContext.default()
application = None
application_pid = None

# Events that may change what a lookup finds; the handler only wakes the waiting loop, and keeps
# the pop-up menus it hears of: Qt lists no pop-up window among the application's children, so a
# menu opened from a tool button is found only through the events it sends when it shows.
changes = 0
popups = []


def on_event(event):
    global changes
    changes += 1
    try:
        source = event.source
        if source is not None and source.get_role_name() == "popup menu" and source not in popups:
            popups.append(source)
    except GLib.Error:
        pass


listener = Atspi.EventListener.new(on_event)
for kind in ("object:children-changed", "object:state-changed", "object:property-change",
             "object:text-changed", "window:"):
    listener.register(kind)


def pump(until):
    """Handles pending events, then waits for the next one (or a short while) before until."""
    while context.pending():
        context.iteration(False)
    left = until - time.monotonic()
    if left <= 0:
        return
    seen = changes
    fired = []
    source = GLib.timeout_add(int(min(left, 0.25) * 1000) + 1, lambda: fired.append(True) or False)
    while not fired and changes == seen:
        context.iteration(True)
    if not fired:
        GLib.source_remove(source)


def wait_for(probe, timeout, what):
    until = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except GLib.Error:
            found = None  # an element went away while it was read
        if found is not None:
            return found
        if time.monotonic() >= until:
            raise LookupError("timed out after %gs waiting for %s" % (timeout, what))
        pump(until)


def showing(element):
    states = element.get_state_set()
    return states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)


def walk(element, depth=0):
    """Every showing element below element (element included), depth first; below the
    application, also in the pop-up menus it showed."""
    if depth > 60 or element is None:
        return
    if depth > 0 and not showing(element):
        return
    yield element
    for index in range(element.get_child_count()):
        yield from walk(element.get_child_at_index(index), depth + 1)
    if depth == 0 and element == application:
        for popup in list(popups):
            try:
                if showing(popup):
                    yield from walk(popup, 1)
            except GLib.Error:
                popups.remove(popup)  # it went away


def text_of(element):
    try:
        if "Text" in element.get_interfaces():
            return Atspi.Text.get_text(element, 0, -1)
    except GLib.Error:
        pass
    return ""


def matches(element, request):
    if "role" in request and element.get_role_name() != request["role"]:
        return False
    name = element.get_name() or ""
    if "name" in request and name != request["name"]:
        return False
    if "nameStarts" in request and not name.startswith(request["nameStarts"]):
        return False
    return True


def find(request):
    if application is None:
        raise LookupError("no application attached")

    # "within": only below the first showing element that matches it (a dialog, say).
    root = find(request["within"]) if "within" in request else application

    def probe():
        for element in walk(root):
            if matches(element, request):
                return element
        return None

    return wait_for(probe, request.get("timeout", 20), json.dumps({k: v for k, v in request.items() if k != "op"}))


def attach(request):
    global application, application_pid
    pid = int(request["pid"])

    def probe():
        desktop = Atspi.get_desktop(0)
        if desktop is None:
            return None  # the accessibility bus or its registry is still starting
        for index in range(desktop.get_child_count()):
            candidate = desktop.get_child_at_index(index)
            if candidate is not None and candidate.get_process_id() == pid:
                return candidate
        return None

    application = wait_for(probe, request.get("timeout", 30), "the application of process %d" % pid)
    application_pid = pid
    # Read everything afresh: the application's tree changes under the tests.
    application.set_cache_mask(Atspi.Cache.NONE)
    return {"name": application.get_name()}


def press(request):
    element = find(request)
    if not element.get_state_set().contains(Atspi.StateType.ENABLED):
        wait_for(lambda: True if element.get_state_set().contains(Atspi.StateType.ENABLED) else None,
                 request.get("timeout", 20), "%s to be enabled" % element.get_name())
    if element.get_n_actions() < 1:
        raise LookupError("%s has no action" % element.get_name())
    element.do_action(0)
    return {}


def set_text(request):
    element = find(request)
    if "EditableText" not in element.get_interfaces():
        raise LookupError("%s takes no text" % element.get_name())
    if not Atspi.EditableText.set_text_contents(element, request["text"]):
        raise LookupError("%s refused the text" % element.get_name())
    return {}


def wait_name(request):
    wanted = request["name"]

    def probe():
        for element in walk(application):
            if (element.get_name() or "") == wanted or wanted in text_of(element):
                return element
        return None

    wait_for(probe, request.get("timeout", 20), repr(wanted))
    return {}


def select(request):
    element = find(request)
    parent = element.get_parent()
    row = element.get_index_in_parent()
    if parent is not None and "Table" in parent.get_interfaces():
        if Atspi.Table.add_row_selection(parent, row):
            return {}
    if parent is not None and "Selection" in parent.get_interfaces():
        if Atspi.Selection.select_child(parent, row):
            return {}
    raise LookupError("%s could not be selected" % element.get_name())


def scroll(request):
    """Turns the mouse wheel over the middle of a showing element: "clicks" steps down (up when negative)."""
    element = find(request)
    box = Atspi.Component.get_extents(element, Atspi.CoordType.SCREEN)
    clicks = int(request.get("clicks", 1))
    for _ in range(abs(clicks)):
        Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b5c" if clicks > 0 else "b4c")
        pump(time.monotonic() + 0.05)
    return {}


def names(request):
    found = []
    for element in walk(application):
        entry = {"role": element.get_role_name(), "name": element.get_name() or ""}
        text = text_of(element)
        if text and text != entry["name"]:
            entry["text"] = text
        found.append(entry)
    return {"names": found}


def states(request):
    element = find(request)
    state_set = element.get_state_set()
    found = [kind.value_nick for kind in Atspi.StateType.__enum_values__.values()
             if kind != Atspi.StateType.LAST_DEFINED and state_set.contains(kind)]
    return {"role": element.get_role_name(), "states": sorted(found)}


# The window side, through Xlib: what a window manager does when the user closes a window.
class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


xlib = None
display = None
# A window may be destroyed between listing the root's children and reading one of them; Xlib's
# own handler would end the agent for that BadWindow. Ignored, the call reports its failure.
XErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = XErrorHandler(lambda dpy, event: 0)


def x11():
    global xlib, display
    if display is None:
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                    ctypes.POINTER(ctypes.c_uint)]
        xlib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                            ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                            ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.POINTER(XEvent)]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XFree.argtypes = [ctypes.c_void_p]
        xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                               ctypes.POINTER(ctypes.c_ulong)]
        xlib.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        xlib.XStringToKeysym.restype = ctypes.c_ulong
        xlib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XGetAtomName.restype = ctypes.c_void_p
        xlib.XSetErrorHandler.argtypes = [XErrorHandler]
        xlib.XSetErrorHandler.restype = ctypes.c_void_p
        xlib.XSetErrorHandler(ignore_errors)
        display = xlib.XOpenDisplay(None)
        if not display:
            raise LookupError("cannot open the X display")
    return xlib, display


def window_property(window, name, kind=0):
    """The 32-bit items of a window's property (AnyPropertyType by default); none when it has none."""
    lib, dpy = x11()
    atom = lib.XInternAtom(dpy, name, 0)
    actual, form = ctypes.c_ulong(), ctypes.c_int()
    items, rest = ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.POINTER(ctypes.c_ubyte)()
    if lib.XGetWindowProperty(dpy, window, atom, 0, 1 << 16, 0, kind, ctypes.byref(actual), ctypes.byref(form),
                              ctypes.byref(items), ctypes.byref(rest), ctypes.byref(data)) != 0:
        return None
    values = None
    if data and actual.value != 0:
        if form.value == 32:
            longs = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
            values = [longs[i] for i in range(items.value)]
        elif form.value == 8:
            values = bytes(data[i] for i in range(items.value))
    if data:
        lib.XFree(data)
    return values


def children_of(window):
    lib, dpy = x11()
    parent, root_return = ctypes.c_ulong(), ctypes.c_ulong()
    children = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_uint()
    if not lib.XQueryTree(dpy, window, ctypes.byref(root_return), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
        return []
    found = [children[index] for index in range(count.value)]
    if children:
        lib.XFree(children)
    return found


def is_viewable(window):
    lib, dpy = x11()
    attributes = XWindowAttributes()
    return bool(lib.XGetWindowAttributes(dpy, window, ctypes.byref(attributes))) and attributes.map_state == 2


def application_windows(embedded=False):
    """The top-level windows of the attached process that are mapped (viewable): the root's children
    (all of them without a window manager, the override-redirect ones with one) and the clients the
    window manager lists. With embedded, instead the ones it lends to an XEmbed tray: found deeper
    in the tree, and neither of those."""
    lib, dpy = x11()
    root = lib.XDefaultRootWindow(dpy)

    def ours(window):
        owner = window_property(window, b"_NET_WM_PID", 6)
        return bool(owner) and owner[0] == application_pid

    top = set(window for window in children_of(root) if ours(window))
    if window_property(root, b"_NET_SUPPORTING_WM_CHECK"):
        top |= set(window for window in (window_property(root, b"_NET_CLIENT_LIST") or []) if ours(window))
    if not embedded:
        return [window for window in top if is_viewable(window)]
    found = []

    def visit(window, depth):
        if window not in top and ours(window) and is_viewable(window):
            found.append(window)
            return
        if depth < 5:
            for child in children_of(window):
                visit(child, depth + 1)

    visit(root, 0)
    return found


def root_place(window):
    """Where a window lies on the screen: x, y, width, height."""
    lib, dpy = x11()
    attributes = XWindowAttributes()
    if not lib.XGetWindowAttributes(dpy, window, ctypes.byref(attributes)):
        raise LookupError("the window went away")
    x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    lib.XTranslateCoordinates(dpy, window, lib.XDefaultRootWindow(dpy), 0, 0, ctypes.byref(x), ctypes.byref(y),
                              ctypes.byref(child))
    return x.value, y.value, attributes.width, attributes.height


def main_window(request):
    """The largest mapped window of the application: its main window."""
    windows = wait_for(lambda: application_windows() or None, request.get("timeout", 20), "a mapped window")
    return max(windows, key=lambda window: root_place(window)[2] * root_place(window)[3])


def close(request):
    lib, dpy = x11()
    windows = wait_for(lambda: application_windows() or None, request.get("timeout", 20), "a mapped window")
    protocols = lib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    delete = lib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    for window in windows:
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = delete
        event.xclient.data[1] = 0  # CurrentTime
        lib.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    lib.XFlush(dpy)
    return {"windows": len(windows)}


def wait_unmapped(request):
    wait_for(lambda: True if not application_windows() else None, request.get("timeout", 20),
             "every window to be unmapped")
    return {}


def wait_mapped(request):
    wait_for(lambda: True if application_windows() else None, request.get("timeout", 20), "a mapped window")
    return {}


def window_icon(request):
    """The [width, height] of each picture in the icon property of a mapped window of the application,
    once it has one (the window may be mapped before its icon is set); none after the timeout."""
    timeout = request.get("timeout", 20)
    windows = wait_for(lambda: application_windows() or None, timeout, "a mapped window")
    try:
        sizes = wait_for(lambda: icon_sizes(windows[0]) or None, timeout, "the window's icon")
    except LookupError:
        sizes = []
    return {"sizes": sizes}


def icon_sizes(window):
    lib, dpy = x11()
    icon_atom = lib.XInternAtom(dpy, b"_NET_WM_ICON", 0)
    kind, form = ctypes.c_ulong(), ctypes.c_int()
    items, rest = ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.POINTER(ctypes.c_ubyte)()
    if lib.XGetWindowProperty(dpy, window, icon_atom, 0, 1 << 22, 0, 6, ctypes.byref(kind), ctypes.byref(form),
                              ctypes.byref(items), ctypes.byref(rest), ctypes.byref(data)) != 0:
        raise LookupError("the icon property could not be read")
    sizes = []
    if data and form.value == 32:
        values = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
        at = 0
        while at + 2 <= items.value:
            width, height = values[at], values[at + 1]
            sizes.append([width, height])
            at += 2 + width * height
    if data:
        lib.XFree(data)
    return sizes


def extents(request):
    box = Atspi.Component.get_extents(find(request), Atspi.CoordType.SCREEN)
    return {"x": box.x, "y": box.y, "width": box.width, "height": box.height}


def keys(request):
    """Presses the named keys (X keysym names) in order, then lets them go in reverse: a shortcut."""
    lib, dpy = x11()
    codes = []
    for name in request["keys"]:
        code = lib.XKeysymToKeycode(dpy, lib.XStringToKeysym(name.encode()))
        if not code:
            raise LookupError("no key for %s" % name)
        codes.append(code)
    for code in codes:
        Atspi.generate_keyboard_event(code, None, Atspi.KeySynthType.PRESS)
    for code in reversed(codes):
        Atspi.generate_keyboard_event(code, None, Atspi.KeySynthType.RELEASE)
    return {}


def click_at(request):
    Atspi.generate_mouse_event(int(request["x"]), int(request["y"]), "b1c")
    return {}


def click_tray_icon(request):
    icons = wait_for(lambda: application_windows(embedded=True) or None, request.get("timeout", 20),
                     "the application's icon in a tray")
    x, y, width, height = root_place(icons[0])
    Atspi.generate_mouse_event(x + width // 2, y + height // 2, "b1c")
    return {"x": x, "y": y, "width": width, "height": height}


def atom_name(atom):
    lib, dpy = x11()
    name = lib.XGetAtomName(dpy, atom)
    if not name:
        return ""
    text = ctypes.cast(name, ctypes.c_char_p).value.decode()
    lib.XFree(name)
    return text


def managed_windows(request):
    lib, dpy = x11()
    listed = window_property(lib.XDefaultRootWindow(dpy), b"_NET_CLIENT_LIST") or []
    found = []
    for window in listed:
        owner = window_property(window, b"_NET_WM_PID", 6)
        if not owner or owner[0] != application_pid:
            continue
        title = window_property(window, b"_NET_WM_NAME") or window_property(window, b"WM_NAME") or b""
        states = [atom_name(atom) for atom in (window_property(window, b"_NET_WM_STATE") or [])]
        found.append({"title": title.decode("utf-8", "replace"), "states": states})
    return {"windows": found}


def resize_window(request):
    lib, dpy = x11()
    lib.XResizeWindow(dpy, main_window(request), int(request["width"]), int(request["height"]))
    lib.XFlush(dpy)
    return {}


def window_extents(request):
    x, y, width, height = root_place(main_window(request))
    return {"x": x, "y": y, "width": width, "height": height}


def wait_gone(request):
    def probe():
        for element in walk(application):
            if matches(element, request):
                return None
        return True

    wait_for(probe, request.get("timeout", 20), "no %s" % json.dumps({k: v for k, v in request.items() if k != "op"}))
    return {}


def beyond(request):
    left, right = request["x"], request["x"] + request["width"]
    found = []
    elements = (element for index in range(application.get_child_count())
                for element in walk(application.get_child_at_index(index), 1))
    for element in elements:
        try:
            box = Atspi.Component.get_extents(element, Atspi.CoordType.SCREEN)
            horizontal = element.get_state_set().contains(Atspi.StateType.HORIZONTAL)
        except GLib.Error:
            continue  # it went away, or it has no place
        role = element.get_role_name()
        if box.width <= 0:
            continue
        if box.x < left or box.x + box.width > right or (role == "scroll bar" and horizontal):
            found.append({"role": role, "name": element.get_name() or "", "x": box.x, "width": box.width})
    return {"elements": found}


def found(request):
    element = find(request)
    return {"name": element.get_name(), "description": element.get_description() or "",
            "enabled": element.get_state_set().contains(Atspi.StateType.ENABLED)}


operations = {"attach": attach, "find": found, "press": press, "setText": set_text,
              "waitName": wait_name, "names": names, "scroll": scroll, "states": states, "select": select, "close": close, "waitUnmapped": wait_unmapped,
              "waitMapped": wait_mapped, "windowIcon": window_icon, "extents": extents, "keys": keys,
              "clickAt": click_at, "clickTrayIcon": click_tray_icon, "managedWindows": managed_windows,
              "resizeWindow": resize_window, "windowExtents": window_extents, "waitGone": wait_gone,
              "beyond": beyond}


def main():
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            request = json.loads(line)
            answer = operations[request["op"]](request)
            answer["ok"] = True
        except Exception as error:  # every failure goes back to the test as data
            answer = {"ok": False, "error": "%s: %s" % (type(error).__name__, error)}
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
