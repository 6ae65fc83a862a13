#!/usr/bin/python3
"""Builds small TrueType fonts with fontTools whose only character maps are not Unicode ones.

Usage: make_cmap_fonts.py FOLDER

Writes sjis.ttf (a (3,2) Shift-JIS subtable: 0x41 "A", 0x82A0 "kana", and a Macintosh Roman
(1,0) subtable: 0x41 "A"), mac.ttf (only (1,0): 0x41 "A", 0xD0 "endash") and symbol.ttf (only
(3,0): 0xF041 "A", 0xF0D0 "endash"); names.ttf (post names "a/b" and "1st", the first
mapped from 0x41) and unnamed.ttf (post format 3: 0xE9 on glyph 1 in (3,1) and (3,10),
0x1D400 on glyph 2 in (3,10) only, glyphs 3 and 4 unmapped).
"""
import os
import sys

from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from triangle_font import triangle_font

ORDER = [".notdef", "A", "kana", "endash"]


def subtable(fmt, platform, encoding, mapping):
    table = CmapSubtable.newSubtable(fmt)
    table.platformID, table.platEncID, table.language = platform, encoding, 0
    table.cmap = mapping
    return table


def build(path, subtables, order=ORDER, post_format=2):
    fb = triangle_font(order, "Quill Cmap Test", {0x41: order[1]})
    fb.setupPost(keepGlyphNames=post_format == 2)
    fb.font["cmap"].tables = subtables
    fb.save(path)


def main(folder):
    build(os.path.join(folder, "sjis.ttf"), [subtable(0, 1, 0, {0x41: "A"}),
                                             subtable(4, 3, 2, {0x41: "A", 0x82A0: "kana"})])
    build(os.path.join(folder, "mac.ttf"), [subtable(0, 1, 0, {0x41: "A", 0xD0: "endash"})])
    build(os.path.join(folder, "symbol.ttf"), [subtable(4, 3, 0, {0xF041: "A", 0xF0D0: "endash"})])
    build(os.path.join(folder, "names.ttf"), [subtable(4, 3, 1, {0x41: "a/b"})], [".notdef", "a/b", "1st"])
    unnamed = [".notdef", "e1", "e2", "e3", "e4"]
    build(os.path.join(folder, "unnamed.ttf"),
          [subtable(4, 3, 1, {0xE9: "e1"}), subtable(12, 3, 10, {0xE9: "e1", 0x1D400: "e2"})], unnamed, 3)


if __name__ == "__main__":
    main(sys.argv[1])
