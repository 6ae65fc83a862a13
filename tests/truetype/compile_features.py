#!/usr/bin/python3
"""A stand-in feature compiler for the TrueType generator's tests: compiles a feature file
for a glyph order with fontTools' feaLib and writes the GSUB and GPOS bytes.

Usage: compile_features.py FEATURES GLYPH_ORDER_FILE GSUB_OUT GPOS_OUT
The glyph order file holds one glyph name a line. A table that is not built is written empty.
"""
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.ttLib import TTFont, newTable


def main(features, order_file, gsub_out, gpos_out):
    with open(order_file) as f:
        order = [line.strip() for line in f if line.strip()]
    font = TTFont()
    font.setGlyphOrder(order)
    font["maxp"] = newTable("maxp")
    font["maxp"].numGlyphs = len(order)
    addOpenTypeFeatures(font, features, tables={"GSUB", "GPOS"})
    for tag, path in (("GSUB", gsub_out), ("GPOS", gpos_out)):
        data = font[tag].compile(font) if tag in font else b""
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(*sys.argv[1:5])
