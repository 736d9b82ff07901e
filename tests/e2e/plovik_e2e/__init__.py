"""End-to-end test harness: a real X server, a real window manager, the real program."""
