"""The program's window in a sway session without Xwayland, as a Wayland client sees it:
its place from sway's tree, its pixels from the compositor's screen copy (grim)."""

import os
import subprocess
import tempfile
import time

from .pixels import AQUA, WHITE


class NativeWindow:
    """The sway view of process `pid` in `session`."""

    def __init__(self, session, pid):
        self.session = session
        self.pid = pid

    def node(self):
        found = self.session.view_of(self.pid)
        if found is None:
            raise AssertionError(f"sway shows no window of process {self.pid}")
        return found[0]

    def geometry(self):
        """(x, y, width, height) of the client area on the output: sway's frame (`rect`)
        and the client inside it (`window_rect`, relative to the frame)."""
        node = self.node()
        frame, inside = node["rect"], node["window_rect"]
        return (frame["x"] + inside["x"], frame["y"] + inside["y"], inside["width"],
                inside["height"])

    def pixels(self):
        """The client area as the compositor shows it: rows of (r, g, b)."""
        x, y, w, h = self.geometry()
        shot = self.session.wayland_client(["grim", "-g", f"{x},{y} {w}x{h}", "-t", "ppm", "-"])
        if shot.returncode != 0:
            raise AssertionError(f"grim: {shot.stderr.decode(errors='replace')}")
        return _ppm_rows(shot.stdout)

    def text_around(self, margin):
        """What OCR reads on the output within `margin` pixels around the window's client
        area: light text on GTK's dark tooltips, read negated and enlarged."""
        x, y, w, h = self.geometry()
        x0, y0 = max(0, x - margin), max(0, y - margin)
        x1 = min(self.session.width, x + w + margin)
        y1 = min(self.session.height, y + h + margin)
        shot = self.session.wayland_client(["grim", "-g", f"{x0},{y0} {x1 - x0}x{y1 - y0}", "-"])
        if shot.returncode != 0:
            raise AssertionError(f"grim: {shot.stderr.decode(errors='replace')}")
        with tempfile.TemporaryDirectory(prefix="plovik-ocr-") as tmp:
            png = os.path.join(tmp, "around.png")
            with open(png, "wb") as f:
                f.write(shot.stdout)
            subprocess.run(["convert", png, "-negate", "-filter", "Catrom", "-resize", "200%",
                            png], check=True, timeout=30)
            out = subprocess.run(["tesseract", png, "-", "--psm", "11"], capture_output=True,
                                 text=True, timeout=60)
        return " ".join(out.stdout.split())

    def wait_ready(self, timeout=15.0):
        """Waits for the first activation, seen as the list the first tick after it draws
        (see Window.wait_ready). Seen on the screen, it also means sway shows the window
        where its tree says, so the pointer finds it there."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                rows = self.pixels()[3:]
            except AssertionError:  # not mapped yet
                rows = []
            # Each read is a screen grab of its own, which paces the loop.
            if any(p != WHITE for row in rows for p in row):
                return
        raise AssertionError("the window was never activated")

    def flash_seen(self, timeout):
        """Whether the aqua highlight of a click shows within `timeout` (looked for at
        least once)."""
        deadline = time.monotonic() + timeout
        while True:
            if any(p == AQUA for row in self.pixels() for p in row):
                return True
            if time.monotonic() > deadline:
                return False


def _ppm_rows(data):
    """The pixels of a binary PPM (P6, maxval 255) as rows of (r, g, b)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1  # the one blank after the header
    if fields[0] != b"P6" or fields[3] != b"255":
        raise AssertionError(f"not an 8-bit PPM: {fields}")
    w, h = int(fields[1]), int(fields[2])
    body = data[pos:pos + 3 * w * h]
    return [[tuple(body[3 * (r * w + c):3 * (r * w + c) + 3]) for c in range(w)]
            for r in range(h)]
