#!/usr/bin/python3
"""Builds a small OpenType CFF font with fontTools whose 'cmap' and glyph names disagree.

Usage: make_cmap_cff_font.py OUT.otf

Glyphs and their codes: "A" at U+0041; "Delta" at U+0394 (the name table gives "Delta"
U+2206); "space" at both U+0020 and U+00A0; "leaf" (a name without a Unicode value) at
U+E123; "Omega" mapped nowhere. 'head' says revision 2.5. Printed: one "code glyph" line per
'cmap' entry, as fontTools reads the font.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont

CODES = {0x41: "A", 0x394: "Delta", 0x20: "space", 0xA0: "space", 0xE123: "leaf"}


def square(size):
    pen = T2CharStringPen(600, None)
    if size:
        pen.moveTo((50, 0))
        pen.lineTo((50 + size, 0))
        pen.lineTo((50 + size, size))
        pen.lineTo((50, size))
        pen.closePath()
    return pen.getCharString()


def build(path):
    order = [".notdef", "A", "Delta", "space", "leaf", "Omega"]
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(CODES)
    charstrings = {name: square(0 if name == "space" else 100 + 50 * i) for i, name in enumerate(order)}
    fb.setupCFF("QuillCmapTest", {"FullName": "Quill Cmap Test"}, charstrings, {})
    fb.setupHorizontalMetrics({name: (600, 50) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Quill Cmap Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.updateHead(fontRevision=2.5)
    fb.save(path)


def dump(path):
    for code, glyph in sorted(TTFont(path).getBestCmap().items()):
        print("%d %s" % (code, glyph))


if __name__ == "__main__":
    build(sys.argv[1])
    dump(sys.argv[1])
