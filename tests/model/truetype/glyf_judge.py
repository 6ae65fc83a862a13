"""Describes glyphs as fontTools reads them, one line per glyph, for the glyph codec tests.

  glyf_judge.py font FONT            every glyph of the font's 'glyf' table
  glyf_judge.py records FONT FILE    glyph records from FILE (each a 32-bit big-endian
                                     length, then the bytes); FONT names the components

Lines: "E" (no outline), "S ends... | x,y,on ..." or "C glyph,arg1,arg2,a,b,c,d ..."
(transform coefficients in 2.14 units).
"""
import struct
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph


def describe(glyph, font):
    if glyph.isComposite():
        parts = []
        for c in glyph.components:
            t = getattr(c, "transform", [[1, 0], [0, 1]])
            coeffs = [round(v * 16384) for v in (t[0][0], t[0][1], t[1][0], t[1][1])]
            if hasattr(c, "firstPt"):
                args = (c.firstPt, c.secondPt)
            else:
                args = (c.x, c.y)
            parts.append(",".join(str(v) for v in (font.getGlyphID(c.glyphName),) + args + tuple(coeffs)))
        return "C " + " ".join(parts)
    if glyph.numberOfContours <= 0:
        return "E"
    ends = " ".join(str(e) for e in glyph.endPtsOfContours)
    points = " ".join(
        "%d,%d,%d" % (x, y, f & 1) for (x, y), f in zip(glyph.coordinates, glyph.flags))
    return "S " + ends + " | " + points


def main():
    font = TTFont(sys.argv[2])
    glyf = font["glyf"]
    if sys.argv[1] == "font":
        for name in font.getGlyphOrder():
            print(describe(glyf[name], font))
        return
    data = open(sys.argv[3], "rb").read()
    at = 0
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        glyph = Glyph(data[at + 4:at + 4 + length])
        glyph.expand(glyf)
        print(describe(glyph, font) if length else "E")
        at += 4 + length


main()
