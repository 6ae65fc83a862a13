"""Writes the seed fonts of the opentype_read_fuzz target (small fonts made here with
fontTools' FontBuilder): python3 make_fuzz_seeds.py OUTPUT_FOLDER"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

GLYPHS = [".notdef", "A", "B", "smile"]
CMAP = {0x41: "A", 0x42: "B", 0x1F600: "smile"}


def square(pen, cubic=True):
    pen.moveTo((100, 0))
    pen.lineTo((400, 0))
    if cubic:
        pen.curveTo((450, 100), (450, 600), (400, 700))
    else:
        pen.qCurveTo((450, 350), (400, 700))
    pen.lineTo((100, 700))
    pen.closePath()


def common(fb, name):
    fb.setupCharacterMap(CMAP)
    fb.setupHorizontalMetrics({g: (500, 100) for g in GLYPHS})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": name, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.coverage, sub.format = 0, 1, 0
    sub.kernTable = {("A", "B"): -40, ("B", "A"): -20}
    kern.kernTables = [sub]
    fb.font["kern"] = kern
    dsig = newTable("DSIG")
    dsig.ulVersion, dsig.usFlag, dsig.usNumSigs, dsig.signatureRecords = 1, 0, 0, []
    fb.font["DSIG"] = dsig


FEATURES = """
languagesystem DFLT dflt;
feature kern {
    pos A B -40;
    pos [A B] [smile] -20;
    pos @X B -5;
} kern;
feature liga {
    sub A B by smile;
} liga;
""".replace("@X", "[A smile]")


def cff_font(path):
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(GLYPHS)
    charstrings = {}
    for g in GLYPHS:
        pen = T2CharStringPen(500, None)
        square(pen)
        charstrings[g] = pen.getCharString()
    fb.setupCFF("QuillSeed-Regular", {"FullName": "Quill Seed"}, charstrings, {})
    common(fb, "Quill Seed")
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
    addOpenTypeFeaturesFromString(fb.font, FEATURES)
    fb.save(path)


def ttf_font(path):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(GLYPHS)
    glyphs = {}
    for g in GLYPHS:
        pen = TTGlyphPen(None)
        square(pen, cubic=False)
        glyphs[g] = pen.glyph()
    fb.setupGlyf(glyphs)
    common(fb, "Quill Seed TT")
    fb.save(path)


if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    cff_font(os.path.join(out, "seed-cff.otf"))
    ttf_font(os.path.join(out, "seed-glyf.ttf"))
