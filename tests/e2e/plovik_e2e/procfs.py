"""Reading a process's status file in /proc."""


def read_status(path):
    """The fields of a /proc status file, each name to its text with the blanks around it
    stripped ("VmRSS" -> "16732 kB")."""
    out = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition(":")
            out[key] = value.strip()
    return out


def status_number(pid, key):
    """The number that field `key` of /proc/PID/status starts with (KiB for the memory
    fields)."""
    status = read_status(f"/proc/{pid}/status")
    if key not in status:
        raise RuntimeError(f"no {key} in /proc/{pid}/status")
    return int(status[key].split()[0])
