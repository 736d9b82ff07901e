"""A test on a fake TTY tree that reads the window's tooltips back by OCR, and the folding
that compares OCR text with what the program was meant to show."""

import os
import re

from plovik_e2e.base import FakeTreeCase
from plovik_e2e.tooltip import TooltipReader

# Where udev keeps its compiled hardware database; without one no names come from it.
HWDB_FILES = ("/etc/udev/hwdb.bin", "/usr/lib/udev/hwdb.bin")


def words(text):
    """OCR text folded for comparison: lower case, O read as 0 undone, spaces squeezed."""
    return re.sub(r"\s+", " ", text.lower().replace("0", "o"))


def has_hardware_database():
    return any(os.access(f, os.R_OK) for f in HWDB_FILES)


class TooltipCase(FakeTreeCase):
    """`self.tips` reads the tooltips of the program that `start` started."""

    def start(self, **kwargs):
        program = super().start(**kwargs)
        self.tips = TooltipReader(self.session, self.window)
        self.addCleanup(self.tips.close)
        return program

    def folded(self, text):
        """`text` as read, folded by `words`; a test may undo more misreadings of its own."""
        return words(text)

    def assert_says(self, text, *expected):
        self.assertIsNotNone(text, "a tooltip shows")
        folded = self.folded(text)
        for phrase in expected:
            self.assertIn(words(phrase), folded, text)
