"""The program's window as another X client sees it."""

import subprocess
import time

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent


class Window:
    def __init__(self, session, wid):
        self.session = session
        self.wid = wid
        self._dpy = xdisplay.Display(session.display)
        self._win = self._dpy.create_resource_object("window", wid)

    def close_connection(self):
        self._dpy.close()
        if self._ping_dpy is not None:
            self._ping_dpy.close()
            self._ping_dpy = None

    _ping_dpy = None
    _ping_stamp = 0

    def round_trip(self, timeout=10.0):
        """Returns once the program has handled every X event sent to it before this call:
        the clicks and keys of xdotool (which syncs before it exits) included. It sends the
        window a _NET_WM_PING, which GDK answers to the root window only after it has
        dispatched the events queued ahead of it. `timeout` is only the guard against a
        program that never answers."""
        if self._ping_dpy is None:
            self._ping_dpy = xdisplay.Display(self.session.display)
            # The answer goes to the root window for its substructure listeners.
            self._ping_dpy.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        dpy = self._ping_dpy
        protocols = dpy.intern_atom("WM_PROTOCOLS")
        ping = dpy.intern_atom("_NET_WM_PING")
        Window._ping_stamp += 1
        stamp = Window._ping_stamp
        win = dpy.create_resource_object("window", self.wid)
        win.send_event(xevent.ClientMessage(window=win, client_type=protocols,
                                            data=(32, [ping, stamp, self.wid, 0, 0])),
                       event_mask=0)
        dpy.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while dpy.pending_events():
                e = dpy.next_event()
                if (e.type == X.ClientMessage and e.client_type == protocols
                        and e.data[1][0] == ping and e.data[1][1] == stamp):
                    return
            time.sleep(0.002)
        raise AssertionError("the program never answered a ping")

    def _atom(self, name):
        return self._dpy.intern_atom(name)

    def prop(self, name, type_=X.AnyPropertyType):
        reply = self._win.get_full_property(self._atom(name), type_)
        return None if reply is None else reply.value

    def title(self):
        value = self.prop("_NET_WM_NAME", self._atom("UTF8_STRING"))
        if value is None:
            return None
        return value.decode("utf-8") if isinstance(value, bytes) else str(value)

    def state(self):
        value = self.prop("_NET_WM_STATE", Xatom.ATOM) or []
        return {self._dpy.get_atom_name(a) for a in value}

    def motif_hints(self):
        """(flags, functions, decorations) of _MOTIF_WM_HINTS."""
        value = self.prop("_MOTIF_WM_HINTS")
        return None if value is None else tuple(value[:3])

    def size_hints(self):
        """min and max size from WM_NORMAL_HINTS, or None where unset."""
        value = self.prop("WM_NORMAL_HINTS", Xatom.WM_SIZE_HINTS)
        if value is None:
            return None
        flags = value[0]
        p_min, p_max = 1 << 4, 1 << 5
        return {
            "min": (value[5], value[6]) if flags & p_min else None,
            "max": (value[7], value[8]) if flags & p_max else None,
        }

    def wait_ready(self, timeout=15.0):
        """Waits for the program's first activation, seen as the list that the first tick
        after it draws: until then every row is blank, and afterwards there is always
        something in them (names, or "no serial ports found"). From then on the port list
        exists and clicks are served. (The size hints cannot tell: the window carries its
        fixed size from the start.)"""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rows = self.pixels()[3:]
            if any(p != (255, 255, 255) for row in rows for p in row):
                return
            time.sleep(0.02)
        raise AssertionError("the window was never activated")

    def geometry(self):
        """(x, y, width, height) of the client area on the screen."""
        geo = self._win.get_geometry()
        root = self._dpy.screen().root
        pos = root.translate_coords(self._win, 0, 0)
        return pos.x, pos.y, geo.width, geo.height

    def wait_title(self, predicate, timeout=10.0):
        deadline = time.monotonic() + timeout
        title = None
        while time.monotonic() < deadline:
            title = self.title()
            if title is not None and predicate(title):
                return title
            time.sleep(0.02)
        raise AssertionError(f"title never matched; last was {title!r}")

    def pixels(self):
        """The client area as rows of (r, g, b). Read straight from the X server, which is
        fast enough (a millisecond or two) to catch a highlight that lasts one tick."""
        geo = self._win.get_geometry()
        w, h = geo.width, geo.height
        image = self._win.get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        if isinstance(data, str):
            data = data.encode("latin-1")
        stride = len(data) // h
        if stride < w * 4:
            raise AssertionError(f"unexpected image format: {len(data)} bytes for {w}x{h}")
        # 24-bit visuals come as 32-bit pixels, blue first.
        return [[(data[y * stride + x * 4 + 2], data[y * stride + x * 4 + 1],
                  data[y * stride + x * 4]) for x in range(w)] for y in range(h)]

    def count_colour(self, rgb, y0=0, y1=None):
        """How many pixels of client rows y0..y1-1 are exactly `rgb`: a cheap read of a
        few rows, quick enough to poll for something that shows for one tick."""
        geo = self._win.get_geometry()
        y1 = geo.height if y1 is None else min(y1, geo.height)
        if y1 <= y0:
            return 0
        data = self._win.get_image(0, y0, geo.width, y1 - y0, X.ZPixmap, 0xFFFFFFFF).data
        if isinstance(data, str):
            data = data.encode("latin-1")
        r, g, b = rgb
        # 32-bit pixels, blue first (see pixels).
        return sum(1 for pb, pg, pr in zip(data[0::4], data[1::4], data[2::4])
                   if pr == r and pg == g and pb == b)

    def screenshot(self, path):
        subprocess.run(["import", "-window", hex(self.wid), path], env=self.session.env,
                       check=True, timeout=20)

    def click(self, x, y, button=1):
        """Moves the pointer to client (x, y) and clicks."""
        self.session.run(["xdotool", "mousemove", "--window", str(self.wid), str(x), str(y),
                          "click", str(button)], check=True)

    def wheel(self, x, y, buttons):
        """Moves the pointer to client (x, y) and clicks `buttons` one after the other in
        one run of xdotool, a burst: 4 and 5 are a notch of the wheel away from and towards
        the user, 6 and 7 a notch sideways."""
        clicks = [arg for button in buttons for arg in ("click", str(button))]
        self.session.run(["xdotool", "mousemove", "--window", str(self.wid), str(x), str(y),
                          *clicks], check=True)

    def click_now(self, x, y, button=1):
        """Clicks at client (x, y) through XTest on this connection, so that pixels read
        right after it see what the click caused (starting xdotool takes up to 100 ms, as
        long as a one-tick flash lasts)."""
        from Xlib.ext import xtest
        pos = self._dpy.screen().root.translate_coords(self._win, x, y)
        xtest.fake_input(self._dpy, X.MotionNotify, x=pos.x, y=pos.y)
        xtest.fake_input(self._dpy, X.ButtonPress, button)
        xtest.fake_input(self._dpy, X.ButtonRelease, button)
        self._dpy.sync()

    def move_pointer(self, x, y):
        """Moves the pointer to client (x, y)."""
        self.session.run(["xdotool", "mousemove", "--window", str(self.wid), str(x), str(y)],
                         check=True)

    def key(self, *keys):
        """Types `keys` as a keyboard does: the window takes the input focus, and the keys
        come through XTest. (GTK 3 reads keys through the X Input extension and passes over
        key events that another client sends to the window.)"""
        self.session.run(["xdotool", "windowfocus", "--sync", str(self.wid)], check=True)
        self.session.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)

    def activate(self):
        self.session.run(["xdotool", "windowactivate", "--sync", str(self.wid)])


def find_client_window(session, pid, timeout=15.0):
    """The id of the managed top-level window of process `pid`, once it is mapped."""
    dpy = xdisplay.Display(session.display)
    try:
        root = dpy.screen().root
        client_list = dpy.intern_atom("_NET_CLIENT_LIST")
        wm_pid = dpy.intern_atom("_NET_WM_PID")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            reply = root.get_full_property(client_list, Xatom.WINDOW)
            for wid in (reply.value if reply else []):
                win = dpy.create_resource_object("window", wid)
                p = win.get_full_property(wm_pid, Xatom.CARDINAL)
                if p is not None and p.value[0] == pid:
                    if win.get_attributes().map_state == X.IsViewable:
                        return wid
            time.sleep(0.02)
    finally:
        dpy.close()
    raise AssertionError(f"no mapped window for pid {pid}")
