"""fontTools' view of fonts the TrueType tests write.

  font_judge.py fixtures FOLDER        make the small fixture fonts in FOLDER
  font_judge.py compare ORIGINAL WRITTEN
      prints one line per difference a reader would see (glyph names, glyph boxes that are
      not the boxes of their points, head and hhea values that do not follow from the written
      glyphs), or "ok"
"""
import logging
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def square(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def build(path, names, glyphs, metrics):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41: "A"} if "A" in names else {})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=True)
    fb.save(path)


def fixtures(folder):
    # Glyph names that other programs decode differently when stored as standard numbers.
    names = [".notdef", "null", "middot", "A", "periodcentered"]
    glyphs = {n: square(50, 0, 450, 700) for n in names}
    build(folder + "/names.ttf", names, glyphs, {n: (500, 50) for n in names})
    # A glyph whose stored box starts left of its points (x 100 … 300, stored xMin 50) with a
    # bearing that matches the stored box.
    names = [".notdef", "A", "B"]
    glyphs = {".notdef": square(50, 0, 450, 700), "A": square(100, 0, 300, 700), "B": square(0, 0, 400, 500)}
    build(folder + "/stale-box.ttf", names, glyphs, {".notdef": (500, 50), "A": (400, 50), "B": (450, 0)})
    font = TTFont(folder + "/stale-box.ttf", recalcBBoxes=False)
    font["glyf"]["A"].xMin = 50
    font.save(folder + "/stale-box.ttf")


def box(glyph):
    return (glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax)


def compare(original, written):
    problems = []
    a, b = TTFont(original), TTFont(written)
    na, nb = a.getGlyphOrder(), b.getGlyphOrder()
    if len(na) != len(nb):
        problems.append("glyph count %d became %d" % (len(na), len(nb)))
    for i, (x, y) in enumerate(zip(na, nb)):
        if x != y:
            problems.append("glyph %d named %s became %s" % (i, x, y))
    if "glyf" in b:
        # Boxes: a glyph whose stored box was the box of its points must still have one; the
        # headers must follow from the boxes and bearings written.
        glyf, hmtx = b["glyf"], b["hmtx"]
        union, metrics = None, []
        for name in nb:
            g = glyf[name]
            if g.numberOfContours == 0:
                continue
            stored = box(g)
            g.recalcBounds(glyf)
            if box(g) != stored and name in a["glyf"]:
                before = a["glyf"][name]
                was = box(before)
                before.recalcBounds(a["glyf"])
                if box(before) == was:
                    problems.append("glyph %s box %s, its points %s" % (name, stored, box(g)))
            union = stored if union is None else (min(union[0], stored[0]), min(union[1], stored[1]),
                                                  max(union[2], stored[2]), max(union[3], stored[3]))
            advance, lsb = hmtx[name]
            metrics.append((lsb, advance - (lsb + stored[2] - stored[0]), lsb + stored[2] - stored[0]))
        head = b["head"]
        if union and (head.xMin, head.yMin, head.xMax, head.yMax) != union:
            problems.append("head box %s, glyphs %s" % ((head.xMin, head.yMin, head.xMax, head.yMax), union))
        hhea = b["hhea"]
        stored = (hhea.advanceWidthMax, hhea.minLeftSideBearing, hhea.minRightSideBearing, hhea.xMaxExtent)
        expected = (max(hmtx[n][0] for n in nb),) + (
            (min(m[0] for m in metrics), min(m[1] for m in metrics), max(m[2] for m in metrics)) if metrics else stored[1:])
        if stored != expected:
            problems.append("hhea %s, from the glyphs %s" % (stored, expected))
    print("\n".join(problems) if problems else "ok")


if __name__ == "__main__":
    logging.disable(logging.WARNING)
    if sys.argv[1] == "fixtures":
        fixtures(sys.argv[2])
    else:
        compare(sys.argv[2], sys.argv[3])
