"""Reading X events with the time each arrived."""

import select
import time


def next_event(dpy, deadline):
    """The next X event and the monotonic time it was read at."""
    while dpy.pending_events() == 0:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no X event in time")
        select.select([dpy], [], [], left)
    event = dpy.next_event()
    return event, time.monotonic()
