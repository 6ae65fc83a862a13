#!/usr/bin/python3
"""Prints what the recipe tests need of some glyphs of a TrueType font, read with fontTools:

  metrics UNITS_PER_EM CAP_HEIGHT X_HEIGHT
  glyph NAME ADVANCE UNICODE_OR_-1 XMIN YMIN XMAX YMAX
  anchor GLYPH NAME X Y
  component GLYPH PART X Y       (for composite glyphs)

Anchors come from the mark-to-base lookups: a base glyph's anchor for a mark class is named
after the class ("top" for the class of acutecomb, "bottom" for that of uni0327, else
"mark<N>"), a mark's anchor is the same name with "_" in front.

usage: glyph_subset_dump.py FONT NAME..."""
import sys

from fontTools.ttLib import TTFont


def class_names(marks):
    names = {}
    for glyph, (cls, _) in marks.items():
        if glyph == "acutecomb":
            names[cls] = "top"
        elif glyph == "uni0327":
            names[cls] = "bottom"
    return names


def main(path, wanted):
    font = TTFont(path)
    glyf = font["glyf"]
    for name in ("H", "x"):
        glyf[name].recalcBounds(glyf)
    # The heights of flat letters stand in for the OS/2 values older tables lack.
    print("metrics", font["head"].unitsPerEm, glyf["H"].yMax, glyf["x"].yMax)
    cmap = {}
    for code, name in font.getBestCmap().items():
        cmap.setdefault(name, code)
    for name in wanted:
        g = glyf[name]
        g.recalcBounds(glyf)
        box = (g.xMin, g.yMin, g.xMax, g.yMax) if g.numberOfContours != 0 else (0, 0, -1, -1)
        print("glyph", name, font["hmtx"][name][0], cmap.get(name, -1), *box)
        if g.isComposite():
            for c in g.components:
                print("component", name, c.glyphName, c.x, c.y)
    anchors = {}
    for lookup in font["GPOS"].table.LookupList.Lookup:
        if lookup.LookupType != 4:
            continue
        for sub in lookup.SubTable:
            marks = {g: (r.Class, r.MarkAnchor) for g, r in zip(sub.MarkCoverage.glyphs, sub.MarkArray.MarkRecord)}
            names = class_names(marks)
            for glyph, (cls, anchor) in marks.items():
                key = "_" + names.get(cls, "mark%d" % cls)
                anchors.setdefault((glyph, key), (anchor.XCoordinate, anchor.YCoordinate))
            for glyph, record in zip(sub.BaseCoverage.glyphs, sub.BaseArray.BaseRecord):
                for cls, anchor in enumerate(record.BaseAnchor):
                    if anchor is not None:
                        key = names.get(cls, "mark%d" % cls)
                        anchors.setdefault((glyph, key), (anchor.XCoordinate, anchor.YCoordinate))
    for (glyph, key), (x, y) in sorted(anchors.items()):
        if glyph in wanted:
            print("anchor", glyph, key, x, y)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
