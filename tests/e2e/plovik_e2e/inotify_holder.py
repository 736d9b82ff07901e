"""A process that holds every inotify instance one user may have, so that a program run as
that user gets none: inotify instances are limited per user (fs.inotify.max_user_instances).
"""

import subprocess
import sys

EMFILE = 24

# Takes instances until the kernel refuses one, prints how many it holds and the error that
# stopped it, and keeps them until its standard input closes.
_HOLDER = """
import ctypes, sys
libc = ctypes.CDLL(None, use_errno=True)
held = 0
while libc.inotify_init() >= 0:
    held += 1
print(held, ctypes.get_errno(), flush=True)
sys.stdin.read()
"""


class InotifyHolder:
    """Runs the holder as `uid`; `held` and `error` say how far it got (error is EMFILE once
    the user's limit is reached)."""

    def __init__(self, uid):
        self.proc = subprocess.Popen(
            ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups",
             sys.executable, "-c", _HOLDER],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.held, self.error = map(int, self.proc.stdout.readline().split())

    def release(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        self.proc.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()
        return False
