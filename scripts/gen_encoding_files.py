#!/usr/bin/env python3
"""Writes the encoding files the program ships: the 8-bit encodings it knows by number.

  gen_encoding_files.py OUT_FOLDER

Each file begins with its "%%ZENTRAK ENCODING: number; name" line and its group, then one
"glyphname code" line per code with a glyph. The glyph names come from the Adobe Glyph List
shipped with fontTools; the code tables from fontTools (Standard, Macintosh) and Python's own
codecs (Windows code page 1252, ISO 8859-1).
"""
import os
import sys

from fontTools import agl
from fontTools.encodings.MacRoman import MacRoman
from fontTools.encodings.StandardEncoding import StandardEncoding


def names_of_codec(codec, codes):
    names = {}
    for code in codes:
        try:
            character = bytes([code]).decode(codec)
        except UnicodeDecodeError:
            continue
        name = agl.UV2AGL.get(ord(character))
        if name:
            names[code] = name
    return names


def names_of_table(table):
    # The control codes carry no characters (the Macintosh table names glyphs there).
    return {code: name for code, name in enumerate(table) if code >= 0x20 and name != ".notdef"}


PRINTABLE = list(range(0x20, 0x7F)) + list(range(0x80, 0x100))

# number, name, file, extra keyword lines, glyph names by code
ENCODINGS = [
    (2, "Adobe Standard", "Standard.enc", [], names_of_table(StandardEncoding)),
    (3, "ISO Latin 1", "ISOLatin1.enc", [], names_of_codec("latin-1", list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)))),
    (4, "Macintosh", "Macintosh.enc", ["%%Macintosh Script: 0"], names_of_table(MacRoman)),
    (8, "Windows", "Windows.enc", ["%%Windows Charset: 0"], names_of_codec("cp1252", PRINTABLE)),
]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for number, name, file_name, keywords, names in ENCODINGS:
        lines = ["%%%%ZENTRAK ENCODING: %d; %s" % (number, name), "%%GROUP: Western"] + keywords
        lines += ["%s %d" % (names[code], code) for code in sorted(names)]
        with open(os.path.join(folder, file_name), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
