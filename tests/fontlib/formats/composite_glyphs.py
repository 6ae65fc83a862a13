"""Small TrueType fonts of polygons and composites for the font library's tests, built with
fontTools: a polygon glyph, a composite of named glyphs under 2x3 transforms, and the font
saved with every composite's box and left side bearing worked out from its placed parts."""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def polygon(points):
    pen = TTGlyphPen(None)
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()
    return pen.glyph()


def composite(glyph_set, parts):
    pen = TTGlyphPen(glyph_set)
    for name, transform in parts:
        pen.addComponent(name, transform)
    return pen.glyph()


def save_font(path, family, order, glyphs, advance, bearings=None):
    """The glyphs in `order`, mapped from U+0041 on (all but the first), each `advance` wide;
    `bearings` gives glyphs a left side bearing other than their box's left edge."""
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41 + i: name for i, name in enumerate(order[1:])})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (advance, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    # The composites' boxes and side bearings from their placed components.
    font = fb.font
    for name in order:
        font["glyf"][name].recalcBounds(font["glyf"])
        bearing = (bearings or {}).get(name, getattr(font["glyf"][name], "xMin", 0))
        font["hmtx"][name] = (advance, bearing)
    fb.save(path)
