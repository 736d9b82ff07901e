"""Which files are opened while a test watches: an inotify IN_OPEN watch on each file (links
followed) and on each folder given, which reports the opens of the files in it. The kernel
queues the event within the open call itself, from whatever mount namespace the open comes, so
every open made before `opened()` is seen."""

import ctypes
import errno
import os
import struct

IN_OPEN = 0x20
IN_ISDIR = 0x40000000
IN_NONBLOCK = os.O_NONBLOCK
IN_CLOEXEC = os.O_CLOEXEC
_EVENT = struct.Struct("iIII")  # wd, mask, cookie, len; then len bytes of name

_libc = ctypes.CDLL(None, use_errno=True)


class OpenWatch:
    def __init__(self, paths):
        self.fd = _libc.inotify_init1(IN_NONBLOCK | IN_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self._paths = {}
        for path in paths:
            wd = _libc.inotify_add_watch(self.fd, os.fsencode(path), IN_OPEN)
            if wd < 0:
                raise OSError(ctypes.get_errno(), "inotify_add_watch", path)
            self._paths[wd] = path

    def opened(self):
        """The files opened since the last call, one entry per open: the watched path, or
        for a folder the path of the file in it. Folders opened (to list them) are no
        files and are left out."""
        seen = []
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return seen
            except OSError as e:
                if e.errno == errno.EINTR:
                    continue
                raise
            at = 0
            while at < len(data):
                wd, mask, _, length = _EVENT.unpack_from(data, at)
                name = data[at + _EVENT.size:at + _EVENT.size + length].rstrip(b"\0")
                at += _EVENT.size + length
                if mask & IN_OPEN and not mask & IN_ISDIR:
                    path = self._paths.get(wd, "?")
                    seen.append(os.path.join(path, os.fsdecode(name)) if name else path)

    def close(self):
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
