#!/usr/bin/python3
"""The browser build's font: web/font_chars.py collects the characters of the game's texts, and the font
cut to them (pyftsubset, as web/CMakeLists.txt does) draws every one of them.

    font_subset_test.py REPOSITORY FONT
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
FONT = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
COLLECT = ROOT / "web" / "font_chars.py"
# What web/CMakeLists.txt hands font_chars.py.
TEXT_ROOTS = ["assets", "data", "src/client", "src/framework", "src/engine"]


def collect(out, *roots):
    return subprocess.run([sys.executable, str(COLLECT), str(out), *map(str, roots)], capture_output=True,
                          text=True)


class FontCharsTest(unittest.TestCase):
    def test_takes_the_characters_of_texts_and_code_and_leaves_other_files(self):
        cases = [  # (file, contents, characters that must be in, characters that must not)
            ("layout.json", '{"text": "鱻𠀋"}', "鱻𠀋", ""),
            ("Screen.cpp", 'const char* k = "ǚé";', "ǚé", ""),
            ("Screen.h", "// “引号”", "“”引号", ""),
            ("notes.txt", "龘", "", "龘"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            scratch = pathlib.Path(scratch)
            (scratch / "texts" / "deep").mkdir(parents=True)
            for name, text, _, _ in cases:
                (scratch / "texts" / "deep" / name).write_text(text, encoding="utf-8")
            result = collect(scratch / "out.txt", scratch / "texts")
            self.assertEqual(result.returncode, 0, result.stderr)
            chars = set((scratch / "out.txt").read_text(encoding="utf-8"))
        for name, _, wanted, unwanted in cases:
            with self.subTest(file=name):
                self.assertLessEqual(set(wanted), chars)
                self.assertFalse(set(unwanted) & chars)
        # The common ones come whatever the texts hold: ASCII, full-width forms, GB2312's Hanzi (the first
        # and last of level 1, a name's character from level 2, the last of level 2).
        self.assertLessEqual(set("Az09!？，。啊座浏齄"), chars)

    def test_a_file_that_is_not_utf8_is_named_and_refused(self):
        with tempfile.TemporaryDirectory() as scratch:
            scratch = pathlib.Path(scratch)
            (scratch / "Bad.cpp").write_bytes("const char* k = \"中文\";".encode("gb2312"))
            result = collect(scratch / "out.txt", scratch)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("Bad.cpp is not UTF-8", result.stderr)
            self.assertFalse((scratch / "out.txt").exists())


class FontSubsetTest(unittest.TestCase):
    def test_the_cut_font_draws_every_character_of_the_games_texts(self):
        from fontTools.ttLib import TTFont

        with tempfile.TemporaryDirectory() as scratch:
            scratch = pathlib.Path(scratch)
            result = collect(scratch / "chars.txt", *(ROOT / r for r in TEXT_ROOTS))
            self.assertEqual(result.returncode, 0, result.stderr)
            subprocess.run(["pyftsubset", FONT, "--font-number=2", f"--text-file={scratch / 'chars.txt'}",
                            f"--output-file={scratch / 'cut.otf'}"], check=True)
            drawn = set(TTFont(scratch / "cut.otf").getBestCmap())
            texts = set()
            for r in TEXT_ROOTS:
                for file in (ROOT / r).rglob("*"):
                    if file.suffix in {".json", ".cpp", ".h"}:
                        texts.update(c for c in file.read_text(encoding="utf-8") if ord(c) > 0x7F)
        # Emoji come from the emoji font on the desktop; the page has none (a missing glyph is drawn
        # empty), so they are not the text font's to draw.
        missing = sorted(c for c in texts if ord(c) not in drawn and c.isprintable() and ord(c) < 0x1F000)
        self.assertEqual(missing, [], "characters of the game's texts the page's font cannot draw")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
