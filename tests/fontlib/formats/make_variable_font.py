#!/usr/bin/python3
"""Builds a small two-axis TrueType variable font with fontTools' varLib from four masters at
the corners of the design space, and prints fontTools' view of its default instance and of
the instance at each corner.

Usage: make_variable_font.py OUT.ttf

Axes: weight 100-900 and width 50-100, default at (100, 50); the weight axis is mapped
('avar'), the line metrics vary ('MVAR') and the advances have their own variations ('HVAR'),
none of which moves a corner. Besides the simple glyphs there are composites: one skewed
(so a reader must flatten it), one of two offset components, and one that holds the second
inside it; their component offsets vary too. Printed: "axis tag min default max" per axis, then one line per glyph, "name advance", then its outline as "M x y", "L x y"
and "Q x1 y1 x y" lines; then for each corner (weight varying fastest) an "instance wght wdth"
line and its glyphs in the same form.
"""
import os
import sys
import tempfile

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools import varLib
from fontTools.varLib.instancer import instantiateVariableFont
from fontTools.ttLib import TTFont
from text_pen import TextPen

ORDER = [".notdef", "A", "B", "C", "D", "E", "F"]
SIMPLE = ORDER[:4]


def master(path, bold, wide):
    """One master: the stems grow with the weight, the glyphs and their left side bearing
    with the width, the bold wide corner a little more than the two axes give; a dot above
    keeps its height, so its unchanged coordinates are left to interpolation."""
    stem = 60 + 120 * bold
    width = 400 + 200 * wide + 40 * bold * wide
    left = 50 + 30 * wide
    glyphs = {}
    advances = {}
    for index, name in enumerate(SIMPLE):
        pen = TTGlyphPen(None)
        right = width + 20 * index
        pen.moveTo((left, 0))
        pen.lineTo((left + stem, 0))
        pen.qCurveTo((right, 300), (left + stem, 700))
        pen.lineTo((left, 700))
        pen.closePath()
        pen.moveTo((left, 740))
        pen.lineTo((left + stem, 740))
        pen.lineTo((left + stem + 10, 790))
        pen.lineTo((left + stem, 840))
        pen.lineTo((left, 840))
        pen.closePath()
        glyphs[name] = pen.glyph()
        advances[name] = right + 50
    # Composites: D is A slanted and B beside it, E is B and C side by side, F holds E and A.
    shift = 300 + 100 * wide + 50 * bold
    for name, parts in (("D", (("A", (1, 0, 0.25, 1, 20 * wide, 0)), ("B", (1, 0, 0, 1, shift, 0)))),
                        ("E", (("B", (1, 0, 0, 1, 0, 0)), ("C", (1, 0, 0, 1, shift, 10 * bold)))),
                        ("F", (("E", (1, 0, 0, 1, 15 * wide, 0)), ("A", (1, 0, 0, 1, 2 * shift, -40 * bold))))):
        pen = TTGlyphPen(glyphs)
        for part, transform in parts:
            pen.addComponent(part, transform)
        glyphs[name] = pen.glyph()
        advances[name] = width + 2 * shift + 100
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({0x41 + i: name for i, name in enumerate(ORDER[1:])})
    fb.setupGlyf(glyphs)
    # Each left side bearing is the glyph's xMin, as 'hmtx' must have it.
    glyf = fb.font["glyf"]
    fb.setupHorizontalMetrics({name: (advances[name], glyf[name].xMin) for name in ORDER})
    fb.setupHorizontalHeader(ascent=800 + 40 * bold, descent=-200 - 20 * wide)
    fb.setupNameTable({"familyName": "Quill Variable Test", "styleName": "Regular"})
    fb.setupOS2(sxHeight=500 + 30 * bold, sCapHeight=700, version=2)
    fb.setupPost()
    fb.save(path)


def build(path):
    folder = tempfile.mkdtemp()
    doc = DesignSpaceDocument()
    for tag, name, low, high in (("wght", "Weight", 100, 900), ("wdth", "Width", 50, 100)):
        axis = AxisDescriptor()
        axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = tag, name, low, low, high
        if tag == "wght":
            axis.map = [(100, 100), (400, 250), (900, 900)]
        doc.addAxis(axis)
    for bold in (0, 1):
        for wide in (0, 1):
            source_path = os.path.join(folder, "master-%d%d.ttf" % (bold, wide))
            master(source_path, bold, wide)
            source = SourceDescriptor()
            source.path = source_path
            source.location = {"Weight": 100 + 800 * bold, "Width": 50 + 50 * wide}
            doc.addSource(source)
    font, _, _ = varLib.build(doc)
    for tag in ("HVAR", "MVAR", "avar"):
        assert tag in font, tag
    font.save(path)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    os.rmdir(folder)


def dump(path):
    font = TTFont(path)
    axes = font["fvar"].axes
    for axis in axes:
        print("axis %s %d %d %d" % (axis.axisTag, axis.minValue, axis.defaultValue, axis.maxValue))
    dump_glyphs(font)
    for wide in (0, 1):
        for bold in (0, 1):
            location = {"wght": (100, 900)[bold], "wdth": (50, 100)[wide]}
            print("instance %d %d" % (location["wght"], location["wdth"]))
            dump_glyphs(instantiateVariableFont(TTFont(path), location))


def dump_glyphs(font):
    glyph_set = font.getGlyphSet()
    for name in font.getGlyphOrder():
        pen = TextPen(glyph_set)
        glyph_set[name].draw(pen)
        print("%s %d" % (name, font["hmtx"][name][0]))
        for line in pen.lines:
            print(line)


if __name__ == "__main__":
    build(sys.argv[1])
    dump(sys.argv[1])
