"""What the packaging tests share: where the build and the sources are, and the files an
install is expected to place."""

import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("PLOVIK_SOURCE_DIR", os.path.join(HERE, "..", ".."))
BUILD_DIR = os.environ.get("PLOVIK_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
DATA_DIR = os.path.join(SOURCE_DIR, "data")

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# The desktop entry and the AppStream metainfo are named after it.
APP_ID = "io.github.plovik.plovik"

# Relative to the install prefix.
EXPECTED_FILES = {
    "bin/plovik",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    "share/icons/hicolor/scalable/apps/plovik.svg",
    "share/man/man1/plovik.1.gz",
    "share/doc/plovik/copyright",
    "share/doc/plovik/changelog.Debian.gz",
} | {f"share/icons/hicolor/{n}x{n}/apps/plovik.png" for n in ICON_SIZES}


def files_under(root):
    """Every file and symbolic link below `root`, as paths relative to it."""
    found = set()
    for dirpath, dirnames, filenames in os.walk(root):
        for name in filenames + [d for d in dirnames if os.path.islink(os.path.join(dirpath, d))]:
            found.add(os.path.relpath(os.path.join(dirpath, name), root))
    return found


def png_size(path):
    """(width, height) from a PNG's header chunk; fails on anything that is not a PNG."""
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    if zlib.crc32(head[12:29]) != struct.unpack(">I", head[29:33])[0]:
        raise AssertionError(f"{path} has a damaged header chunk")
    return struct.unpack(">II", head[16:24])


def gzip_header_is_reproducible(path):
    """True when the gzip member carries no time stamp and no original file name, as
    `gzip -n` writes it."""
    with open(path, "rb") as f:
        head = f.read(10)
    flags, mtime = head[3], struct.unpack("<I", head[4:8])[0]
    return head[:2] == b"\x1f\x8b" and mtime == 0 and not flags & 0x08


def lintian(deb):
    """Runs lintian on `deb`: (exit status, its report, the "E:" lines, the warning tags).
    The report shows the informational tags too (hardening_tags reads them)."""
    run = subprocess.run(["lintian", "--fail-on", "error", "--display-info",
                          "--tag-display-limit", "0", deb],
                         capture_output=True, text=True, timeout=600)
    lines = run.stdout.splitlines()
    errors = [line for line in lines if line.startswith("E:")]
    warnings = {line.split()[2] for line in lines if line.startswith("W:")}
    return run.returncode, run.stdout + run.stderr, errors, warnings


def hardening_tags(report):
    """The hardening-* tags of a lintian report, whatever their level: a program built
    without fortified calls, relro, immediate binding or PIE. Most are only "I:" tags."""
    tags = set()
    for line in report.splitlines():
        fields = line.split()
        if len(fields) > 2 and fields[0] in ("E:", "W:", "I:", "P:", "X:"):
            if fields[2].startswith("hardening-"):
                tags.add(fields[2])
    return sorted(tags)
