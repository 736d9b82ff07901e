"""The rooms of src/ include one another as the README's source layout says: data flows
down, and a room reaches into a room above it only through the few headers named here.
A stray include is caught here, before it ties two rooms together for good."""

import os
import re
import unittest

from support import SOURCE_DIR

SRC = os.path.join(SOURCE_DIR, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

# room: (rooms it may include whole, single headers of other rooms it may include)
ALLOWED = {
    "os": (set(), set()),
    "ports": ({"os"}, set()),
    "facts": ({"ports", "os"}, set()),
    "bus": (set(), {"os/glib_owner.h"}),
    "fixes": ({"facts", "os"}, set()),
    "words": ({"facts", "ports", "os"}, {"bus/modem_ports.h"}),
    "watch": ({"ports", "os"}, {"sound/sound_requests.h"}),
    "view": ({"words", "facts", "ports", "os"}, {"toolkit/keys.h", "watch/port_events.h"}),
    "report": ({"words", "fixes", "facts", "ports", "os"}, {"bus/modem_ports.h"}),
    "sound": ({"os"}, set()),
    "toolkit": (set(), {"os/display_text.h", "os/glib_owner.h", "os/unique_fd.h"}),
}
# app ties the rooms together and may include any of them.
FREE = {"app"}


def sources(room):
    folder = os.path.join(SRC, room)
    for name in sorted(os.listdir(folder)):
        if name.endswith((".h", ".cc")):
            yield os.path.join(folder, name)


def includes(path):
    with open(path, encoding="utf-8") as f:
        return INCLUDE.findall(f.read())


def strays(room, found):
    """The includes of `room` in `found` (header paths) that its rules do not allow."""
    whole, single = ALLOWED[room]
    out = []
    for header in found:
        other = header.split("/", 1)[0] if "/" in header else room
        if other == room or other in whole or header in single:
            continue
        out.append(header)
    return out


class SourceLayout(unittest.TestCase):
    def test_every_room_is_known(self):
        rooms = {d for d in os.listdir(SRC) if os.path.isdir(os.path.join(SRC, d))}
        self.assertEqual(rooms, set(ALLOWED) | FREE,
                         "a new room needs its place in the README's layout and here")

    def test_rooms_include_only_what_lies_below_them(self):
        for room in ALLOWED:
            for path in sources(room):
                with self.subTest(file=os.path.relpath(path, SOURCE_DIR)):
                    self.assertEqual(strays(room, includes(path)), [])

    def test_the_rules_catch_a_stray(self):
        # The check itself: an include reaching up, or into a room past its one header, is
        # named; what the rules allow is not.
        cases = (
            ("ports", ["os/paths.h", "facts/usb_device.h"], ["facts/usb_device.h"]),
            ("words", ["bus/modem_ports.h", "bus/modem_watch.h"], ["bus/modem_watch.h"]),
            ("toolkit", ["os/display_text.h", "os/paths.h"], ["os/paths.h"]),
            ("view", ["toolkit/keys.h", "toolkit/form.h"], ["toolkit/form.h"]),
            ("facts", ["port_identity.h", "facts/usb_device.h"], []),
        )
        for room, found, expected in cases:
            with self.subTest(room=room, found=found):
                self.assertEqual(strays(room, found), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
