"""fontTools as the judge of the character import.

outlines FONT EM CODE...: for each code, one line "code" then one line per contour with its
segments as fontTools' pen walks them (quadratic curves raised to cubic), scaled to EM units:
"M x y", "L x y", "C x1 y1 x2 y2 x y", the contour ended by "Z".
craft PATH: writes a small TrueType font whose 'cvt ' table carries a notice trail of two
strings and whose name table carries a copyright notice.
"""
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont


class Recorder(BasePen):
    def __init__(self, glyphSet, scale):
        super().__init__(glyphSet)
        self.scale = scale
        self.out = []

    def _p(self, *pts):
        return " ".join("%.6f %.6f" % (x * self.scale, y * self.scale) for x, y in pts)

    def _moveTo(self, p):
        self.out.append("M " + self._p(p))

    def _lineTo(self, p):
        self.out.append("L " + self._p(p))

    def _curveToOne(self, a, b, c):
        self.out.append("C " + self._p(a, b, c))

    def _closePath(self):
        self.out.append("Z")


def outlines(path, em, codes):
    font = TTFont(path)
    scale = float(em) / font["head"].unitsPerEm
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    for code in codes:
        pen = Recorder(glyphs, scale)
        glyphs[cmap[int(code)]].draw(pen)
        print(code)
        print(" ".join(pen.out))


def craft(path):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({0x41: "A"})
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    square = pen.glyph()
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "A": square})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (600, 100)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Crafted Notice", "styleName": "Regular",
                       "copyright": "Crafted copyright 2026",
                       "uniqueFontIdentifier": "Crafted Notice"})
    fb.setupOS2()
    fb.setupPost()
    units = []
    for text in ("First trail notice", "Second one"):
        data = text.encode("latin-1")
        if len(data) % 2:
            data += b"\0"
        units += [(data[i] << 8) | data[i + 1] for i in range(0, len(data), 2)]
        units.append(0)
    units = [7, 9] + units  # control values before the trail
    trail = len(units) - 2 + 2
    units += [2, trail]
    from array import array
    from fontTools.ttLib import newTable
    cvt = newTable("cvt ")
    cvt.values = array("h", [u - 0x10000 if u >= 0x8000 else u for u in units])
    fb.font["cvt "] = cvt
    fb.save(path)


if __name__ == "__main__":
    if sys.argv[1] == "outlines":
        outlines(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif sys.argv[1] == "craft":
        craft(sys.argv[2])
