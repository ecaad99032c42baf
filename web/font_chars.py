#!/usr/bin/env python3
"""Writes the characters the browser build's font subset must hold, one UTF-8 text file.

Every character outside ASCII in the game's own texts (the client's code, layouts, settings and tables)
plus printable ASCII, Latin-1, the common CJK punctuation and full-width forms, and the 6763 Hanzi of
GB2312, both levels (for names and chat: level 1 alone leaves out characters as common in names as
浏, 婷, 琪 or 鑫).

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


def gb2312_hanzi():
    # Rows 16 to 87 of GB2312 (lead bytes 0xB0 to 0xF7), 94 cells each; level 1 ends at 0xD7F9.
    chars = []
    for lead in range(0xB0, 0xF8):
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
    return chars + gb2312_hanzi()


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
