#!/usr/bin/python3
"""glyph_features_judge.py NAMES_FILE FEA

Builds a font whose glyphs are the names of NAMES_FILE (one a line, .notdef first) and
compiles FEA into it with feaLib; prints the problem and exits 1 when feaLib refuses it,
else prints the features of the GSUB it built."""
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def main(names_file, fea):
    with open(names_file) as f:
        names = [".notdef"] + [n for n in f.read().split() if n != ".notdef"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({})
    pen = TTGlyphPen(None)
    empty = pen.glyph()
    fb.setupGlyf({n: empty for n in names})
    fb.setupHorizontalMetrics({n: (500, 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Judge", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    font = fb.font
    try:
        addOpenTypeFeatures(font, fea, tables=["GSUB"])
    except Exception as e:
        print("%s: %s" % (type(e).__name__, e))
        return 1
    tags = sorted({r.FeatureTag for r in font["GSUB"].table.FeatureList.FeatureRecord})
    print(" ".join(tags))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
