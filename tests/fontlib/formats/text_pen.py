"""A fontTools pen that writes an outline as the text lines the font library's tests compare:
"M x y", "L x y", "C x1 y1 x2 y2 x y" and "Q x1 y1 x y", coordinates rounded to integers."""
from fontTools.pens.basePen import BasePen


class TextPen(BasePen):
    def __init__(self, glyph_set=None):
        # With the font's glyph set, components are drawn as their glyphs' outlines.
        super().__init__(glyph_set)
        self.lines = []

    def _point_text(self, kind, *points):
        self.lines.append(kind + "".join(" %d %d" % (round(x), round(y)) for x, y in points))

    def _moveTo(self, p):
        self._point_text("M", p)

    def _lineTo(self, p):
        self._point_text("L", p)

    def _curveToOne(self, a, b, c):
        self._point_text("C", a, b, c)

    def _qCurveToOne(self, a, b):
        self._point_text("Q", a, b)
