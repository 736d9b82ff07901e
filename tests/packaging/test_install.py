"""`cmake --install` into a scratch DESTDIR under a non-default prefix: every file lands at
its standard path and nowhere else, and each is the file it should be."""

import gzip
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

from support import (APP_ID, BUILD_DIR, DATA_DIR, EXPECTED_FILES, ICON_SIZES, SOURCE_DIR,
                     files_under, gzip_header_is_reproducible, png_size)

PREFIX = "/opt/plovik-test"


def parse_deb822(block):
    """One paragraph of a deb822 file as {field: value}; continuation lines are joined with
    line feeds, their leading space dropped and a lone "." read as an empty line."""
    fields, name = {}, None
    for line in block.splitlines():
        if line.startswith((" ", "\t")):
            text = line[1:]
            fields[name] += "\n" + ("" if text == "." else text)
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


class SourceLicence(unittest.TestCase):
    def test_licence_file_is_the_gpl3_text(self):
        common = "/usr/share/common-licenses/GPL-3"
        if not os.path.exists(common):
            self.skipTest(f"{common} is not on this system")
        with open(os.path.join(SOURCE_DIR, "LICENSE"), "rb") as ours, open(common, "rb") as gpl:
            self.assertEqual(ours.read(), gpl.read())


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="plovik-destdir-")
        env = dict(os.environ, DESTDIR=cls.destdir)
        # Installing the default component by name writes its own manifest
        # (install_manifest_Unspecified.txt), so the build's install_manifest.txt from a
        # real install, which uninstalling relies on, is left as it was.
        cls.result = subprocess.run(
            ["cmake", "--install", BUILD_DIR, "--prefix", PREFIX, "--component", "Unspecified"],
            env=env, capture_output=True, text=True, timeout=300)
        cls.root = os.path.join(cls.destdir, PREFIX.lstrip("/"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def setUp(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout + self.result.stderr)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_every_file_at_its_standard_path_and_nothing_else(self):
        everything = files_under(self.destdir)
        outside = {p for p in everything if not p.startswith(PREFIX.lstrip("/") + os.sep)}
        self.assertEqual(outside, set(), "files installed outside DESTDIR + prefix")
        self.assertEqual(files_under(self.root), EXPECTED_FILES)

    def test_program_is_executable(self):
        self.assertTrue(os.access(self.path("bin/plovik"), os.X_OK))

    def test_each_hicolor_png_has_the_size_of_its_folder(self):
        for n in ICON_SIZES:
            with self.subTest(size=n):
                self.assertEqual(png_size(self.path(f"share/icons/hicolor/{n}x{n}/apps/plovik.png")),
                                 (n, n))

    def test_scalable_icon_is_the_source_image(self):
        with open(self.path("share/icons/hicolor/scalable/apps/plovik.svg"), "rb") as f:
            installed = f.read()
        with open(os.path.join(DATA_DIR, "plovik.svg"), "rb") as f:
            self.assertEqual(installed, f.read())

    def test_desktop_entry_validates_and_names_the_installed_program_and_icon(self):
        entry = self.path(f"share/applications/{APP_ID}.desktop")
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        with open(entry, encoding="utf-8") as f:
            keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(keys["Exec"], "plovik")
        self.assertEqual(keys["Icon"], "plovik")
        self.assertEqual(keys["Terminal"], "false")

    def test_metainfo_validates_and_names_the_installed_entry_and_program(self):
        metainfo = self.path(f"share/metainfo/{APP_ID}.metainfo.xml")
        for command in (["validate", "--no-net", "--pedantic", "--strict", metainfo],
                        # The tree check also finds the desktop entry the metainfo launches.
                        ["validate-tree", "--no-net", "--pedantic", "--strict", self.root]):
            with self.subTest(command=command[0]):
                check = subprocess.run(["appstreamcli"] + command, capture_output=True,
                                       text=True, timeout=60)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        component = ET.parse(metainfo).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"),
                         f"{APP_ID}.desktop")
        self.assertEqual(component.findtext("project_license"), "GPL-3.0-or-later")
        self.assertEqual([e.text for e in component.findall("provides/binary")], ["plovik"])
        self.assertIsNotNone(component.find("content_rating[@type='oars-1.1']"))

    def test_metainfo_release_is_the_project_version(self):
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as f:
            version = next(line.split("=", 1)[1].strip() for line in f
                           if line.startswith("CMAKE_PROJECT_VERSION:"))
        component = ET.parse(self.path(f"share/metainfo/{APP_ID}.metainfo.xml")).getroot()
        newest = component.find("releases/release")
        self.assertIsNotNone(newest, "no release listed")
        self.assertEqual(newest.get("version"), version)

    def test_metainfo_screenshots_are_the_pictures_in_docs(self):
        component = ET.parse(self.path(f"share/metainfo/{APP_ID}.metainfo.xml")).getroot()
        images = [e.text for e in component.findall("screenshots/screenshot/image")]
        self.assertGreaterEqual(len(images), 1)
        for url in images:
            with self.subTest(url=url):
                picture = os.path.join(SOURCE_DIR, "docs", os.path.basename(url))
                self.assertTrue(os.path.isfile(picture), f"{picture} is missing")
                png_size(picture)  # fails unless it is a PNG

    def test_copyright_gives_our_files_gpl3_or_later_and_the_compiled_in_json_library_expat(self):
        with open(self.path("share/doc/plovik/copyright"), encoding="utf-8") as f:
            paragraphs = [parse_deb822(block) for block in f.read().split("\n\n") if block]
        self.assertEqual(paragraphs[0]["Format"],
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        files = [p for p in paragraphs if "Files" in p]
        self.assertEqual([(p["Files"], p["License"]) for p in files],
                         [("*", "GPL-3+"), ("/usr/include/nlohmann/*", "Expat")])
        texts = {p["License"].split("\n")[0]: p["License"] for p in paragraphs[1:]
                 if "Files" not in p}
        self.assertIn("GPL-3+", texts, "no stand-alone paragraph with the licence's text")
        self.assertIn("either version 3 of the License, or\n(at your option) any later version",
                      texts["GPL-3+"])
        self.assertIn("/usr/share/common-licenses/GPL-3", texts["GPL-3+"])
        self.assertIn("Expat", texts, "no stand-alone paragraph with the JSON library's licence")
        self.assertIn("The above copyright notice and this permission notice shall be included",
                      texts["Expat"].replace("\n", " "))

    def test_compressed_documents_are_reproducible_gzip(self):
        for relative, source in (("share/man/man1/plovik.1.gz", os.path.join(DATA_DIR, "plovik.1")),
                                 ("share/doc/plovik/changelog.Debian.gz", None)):
            with self.subTest(file=relative):
                path = self.path(relative)
                self.assertTrue(gzip_header_is_reproducible(path))
                with gzip.open(path, "rb") as f:
                    text = f.read()
                if source is not None:
                    with open(source, "rb") as f:
                        self.assertEqual(text, f.read())
                else:
                    self.assertTrue(text.startswith(b"plovik ("), text[:40])


if __name__ == "__main__":
    unittest.main()
