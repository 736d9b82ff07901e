"""What the README tells a user to write, read from the README itself, so the tests try
exactly the lines it gives."""

import os
import re

README = os.path.join(os.path.dirname(__file__), "..", "..", "..", "README.md")


def config_line(config_file):
    """The indented for_window line the README gives right after naming `config_file`
    (such as "~/.config/sway/config")."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    found = re.search(re.escape(f"`{config_file}`") + r"[^`]*?\n\n    (for_window [^\n]*)\n",
                      text)
    if found is None:
        raise AssertionError(f"the README gives no for_window line for {config_file}")
    return found.group(1)
