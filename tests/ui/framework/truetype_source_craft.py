#!/usr/bin/python3
"""A small TrueType font for the outline source's tests, written with fontTools.

  truetype_source_craft.py PATH   glyph "A" (code 0x41): the triangle (100,0) (100,700)
                                  (400,0); glyph "B" (code 0x42): "A" scaled by -1.0 (2.14
                                  0xC000) and moved by (600, 700); a family name of 300 "x"
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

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
fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (500, 100), "B": (600, 200)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "x" * 300, "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
fb.save(sys.argv[1])
