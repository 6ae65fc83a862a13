"""fontTools' view of fonts the TrueType tests write.

  font_judge.py fixtures FOLDER        make the small fixture fonts in FOLDER
  font_judge.py compare ORIGINAL WRITTEN
      prints one line per difference a reader would see (glyph names, glyph boxes that are
      not the boxes of their points, head and hhea values that do not follow from the written
      glyphs), character maps or device widths that map differently), or "ok"
  font_judge.py deleted ORIGINAL WRITTEN FIRST END
      WRITTEN is ORIGINAL with glyphs FIRST … END-1 deleted: compares its character maps and
      device widths with fontTools' subset of ORIGINAL to the remaining glyph ids; prints the
      differences or "ok"
  font_judge.py strip FONT OUT TABLE...
      writes FONT without the named tables to OUT
  font_judge.py dump FONT TABLE...
      prints ttx's XML of the named tables (for comparing fixtures read and written back)
"""
import logging
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools import subset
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
    # Composites: Aacute uses A (deleted by the tests), Bacute uses glyphs after A (renumbered).
    names = [".notdef", "A", "B", "acute", "Bacute", "Aacute"]
    glyphs = {".notdef": square(50, 0, 450, 700), "A": square(100, 0, 300, 700),
              "B": square(0, 0, 400, 500), "acute": square(150, 750, 250, 850)}
    for name, base in (("Bacute", "B"), ("Aacute", "A")):
        pen = TTGlyphPen(glyphs)
        pen.addComponent(base, (1, 0, 0, 1, 0, 0))
        pen.addComponent("acute", (1, 0, 0, 1, 30, 10))
        glyphs[name] = pen.glyph()
    build(folder + "/composites.ttf", names, glyphs, {n: (500, 50) for n in names})
    # The names font with one layout table that numbers glyphs.
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
    features = {"GSUB": "feature salt { sub A by middot; } salt;",
                "GPOS": "feature kern { pos A middot -50; } kern;",
                "GDEF": "table GDEF { GlyphClassDef [A], , [middot], ; } GDEF;"}
    for tag, fea in features.items():
        font = TTFont(folder + "/names.ttf")
        addOpenTypeFeaturesFromString(font, fea, tables=[tag])
        font.save(folder + "/layout-" + tag + ".ttf")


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
    problems += mapping_problems(a, b)
    print("\n".join(problems) if problems else "ok")


def cmaps(font):
    """Every character map by (platform, encoding), as code -> glyph name."""
    return {(t.platformID, t.platEncID): dict(t.cmap) for t in font["cmap"].tables} if "cmap" in font else {}


def device_widths(font):
    return {size: dict(widths) for size, widths in font["hdmx"].hdmx.items()} if "hdmx" in font else {}


def mapping_problems(a, b):
    problems = []
    if a.getBestCmap() != b.getBestCmap():
        problems.append("best character map differs")
    ca, cb = cmaps(a), cmaps(b)
    for key in sorted(set(ca) | set(cb)):
        if ca.get(key) != cb.get(key):
            problems.append("character map %s differs" % (key,))
    if device_widths(a) != device_widths(b):
        problems.append("device widths differ")
    return problems


def deleted(original, written, first, end):
    font = TTFont(original)
    keep = [i for i in range(len(font.getGlyphOrder())) if i < first or i >= end]
    options = subset.Options()
    options.glyph_names = True
    options.notdef_outline = True
    options.recalc_bounds = False
    options.name_IDs = ["*"]
    options.layout_features = ["*"]
    options.drop_tables = []
    options.legacy_cmap = True
    options.layout_closure = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(gids=keep)
    subsetter.subset(font)
    ours = TTFont(written)
    problems = []
    if font.getGlyphOrder() != ours.getGlyphOrder():
        problems.append("glyph order differs")
    problems += mapping_problems(font, ours)
    print("\n".join(problems) if problems else "ok")


def strip(path, out, tables):
    font = TTFont(path)
    for tag in tables:
        if tag in font:
            del font[tag]
    font.save(out)


def dump(path, tables):
    import io
    out = io.StringIO()
    TTFont(path).saveXML(out, tables=tables)
    # The first line names the ttx version and the file; only the tables matter.
    print("\n".join(out.getvalue().splitlines()[1:]))


if __name__ == "__main__":
    logging.disable(logging.WARNING)
    if sys.argv[1] == "fixtures":
        fixtures(sys.argv[2])
    elif sys.argv[1] == "deleted":
        deleted(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif sys.argv[1] == "strip":
        strip(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif sys.argv[1] == "dump":
        dump(sys.argv[2], sys.argv[3:])
    else:
        compare(sys.argv[2], sys.argv[3])
