"""Two point-compatible masters for the blend roads: a subset of DejaVu Sans (A, B, O) and a
copy whose points are moved (widened by a fifth) with wider advances, each under its own name.

usage: blend_masters.py <DejaVuSans.ttf> <light.ttf> <bold.ttf>
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def subset_font(source, target, family):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = TTFont(source)
    sub = subset.Subsetter(options)
    sub.populate(text="ABO")
    sub.subset(font)
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = family
        elif record.nameID == 6:
            record.string = family.replace(" ", "")
    font.save(target)


def widen(path):
    font = TTFont(path)
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        if glyph.numberOfContours > 0:
            glyph.coordinates.scale((1.2, 1.0))
            glyph.recalcBounds(glyf)
        width, lsb = hmtx[name]
        hmtx[name] = (int(width * 1.2), int(lsb * 1.2))
    font.save(path)


def main():
    source, light, bold = sys.argv[1:4]
    subset_font(source, light, "BlendTest Light")
    subset_font(source, bold, "BlendTest Wide")
    widen(bold)


if __name__ == "__main__":
    main()
