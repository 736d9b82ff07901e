"""Tooltips as another X client sees them: GTK 3 shows each one in an override-redirect
top-level window of type _NET_WM_WINDOW_TYPE_TOOLTIP, named only after the program, so its
text is read back by OCR."""

import os
import subprocess
import tempfile
import time

from Xlib import X, display as xdisplay

# The default tooltip delay is 500 ms; a loaded machine needs more.
TOOLTIP_WAIT = 5.0


class TooltipReader:
    """The tooltips of `window`, which draws `scale` device pixels for each logical pixel
    (GDK_SCALE): places on the window are given in logical client pixels."""

    def __init__(self, session, window, scale=1):
        self.session = session
        self.window = window
        self.scale = scale
        self._dpy = xdisplay.Display(session.display)
        self._root = self._dpy.screen().root

    def close(self):
        self._dpy.close()

    def popups(self, on_screen=True):
        """The viewable override-redirect windows at the top of the stack that lie wholly on
        the screen (with `on_screen` false, also those partly on it): [(window, geometry)],
        the geometry's x and y on the root."""
        screen = self._dpy.screen()
        found = []
        for child in self._root.query_tree().children:
            try:
                attrs = child.get_attributes()
                if not attrs.override_redirect or attrs.map_state != X.IsViewable:
                    continue
                if attrs.win_class != X.InputOutput:
                    continue
                geo = child.get_geometry()
            except Exception:  # gone between the listing and the query
                continue
            sw, sh = screen.width_in_pixels, screen.height_in_pixels
            inside = (geo.x >= 0 and geo.y >= 0 and geo.x + geo.width <= sw
                      and geo.y + geo.height <= sh)
            # GTK parks helper windows of its own wholly off the screen: never a tooltip.
            overlaps = (geo.x < sw and geo.y < sh and geo.x + geo.width > 0
                        and geo.y + geo.height > 0)
            if inside or (not on_screen and overlaps):
                found.append((child, geo))
        return found

    def pointer_away(self):
        """Moves the pointer off the program's window, so any tooltip goes; remembers the
        pop-up windows that stay, which are no tooltips of ours. Then waits out GTK's
        browse mode (500 ms after a tooltip hides), in which the next one would show
        almost at once instead of after the usual delay."""
        self.session.run(["xdotool", "mousemove", "0", "0"], check=True)
        time.sleep(0.3)
        deadline = time.monotonic() + TOOLTIP_WAIT
        self._before = {w.id for w, _ in self.popups()}
        while self._before and time.monotonic() < deadline:
            time.sleep(0.1)
            self._before = {w.id for w, _ in self.popups()}
        time.sleep(0.6)

    def new_popups(self, on_screen=True):
        return [(w, g) for w, g in self.popups(on_screen)
                if w.id not in getattr(self, "_before", ())]

    def rest_at(self, x, y, timeout=TOOLTIP_WAIT, on_screen=True):
        """Moves the pointer to logical client (x, y) and waits for a tooltip; returns its
        window and geometry (in device pixels), or None when none shows within `timeout`.
        With `on_screen` false a tooltip that sticks out of the screen counts too."""
        self.window.move_pointer(x * self.scale, y * self.scale)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.new_popups(on_screen):
                time.sleep(0.2)  # let it finish drawing
                shown = self.new_popups(on_screen)
                if shown:
                    return shown[0]
            time.sleep(0.05)
        return None

    def read(self, popup):
        """The text of a tooltip window, by OCR of a grey grab of the part that is on the
        screen, enlarged to three times the size of text at scale 1, dark text on light
        whatever the theme draws (GTK 3's default theme draws light text on dark)."""
        win, geo = popup
        screen = self._dpy.screen()
        left, top = max(0, -geo.x), max(0, -geo.y)
        width = min(geo.width, screen.width_in_pixels - geo.x) - left
        height = min(geo.height, screen.height_in_pixels - geo.y) - top
        image = win.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        if isinstance(data, str):
            data = data.encode("latin-1")
        stride = len(data) // height
        grey = bytearray()
        for y in range(height):
            row = data[y * stride:y * stride + width * 4]
            grey += bytes((row[i] + row[i + 1] + row[i + 2]) // 3
                          for i in range(0, len(row), 4))
        if grey and sum(grey) < 128 * len(grey):
            grey = bytearray(255 - v for v in grey)
        with tempfile.TemporaryDirectory(prefix="plovik-ocr-") as tmp:
            pgm = os.path.join(tmp, "tip.pgm")
            png = os.path.join(tmp, "tip.png")
            with open(pgm, "wb") as f:
                f.write(b"P5 %d %d 255\n" % (width, height) + bytes(grey))
            enlarge = f"{300 / self.scale:g}%"
            subprocess.run(["convert", pgm, "-filter", "Catrom", "-resize", enlarge, png],
                           check=True, timeout=30)
            # One thread: tesseract's own thread pool slows it down many times over on a
            # loaded machine with few cores.
            out = subprocess.run(["tesseract", png, "-", "--psm", "6"], capture_output=True,
                                 text=True, timeout=60,
                                 env=dict(os.environ, OMP_THREAD_LIMIT="1"))
        return out.stdout

    def read_at(self, x, y):
        """Moves the pointer away and back to (x, y); the tooltip text there, or None."""
        self.pointer_away()
        popup = self.rest_at(x, y)
        return None if popup is None else self.read(popup)
