"""The built program carries its hardening in its ELF file: it is a position-independent
executable, its relocations are read-only once every symbol is bound at start-up, its
functions check a stack canary, and (in an optimised build) its libc calls on buffers of
known size go through the fortified, size-checking entry points.

The program and what to expect come from the environment (CTest sets them):
  PLOVIK_PROGRAM    the program to inspect
  PLOVIK_FORTIFIED  1 when the build is optimised and so must call fortified functions
  PLOVIK_COMPILER   the C++ compiler's CMake id (GNU, Clang), which decides which calls
                    are fortified
"""

import os
import re
import subprocess
import unittest

PROGRAM = os.environ.get("PLOVIK_PROGRAM", "")
FORTIFIED = os.environ.get("PLOVIK_FORTIFIED") == "1"
COMPILER = os.environ.get("PLOVIK_COMPILER", "")

# Fortified entry points that the program's own code calls, by compiler: the watcher's
# descriptor set (FD_SET, checked against FD_SETSIZE), and with gcc also the USB ids
# formatted into a fixed buffer (snprintf) and the messages on standard error (fprintf,
# whose format is checked for %n in writable memory). glibc fortifies the printf family
# through a gcc builtin (__va_arg_pack), or in C through macros, so clang's C++ calls them
# plain.
EXPECTED_CHK = {
    "GNU": {"__fdelt_chk", "__snprintf_chk", "__fprintf_chk"},
    "Clang": {"__fdelt_chk"},
}


def tool(*argv):
    return subprocess.run(argv, capture_output=True, text=True, check=True).stdout


def undefined_dynamic_symbols(path):
    """The names the program imports, without their version (`__stack_chk_fail@GLIBC_2.4`
    gives `__stack_chk_fail`)."""
    names = set()
    for line in tool("nm", "-D", "--undefined-only", path).splitlines():
        fields = line.split()
        if fields and fields[0] in ("U", "w"):
            names.add(fields[1].split("@")[0])
    return names


def dynamic_flags(path):
    """{"FLAGS": [...], "FLAGS_1": [...]} from the dynamic section."""
    flags = {}
    for line in tool("readelf", "-d", "-W", path).splitlines():
        m = re.match(r"\s*0x[0-9a-f]+\s+\((FLAGS(?:_1)?)\)\s+(?:Flags:)?\s*(.*)", line)
        if m:
            flags[m.group(1)] = m.group(2).split()
    return flags


def program_headers(path):
    types = set()
    for line in tool("readelf", "-l", "-W", path).splitlines():
        fields = line.split()
        if fields and re.fullmatch(r"[A-Z_]+", fields[0]) and len(fields) > 5:
            types.add(fields[0])
    return types


@unittest.skipUnless(PROGRAM, "PLOVIK_PROGRAM names no program")
class HardenedProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.imports = undefined_dynamic_symbols(PROGRAM)
        cls.flags = dynamic_flags(PROGRAM)
        cls.headers = program_headers(PROGRAM)

    def test_position_independent_executable(self):
        header = tool("readelf", "-h", "-W", PROGRAM)
        elf_type = re.search(r"^\s*Type:\s+(\S+)", header, re.M).group(1)
        self.assertEqual(elf_type, "DYN", header)
        # A shared library is DYN too; a program asks for its loader.
        self.assertIn("INTERP", self.headers)
        self.assertIn("PIE", self.flags.get("FLAGS_1", []), self.flags)

    def test_relocations_read_only_and_bound_at_start(self):
        self.assertIn("GNU_RELRO", self.headers)
        self.assertIn("BIND_NOW", self.flags.get("FLAGS", []), self.flags)
        self.assertIn("NOW", self.flags.get("FLAGS_1", []), self.flags)

    def test_stack_protector(self):
        self.assertTrue("__stack_chk_fail" in self.imports, "no function checks a stack canary")

    def test_fortified_libc_calls(self):
        if not FORTIFIED:
            self.skipTest("this build calls libc unfortified (unoptimised, sanitizer or fuzz build)")
        chk = {name for name in self.imports if re.fullmatch(r"__\w+_chk", name)}
        chk.discard("__stack_chk_fail")
        self.assertTrue(chk, "no fortified libc call at all")
        expected = EXPECTED_CHK.get(COMPILER, set())
        self.assertLessEqual(expected, chk, f"fortified imports: {sorted(chk)}")


if __name__ == "__main__":
    unittest.main()
