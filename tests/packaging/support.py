"""What the packaging tests share: where the build and the sources are, and the files an
install is expected to place."""

import os
import re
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


# The toolkit library the program links, by its shared-object name.
GTK_SONAME = "libgtk-3.so.0"


def needed_libraries(path):
    """The shared-object names in the NEEDED entries of the ELF file `path`."""
    dynamic = subprocess.run(["readelf", "-d", "-W", path], capture_output=True, text=True,
                             check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic)


def package_of_library(soname, admindir="/var/lib/dpkg"):
    """The one package (its name, without architecture) that ships the shared library
    `soname` on the system whose dpkg database is `admindir`: the name dpkg-shlibdeps
    puts in Depends for it there (libgtk-3-0 on Debian 12, libgtk-3-0t64 after the 64-bit
    time_t transition of Debian 13)."""
    run = subprocess.run(["dpkg-query", "--admindir", admindir, "-S", f"*/{soname}"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise AssertionError(f"no installed package ships {soname}: {run.stderr.strip()}")
    names = set()
    for line in run.stdout.splitlines():
        owners, _, path = line.rpartition(": ")
        if owners and not owners.startswith("diversion ") and path.endswith("/" + soname):
            names.update(owner.split(":")[0] for owner in owners.split(", "))
    if len(names) != 1:
        raise AssertionError(f"{soname} is shipped by {sorted(names) or 'no package'}")
    return names.pop()


def depends_entries(field):
    """{package: its whole entry} for a Depends field; each alternative of an "a | b"
    entry is a key of its own."""
    entries = {}
    for entry in field.split(","):
        for alternative in entry.split("|"):
            alternative = alternative.strip()
            if alternative:
                entries[alternative.split()[0]] = alternative
    return entries


def check_gtk_depends(test, program, depends, admindir="/var/lib/dpkg"):
    """Asserts that `program` links GTK 3 and not GTK 2, and that the Depends field
    `depends` names the package that ships GTK 3's library on that system, with a
    minimum version of 3 or later, and nothing of GTK 2. Returns the GTK entry."""
    needed = needed_libraries(program)
    test.assertIn(GTK_SONAME, needed)
    test.assertEqual([n for n in needed if "gtk-x11-2.0" in n or "gdk-x11-2.0" in n], [])
    gtk = package_of_library(GTK_SONAME, admindir)
    entries = depends_entries(depends)
    test.assertIn(gtk, entries, f"Depends: {depends}")
    test.assertRegex(entries[gtk], r"^\S+ \(>= 3\.[0-9.]+\)$", f"Depends: {depends}")
    test.assertEqual([p for p in entries if p.startswith("libgtk2.0")], [], depends)
    return entries[gtk]
