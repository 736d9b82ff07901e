"""Starting and stopping the measured programs."""

import os
import signal
import subprocess

from plovik_e2e.program import Program


class Launched:
    """A program started on the X session, behind `wrapper` when given, and the pid of the
    program itself."""

    def __init__(self, session, argv, comm, wrapper=()):
        self.program = Program(session, wrapper=list(wrapper), path=argv[0], args=argv[1:],
                               comm=comm).start()
        self._pid = None

    def pid(self):
        if self._pid is None:
            self._pid = self.program.window_pid()
        return self._pid

    def stop(self):
        """Ends the program with SIGTERM. Behind the namespace launcher it has to be the
        program itself: the launcher does not pass a signal on, and the program would live
        on beside the next measurement."""
        proc = self.program.proc
        if proc.poll() is None:
            target = self._pid if self._pid is not None else proc.pid
            try:
                os.kill(target, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        self.program.stop()
