#!/usr/bin/python3
"""A small TrueType font for the outline source's tests, written with fontTools.

  truetype_source_craft.py PATH   glyph "A" (code 0x41): the triangle (100,0) (100,700)
                                  (400,0); glyph "B" (code 0x42): "A" scaled by -1.0 (2.14
                                  0xC000) and moved by (600, 700); a family name of 300 "x"
  truetype_source_craft.py --collection PATH
                                  a collection of two such fonts whose full names are
                                  "Quill Alpha" and "Quill Beta", whose "A" is 500 and 700
                                  units wide, and whose designer is "D\u00ebsigner" (U+00EB)
"""
import io
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection


def build(names, advance_a):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "A", "B"])
    fb.setupCharacterMap({0x41: "A", 0x42: "B"})
    triangle = TTGlyphPen(None)
    triangle.moveTo((100, 0))
    triangle.lineTo((100, 700))
    triangle.lineTo((400, 0))
    triangle.closePath()
    glyphs = {".notdef": TTGlyphPen(None).glyph(), "A": triangle.glyph()}
    mirrored = TTGlyphPen(glyphs)
    mirrored.addComponent("A", (-1, 0, 0, -1, 600, 700))
    glyphs["B"] = mirrored.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (advance_a, 100), "B": (600, 200)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable(names)
    fb.setupOS2()
    fb.setupPost()
    return fb.font


if sys.argv[1] == "--collection":
    collection = TTCollection()
    for full, advance in (("Quill Alpha", 500), ("Quill Beta", 700)):
        member = io.BytesIO()
        build({"familyName": full, "styleName": "Regular", "fullName": full, "designer": "D\u00ebsigner"},
              advance).save(member)
        member.seek(0)
        collection.fonts.append(TTFont(member))
    collection.save(sys.argv[2])
else:
    build({"familyName": "x" * 300, "styleName": "Regular"}, 500).save(sys.argv[1])
