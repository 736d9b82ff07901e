"""The window as a user meets it: the real program under Xvfb and openbox, with an empty
fake TTY tree so the list view is the empty one."""

import os
import pty
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e import base  # noqa: E402
from plovik_e2e.base import line_height, setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.pixels import check_empty_list, count_in_rows, is_dark  # noqa: E402
from plovik_e2e.procfs import status_number  # noqa: E402
from plovik_e2e.program import Program, program_path  # noqa: E402

BANNER = ["Plovik Utility", "Copyright (c) 2025 the Plovik developers", "build: 9-jan-2025"]



def thread_count(pid):
    return status_number(pid, "Threads")


class FakeTreeCase(base.FakeTreeCase):
    def launch(self, **kwargs):
        """Starts the program without waiting for its first ticks."""
        self.start(settle=0, **kwargs)
        return self.program, self.window


class EmptyTree(FakeTreeCase):
    def test_window_settings_as_the_desktop_sees_them(self):
        program, window = self.launch()
        h = line_height()
        self.assertEqual(window.title(), "TTY ports :")
        self.assertIn("_NET_WM_STATE_ABOVE", window.state())
        flags, functions, decorations = window.motif_hints()
        self.assertEqual(flags & 3, 3, "both functions and decorations are given")
        self.assertEqual(functions, 2 | 4 | 32, "functions: resize, move, close")
        self.assertEqual(decorations, 2 | 4 | 8, "decorations: border, resize handle, title")
        self.assertEqual(window.geometry()[2:], (150, 4 * h + 5))
        # The size is locked at the first activation, which openbox gives a new window.
        window.wait_ready()
        hints = window.size_hints()
        self.assertEqual(hints["min"], (150, 4 * h + 5))
        self.assertEqual(hints["max"], (150, 4 * h + 5))
        # Centred on the 1024 x 768 screen (the frame adds a little around the client).
        x, y, w, hh = window.geometry()
        self.assertLess(abs((x + w / 2) - 512), 20)
        self.assertLess(abs((y + hh / 2) - 384), 30)

    def test_empty_list_drawn_under_the_red_rule(self):
        program, window = self.launch()
        h = line_height()
        time.sleep(0.4)  # the first tick draws the list about 100 ms after activation
        check_empty_list(self, window.pixels(), h)
        window.screenshot(os.path.join(os.environ.get("PLOVIK_ARTIFACTS", "/tmp"),
                                       "plovik-empty.png"))

    def test_second_activation_changes_nothing(self):
        program, window = self.launch()
        time.sleep(0.4)
        pid = program.window_pid()
        threads = thread_count(pid)
        hints = window.size_hints()
        # A port whose node is already there but whose class entry comes later is seen only
        # by a rescan; a second activation must not rescan.
        self.devices._pty_node("ttyUSB7")
        time.sleep(0.3)  # the node's creation event finds no class entry yet
        self.devices._class_entry("ttyUSB7")
        before = window.pixels()
        other = subprocess.Popen(["xmessage", "-center", "other window"], env=self.session.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        time.sleep(0.5)
        window.activate()
        time.sleep(0.5)
        self.assertEqual(thread_count(pid), threads, "no new thread")
        self.assertEqual(window.size_hints(), hints)
        self.assertEqual(window.pixels(), before, "no rescan, no redraw")

    def test_desktop_close_request_exits_with_status_0(self):
        program, window = self.launch()
        time.sleep(0.3)
        self.session.run(["wmctrl", "-i", "-c", hex(window.wid)], check=True)
        self.assertEqual(program.wait_exit(), 0)

    def test_menu_exit_ends_with_status_0(self):
        program, window = self.launch()
        time.sleep(0.3)
        window.click(75, 40, button=3)
        time.sleep(0.3)
        self.session.run(["xdotool", "key", "Down", "Down", "Down", "Return"], check=True)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(program.stderr(), "")


class OddName(FakeTreeCase):
    def test_name_that_is_not_utf8_is_shown_escaped_and_copied_as_is(self):
        self.devices.add_usb("ttyUSB\udcff")  # the byte 0xFF, not valid UTF-8
        program, window = self.launch()
        h = line_height()
        time.sleep(0.4)
        px = window.pixels()
        # One entry stands on the line between rows 2 and 3.
        middle = 3 + 2 * h
        self.assertGreater(count_in_rows(px, middle - h // 2, middle + h // 2, is_dark), 50)
        self.session.run(["xdotool", "mousemove", "--window", str(window.wid), "75",
                     str(middle), "click", "1"], check=True)
        time.sleep(0.2)
        copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.session.env,
                                capture_output=True, timeout=10).stdout
        self.assertEqual(copied, b"/dev/ttyUSB\xff\n")
        self.session.run(["wmctrl", "-i", "-c", hex(window.wid)], check=True)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(program.stderr(), "", "the toolkit had nothing to complain about")


class Banner(FakeTreeCase):
    def check_banner(self, lines):
        self.assertEqual(lines, BANNER)

    def test_pipe_is_buffered_until_the_end(self):
        read_fd, write_fd = os.pipe()
        os.set_blocking(read_fd, False)
        program, window = self.launch(stdout=write_fd)
        os.close(write_fd)
        with self.assertRaises(BlockingIOError):
            os.read(read_fd, 100)  # nothing has reached the pipe while the window is up
        self.session.run(["wmctrl", "-i", "-c", hex(window.wid)], check=True)
        self.assertEqual(program.wait_exit(), 0)
        os.set_blocking(read_fd, True)
        out = os.read(read_fd, 1000).decode()
        os.close(read_fd)
        self.check_banner(out.splitlines())
        self.assertTrue(out.endswith("\n"))

    def test_terminal_gets_each_line_at_once(self):
        master, slave = pty.openpty()
        program, window = self.launch(stdout=slave)
        os.close(slave)
        out = b""
        while out.count(b"\n") < 3:
            out += os.read(master, 1000)
        self.assertIsNone(program.proc.poll(), "all three lines are out while it runs")
        self.check_banner(out.decode().replace("\r", "").splitlines())
        os.close(master)

    def test_failing_terminal_stops_before_any_window(self):
        master, slave = pty.openpty()
        os.close(master)  # writes to the slave now fail with EIO
        result = subprocess.run([program_path()], env=self.session.env, stdout=slave,
                                stderr=subprocess.PIPE, text=True, timeout=20)
        os.close(slave)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertIn("standard output", result.stderr)
        listing = self.session.run(["wmctrl", "-l"]).stdout
        self.assertNotIn("TTY ports", listing)

    def test_full_device_gives_non_zero_status(self):
        with open("/dev/full", "wb") as full:
            program, window = self.launch(stdout=full)
        self.session.run(["wmctrl", "-i", "-c", hex(window.wid)], check=True)
        self.assertNotEqual(program.wait_exit(), 0)
        self.assertIn("standard output", program.stderr())

    def test_no_display_writes_banner_then_fails(self):
        env = dict(self.session.env)
        env["DISPLAY"] = ":65000"
        result = subprocess.run([program_path()], env=env, capture_output=True, text=True,
                                timeout=20)
        self.assertNotEqual(result.returncode, 0)
        self.check_banner(result.stdout.splitlines())
        self.assertIn("cannot open display", result.stderr)


class StandardDescriptors(FakeTreeCase):
    def test_closed_standard_output_fails_before_any_window(self):
        before = self.session.run(["wmctrl", "-l"]).stdout.splitlines()
        result = subprocess.run(["sh", "-c", 'exec "$0" 1>&-', program_path()],
                                env=self.session.env, stderr=subprocess.PIPE, text=True,
                                timeout=20)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn("standard output", result.stderr)
        self.assertEqual(self.session.run(["wmctrl", "-l"]).stdout.splitlines(), before)

    def check_filled_with_null_device(self, fd, redirect):
        # A shell between the namespace launcher and the program closes the descriptor.
        wrapper = self.devices.launcher() + ["sh", "-c", f'exec "$0" {redirect}']
        self.program = Program(self.session, wrapper=wrapper).start()
        self.addCleanup(self.program.stop)
        self.window = self.program.wait_window()
        pid = self.program.window_pid()
        held = os.stat(f"/proc/{pid}/fd/{fd}")
        null = os.stat("/dev/null")
        self.assertTrue(stat.S_ISCHR(held.st_mode), f"descriptor {fd} is no device")
        self.assertEqual(held.st_rdev, null.st_rdev, f"descriptor {fd} is not /dev/null")
        time.sleep(0.3)
        self.assertEqual(self.window.title(), "TTY ports :")
        self.assertEqual(self.close_window(), 0)

    def test_closed_standard_input_is_the_null_device(self):
        self.check_filled_with_null_device(0, "0<&-")

    def test_closed_standard_error_is_the_null_device(self):
        self.check_filled_with_null_device(2, "2>&-")


if __name__ == "__main__":
    unittest.main(verbosity=2)
