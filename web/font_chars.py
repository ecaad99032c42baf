#!/usr/bin/env python3
"""Writes the characters the browser build's font subset must hold, one UTF-8 text file.

Every character outside ASCII in the game's own texts (the client's code, layouts, settings and tables)
plus printable ASCII, Latin-1, the common CJK punctuation and full-width forms, and the 3755 characters
of GB2312 level 1 (the common Hanzi, for names and chat).

    font_chars.py OUT.txt ROOT...     ROOT: a file, or a folder searched for .json, .cpp and .h files
"""
import pathlib
import sys

SUFFIXES = {".json", ".cpp", ".h"}


def source_files(root):
    path = pathlib.Path(root)
    if path.is_file():
        yield path
        return
    for file in sorted(path.rglob("*")):
        if file.is_file() and file.suffix in SUFFIXES:
            yield file


def gb2312_level1():
    # Rows 16 to 55 of GB2312 (lead bytes 0xB0 to 0xD7), 94 cells each; the last row ends at 0xF9.
    chars = []
    for lead in range(0xB0, 0xD8):
        for trail in range(0xA1, 0xFF):
            try:
                chars.append(bytes([lead, trail]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def common():
    chars = [chr(c) for c in range(0x20, 0x7F)]
    chars += [chr(c) for c in range(0xA0, 0x100)]
    chars += [chr(c) for c in range(0x3000, 0x3040)]  # CJK symbols and punctuation
    chars += [chr(c) for c in range(0xFF01, 0xFF5F)]  # full-width ASCII
    chars += list("·—‘’“”…‰※←↑→↓√×÷°℃")
    return chars + gb2312_level1()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    chars = set(common())
    for root in sys.argv[2:]:
        for file in source_files(root):
            try:
                text = file.read_text(encoding="utf-8")
            except UnicodeDecodeError as e:
                sys.exit(f"font_chars: {file} is not UTF-8: {e}")
            chars.update(c for c in text if ord(c) > 0x7F and c.isprintable())
    out = "".join(sorted(chars))
    pathlib.Path(sys.argv[1]).write_text(out, encoding="utf-8")
    print(f"font_chars: {len(out)} characters")


if __name__ == "__main__":
    main()
