"""Sound cues from the real program through the real libasound, whose "default" device
here writes every sample it is given to a file."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, line_height, setUpModule,  # noqa: E402,F401
                             tearDownModule)

CLIP_BYTES = 17640 * 2


def libasound_path():
    out = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "libasound.so.2 " in line and "x86-64" in line:
            return line.split("=>")[1].strip()
    raise AssertionError("libasound.so.2 is not installed")


def thread_wchans(pid):
    """Where in the kernel each thread of process `pid` is waiting."""
    wchans = []
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/wchan") as f:
                wchans.append(f.read().strip())
        except OSError:
            pass
    return wchans


class Cues(FakeTreeCase):
    def setUp(self):
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="plovik-sound-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.capture = os.path.join(self.home, "capture.raw")
        self.use_output(self.capture, truncate=False)
        subprocess.run([os.environ["PLOVIK_CLIP_DUMP"], self.home], check=True)
        with open(os.path.join(self.home, "arrival.raw"), "rb") as f:
            self.arrival = f.read()
        with open(os.path.join(self.home, "departure.raw"), "rb") as f:
            self.departure = f.read()

    def use_output(self, path, truncate):
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write('pcm.!default { type file; slave.pcm { type null }; '
                    f'file "{path}"; format "raw"; truncate {"true" if truncate else "false"} }}\n')

    def start_playing(self, **launcher):
        return self.start(launcher=launcher, env={"HOME": self.home})

    def wait_stream(self, path, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path) and os.path.getsize(path) >= CLIP_BYTES:
                time.sleep(0.1)
                with open(path, "rb") as f:
                    return f.read()
            time.sleep(0.02)
        raise AssertionError(f"no complete stream in {path}")

    def streams(self):
        return sorted(glob.glob(self.capture + "*"))

    def test_plug_plays_the_rising_chime_and_unplug_the_falling_one(self):
        program = self.start_playing()
        self.assertEqual(self.streams(), [], "nothing plays at start")
        self.devices.add_usb("ttyUSB0")
        self.window.wait_title(lambda t: t == "\u2611  ttyUSB0", timeout=3)
        self.assertEqual(self.wait_stream(self.capture), self.arrival)
        self.devices.remove("ttyUSB0")
        self.window.wait_title(lambda t: t == "\u2612  ttyUSB0", timeout=3)
        self.assertEqual(self.wait_stream(self.capture + ".0001"), self.departure)
        time.sleep(0.5)
        self.assertEqual(len(self.streams()), 2, "one cue per event")
        self.assertEqual(self.close_window(), 0)

    def test_closing_does_not_wait_for_a_device_that_never_answers(self):
        # ALSA's file plugin opens its output when the stream is configured, with a plain
        # open(2): on a FIFO that nobody reads, that waits for a reader, whatever mode the
        # device was opened in.
        fifo = os.path.join(self.home, "unread.fifo")
        os.mkfifo(fifo)
        self.use_output(fifo, truncate=True)
        self.start_playing()
        self.devices.add_usb("ttyUSB0")
        self.window.wait_title(lambda t: t == "\u2611  ttyUSB0", timeout=3)
        pid = self.program.window_pid()
        deadline = time.monotonic() + 5
        while not any(wchan == "wait_for_partner" for wchan in thread_wchans(pid)):
            self.assertLess(time.monotonic(), deadline, "the cue never reached the FIFO")
            time.sleep(0.02)
        self.session.run(["wmctrl", "-i", "-c", hex(self.window.wid)], check=True)
        # Without a limit on the wait for the player, the close never ends.
        self.assertEqual(self.program.wait_exit(timeout=10), 0)
        self.assertEqual(self.program.stderr(), "")

    def test_without_libasound_the_window_works_and_stays_silent(self):
        program = self.start_playing(hide=[libasound_path()])
        self.devices.add_usb("ttyUSB0")
        self.window.wait_title(lambda t: t == "\u2611  ttyUSB0", timeout=3)
        self.devices.remove("ttyUSB0")
        self.window.wait_title(lambda t: t == "\u2612  ttyUSB0", timeout=3)
        self.window.wait_title(lambda t: t == "TTY ports :", timeout=5)
        self.assertEqual(self.streams(), [])
        self.assertEqual(self.close_window(), 0)
        self.assertEqual(program.stderr(), "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
